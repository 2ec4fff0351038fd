#include "input/input_stream.h"

#include <algorithm>
#include <cstring>

namespace quorvel {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// An in-memory text read as a file.
class TextFile : public ReadableFile {
 public:
  explicit TextFile(std::string_view text) : text_(text) {}
  Status read(char* buffer, std::size_t size, std::size_t* got) override {
    std::size_t n = std::min(size, text_.size() - offset_);
    std::memcpy(buffer, text_.data() + offset_, n);
    offset_ += n;
    *got = n;
    return Status::ok();
  }

 private:
  std::string text_;
  std::size_t offset_ = 0;
};

}  // namespace

InputStream::InputStream(std::unique_ptr<ReadableFile> file)
    : file_(std::move(file)), buffer_(new char[kBufferSize]) {}

InputStream::InputStream(InputStream&&) noexcept = default;
InputStream& InputStream::operator=(InputStream&&) noexcept = default;
InputStream::~InputStream() = default;

InputStream InputStream::fromText(std::string_view text) {
  return InputStream(std::make_unique<TextFile>(text));
}

InputStream InputStream::open(FileSystem& files, const std::string& path,
                              FileIdentity* identity) {
  std::unique_ptr<ReadableFile> file;
  Status status = files.openForReading(path, &file, identity);
  if (status.isOk()) return InputStream(std::move(file));
  InputStream stream;
  stream.status_ = std::move(status);
  stream.opened_ = false;
  stream.failureMark_ = true;
  return stream;
}

bool InputStream::refill() {
  if (endMark_ || !file_) return false;
  for (;;) {
    // A carriage return at the end of the last chunk waits until we know
    // whether a line feed follows it.
    std::size_t start = 0;
    if (heldCarriageReturn_) buffer_[start++] = '\r';
    std::size_t got = 0;
    Status status =
        file_->read(buffer_.get() + start, kBufferSize - start, &got);
    if (!status.isOk()) {
      // What was read before the failure is not handed on as if the file
      // ended there: the stream ends now.
      status_ = std::move(status);
      heldCarriageReturn_ = false;
      begin_ = end_ = 0;
      endMark_ = true;
      return false;
    }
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
    char* const stop = data + total;
    char* out = static_cast<char*>(std::memchr(data, '\r', total));
    if (out != nullptr) {
      // From one carriage return to the next, the text moves in one piece.
      for (char* in = out; in < stop;) {
        if (in + 1 < stop && in[1] == '\n') ++in;  // drops the CR of CR LF
        char* next =
            static_cast<char*>(std::memchr(in + 1, '\r', stop - in - 1));
        if (next == nullptr) next = stop;
        std::memmove(out, in, static_cast<std::size_t>(next - in));
        out += next - in;
        in = next;
      }
      total = static_cast<std::size_t>(out - data);
    }
    begin_ = 0;
    end_ = total;
    if (total > 0) return true;
  }
}

}  // namespace quorvel
