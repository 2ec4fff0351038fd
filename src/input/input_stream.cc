#include "input/input_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/file_system.h"

namespace quorvel {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

class InputStream::Source {
 public:
  virtual ~Source() = default;
  // Returns how many bytes were read into `buffer`; 0 at the end.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class InputStream::TextSource : public InputStream::Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, text_.size() - offset_);
    std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t offset_ = 0;
};

class InputStream::FileSource : public InputStream::Source {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { closeFile(fd_); }
  std::size_t read(char* buffer, std::size_t size) override {
    if (fd_ < 0) return 0;
    long n = readFile(fd_, buffer, size);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

 private:
  int fd_;
};

InputStream::InputStream(std::unique_ptr<Source> source)
    : source_(std::move(source)), buffer_(new char[kBufferSize]) {}

InputStream::InputStream(InputStream&&) noexcept = default;
InputStream& InputStream::operator=(InputStream&&) noexcept = default;
InputStream::~InputStream() = default;

InputStream InputStream::fromText(std::string_view text) {
  return InputStream(std::make_unique<TextSource>(text));
}

InputStream InputStream::fromDescriptor(int fd) {
  InputStream stream(std::make_unique<FileSource>(fd));
  if (fd < 0) {
    stream.opened_ = false;
    stream.failureMark_ = true;
  }
  return stream;
}

InputStream InputStream::openFile(const std::string& path) {
  return fromDescriptor(openForReading(path));
}

bool InputStream::refill() {
  if (endMark_) return false;
  for (;;) {
    // A carriage return at the end of the last chunk waits until we know
    // whether a line feed follows it.
    std::size_t start = 0;
    if (heldCarriageReturn_) buffer_[start++] = '\r';
    std::size_t got = source_->read(buffer_.get() + start, kBufferSize - start);
    if (got == 0) {
      if (heldCarriageReturn_) {
        heldCarriageReturn_ = false;
        begin_ = 0;
        end_ = 1;
        return true;
      }
      begin_ = end_ = 0;
      endMark_ = true;
      return false;
    }
    std::size_t total = start + got;
    heldCarriageReturn_ = buffer_[total - 1] == '\r';
    if (heldCarriageReturn_) --total;

    char* data = buffer_.get();
    char* out = static_cast<char*>(std::memchr(data, '\r', total));
    if (out != nullptr) {
      for (char* in = out; in < data + total; ++in) {
        if (*in == '\r' && in + 1 < data + total && in[1] == '\n') continue;
        *out++ = *in;
      }
      total = static_cast<std::size_t>(out - data);
    }
    begin_ = 0;
    end_ = total;
    if (total > 0) return true;
  }
}

}  // namespace quorvel
