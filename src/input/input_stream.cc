#include "input/input_stream.h"

#include <algorithm>
#include <cstring>

#include "input/utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// UTF-16 is read this much at a time: two bytes give at most three of
// UTF-8, so a chunk's text, with what was left over from the chunk before
// and a held carriage return, always fits the buffer.
constexpr std::size_t kUtf16ReadSize = kBufferSize / 2;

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

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

}  // namespace

InputStream::InputStream(std::unique_ptr<ReadableFile> file, std::string path,
                         std::string_view storedStart)
    : file_(std::move(file)),
      path_(std::move(path)),
      buffer_(new char[kBufferSize]) {
  headSize_ = std::min(storedStart.size(), sizeof head_);
  if (headSize_ > 0) std::memcpy(head_, storedStart.data(), headSize_);
}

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
  if (status.isOk()) return InputStream(std::move(file), path);
  InputStream stream;
  stream.status_ = std::move(status);
  stream.opened_ = false;
  stream.failureMark_ = true;
  return stream;
}

Status InputStream::start() {
  started_ = true;
  // A file may hand out fewer bytes than asked: read until the four the
  // marks and storedStart() need are in, or the file ends.
  constexpr std::size_t kMarkRoom = 4;
  while (headSize_ < kMarkRoom) {
    std::size_t got = 0;
    Status status = file_->read(head_ + headSize_, kMarkRoom - headSize_, &got);
    if (!status.isOk()) return status;
    if (got == 0) break;
    headSize_ += got;
  }
  const std::string_view head(head_, headSize_);
  if (head.substr(0, 3) == "\xEF\xBB\xBF") {
    headNext_ = 3;
  } else if (head.substr(0, 2) == "\xFF\xFE") {
    encoding_ = Encoding::kUtf16LittleEndian;
    headNext_ = 2;
  } else if (head.substr(0, 2) == "\xFE\xFF") {
    encoding_ = Encoding::kUtf16BigEndian;
    headNext_ = 2;
  }
  if (encoding_ != Encoding::kBytes) {
    raw_.reset(new unsigned char[kUtf16ReadSize]);
  }
  return Status::ok();
}

std::string_view InputStream::storedStart() {
  if (!started_ && file_ && !endMark_) {
    if (Status status = start(); !status.isOk()) endWith(std::move(status));
  }
  return std::string_view(head_, headSize_);
}

std::string InputStream::textStartOf(std::string_view stored,
                                     std::size_t count) {
  InputStream stream = fromText(stored);
  std::string text;
  while (text.size() < count && stream.refill()) {
    const std::string_view chunk = stream.buffered();
    text.append(chunk.substr(0, count - text.size()));
    stream.consume(chunk.size());
  }
  return text;
}

Status InputStream::readStored(char* out, std::size_t room, std::size_t* got) {
  const std::size_t fromHead = std::min(room, headSize_ - headNext_);
  std::memcpy(out, head_ + headNext_, fromHead);
  headNext_ += fromHead;
  std::size_t read = 0;
  Status status = file_->read(out + fromHead, room - fromHead, &read);
  *got = fromHead + read;
  return status;
}

std::size_t InputStream::decodeUtf16(const unsigned char* in, std::size_t size,
                                     char* out) {
  const bool little = encoding_ == Encoding::kUtf16LittleEndian;
  std::size_t written = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (!haveOddByte_) {
      oddByte_ = in[i];
      haveOddByte_ = true;
      continue;
    }
    haveOddByte_ = false;
    const char16_t unit = little
                              ? static_cast<char16_t>(oddByte_ | (in[i] << 8))
                              : static_cast<char16_t>((oddByte_ << 8) | in[i]);
    if (highSurrogate_ != 0) {
      const char16_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (isLowSurrogate(unit)) {
        written += putUtf8(0x10000 + ((char32_t{high} - 0xD800) << 10) +
                               (char32_t{unit} - 0xDC00),
                           out + written);
        continue;
      }
      written += putUtf8(kReplacement, out + written);
    }
    if (isHighSurrogate(unit)) {
      highSurrogate_ = unit;
    } else {
      written += putUtf8(isLowSurrogate(unit) ? kReplacement : char32_t{unit},
                         out + written);
    }
  }
  return written;
}

std::size_t InputStream::flushUtf16(char* out) {
  std::size_t written = 0;
  if (highSurrogate_ != 0) written += putUtf8(kReplacement, out + written);
  if (haveOddByte_) written += putUtf8(kReplacement, out + written);
  highSurrogate_ = 0;
  haveOddByte_ = false;
  return written;
}

Status InputStream::fetch(char* out, std::size_t room, std::size_t* got) {
  *got = 0;
  if (!started_) {
    if (Status status = start(); !status.isOk()) return status;
  }
  if (encoding_ == Encoding::kBytes) return readStored(out, room, got);
  // A chunk may end inside a character, so one read can decode to nothing:
  // read on until something is written or the file ends.
  while (*got == 0 && !storedEnded_) {
    std::size_t read = 0;
    Status status =
        readStored(reinterpret_cast<char*>(raw_.get()), kUtf16ReadSize, &read);
    if (!status.isOk()) return status;
    if (read == 0) {
      storedEnded_ = true;
      *got = flushUtf16(out);
    } else {
      *got = decodeUtf16(raw_.get(), read, out);
    }
  }
  return Status::ok();
}

bool InputStream::withinLineLimit(const char* data, std::size_t size) {
  // A line that begins and ends inside one chunk is shorter than the
  // chunk, so only the line running on from the chunks before and the one
  // running on into the next need counting.
  const void* first = std::memchr(data, '\n', size);
  if (first == nullptr) {
    lineLength_ += size;
    return lineLength_ <= kLineLimit;
  }
  lineLength_ +=
      static_cast<std::size_t>(static_cast<const char*>(first) - data);
  if (lineLength_ > kLineLimit) return false;
  std::size_t last = size;
  while (data[last - 1] != '\n') --last;
  lineLength_ = size - last;
  return true;
}

bool InputStream::endWith(Status status) {
  // What was read before the failure is not handed on as if the file
  // ended there: the stream ends now.
  status_ = std::move(status);
  heldCarriageReturn_ = false;
  begin_ = end_ = reported_ = 0;
  endMark_ = true;
  return false;
}

bool InputStream::refill() {
  if (endMark_ || !file_) return false;
  reportConsumed();
  consumedBefore_ += begin_;
  begin_ = end_ = reported_ = 0;
  if (recordOpen_ && consumedBefore_ - recordStart_ > kLineLimit) {
    return endWith(Status::error(path_, "record longer than 1 MiB"));
  }
  for (;;) {
    // A carriage return at the end of the last chunk waits until we know
    // whether a line feed follows it.
    std::size_t start = 0;
    if (heldCarriageReturn_) buffer_[start++] = '\r';
    std::size_t got = 0;
    Status status = fetch(buffer_.get() + start, kBufferSize - start, &got);
    if (!status.isOk()) return endWith(std::move(status));
    std::size_t total = start + got;
    if (got == 0) {
      heldCarriageReturn_ = false;
      if (total == 0) {
        endMark_ = true;
        return false;
      }
    } else {
      heldCarriageReturn_ = buffer_[total - 1] == '\r';
      if (heldCarriageReturn_) --total;
    }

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
    if (!withinLineLimit(data, total)) {
      return endWith(Status::error(path_, "line longer than 1 MiB"));
    }
    end_ = total;
    if (total > 0) return true;
  }
}

}  // namespace quorvel
