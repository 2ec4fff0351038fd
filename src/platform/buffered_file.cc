#include "platform/buffered_file.h"

#include <algorithm>
#include <utility>

namespace quorvel {
namespace {

bool continuesSequence(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where to end a piece of `text` of at most `most` bytes (less than
// text.size()) so that no UTF-8 sequence of up to four bytes is cut: before
// the nearest of the last four bytes that continues no sequence, or at
// `most` when all four do (then no sequence can cross it either).
std::size_t pieceEnd(std::string_view text, std::size_t most) {
  for (std::size_t back = 0; back < 4 && back < most; ++back) {
    if (!continuesSequence(text[most - back])) return most - back;
  }
  return most;
}

}  // namespace

Status BufferedFile::create(OutputFiles& files, const std::string& path) {
  used_ = 0;
  status_ = Status::ok();
  return files.create(path, &file_);
}

Status BufferedFile::createTemporary(OutputFiles& files,
                                     const std::string& besidePath) {
  used_ = 0;
  status_ = Status::ok();
  return files.createTemporary(besidePath, &file_);
}

void BufferedFile::open(std::unique_ptr<WritableFile> file) {
  used_ = 0;
  status_ = Status::ok();
  file_ = std::move(file);
}

Status BufferedFile::readBack(std::unique_ptr<ReadableFile>* reader) {
  Status status = flush();
  if (status.isOk()) status = file_->readBack(reader);
  Status closed = file_->close();
  if (status.isOk()) status = closed;
  file_.reset();
  return status;
}

void BufferedFile::grow(std::size_t size) {
  // Room for a whole buffer and a large point besides, so that a point
  // rarely makes it grow.
  const std::size_t capacity =
      std::max(used_ + size, 2 * std::max(capacity_, kFlushSize));
  std::unique_ptr<char[]> larger(new char[capacity]);
  if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void BufferedFile::appendEscapedPieces(std::string_view text,
                                       std::size_t growth, Escape escape) {
  const std::size_t most = kPieceSize / growth;
  while (!text.empty()) {
    const std::size_t size =
        text.size() <= most ? text.size() : pieceEnd(text, most);
    appendBounded(growth * size,
                  [&](char* at) { return escape(at, text.substr(0, size)); });
    text.remove_prefix(size);
    // The failure of this flush stays in status_ for the caller's next
    // flushIfFull().
    if (file_ != nullptr && used_ >= kFlushSize) (void)flush();
  }
}

Status BufferedFile::flush() {
  if (file_ == nullptr) return status_;  // a buffer that only collects
  if (used_ > 0 && status_.isOk()) {
    const std::string_view text(buffer_.get(), used_);
    status_ = platformLineEnds_ ? appendWithCrLf(text) : file_->append(text);
  }
  used_ = 0;
  if (capacity_ > kReleaseSize) {
    // One huge write made it grow; the next write gets the usual size.
    buffer_.reset();
    capacity_ = 0;
  }
  return status_;
}

Status BufferedFile::appendWithCrLf(std::string_view text) {
  Status status;
  for (std::size_t at = 0; at < text.size() && status.isOk();
       at += kFlushSize) {
    lineEnds_.clear();
    for (char c : text.substr(at, kFlushSize)) {
      if (c == '\n') lineEnds_.push_back('\r');
      lineEnds_.push_back(c);
    }
    status = file_->append(lineEnds_);
  }
  return status;
}

Status BufferedFile::appendAllOf(ReadableFile& source) {
  for (;;) {
    char* at = room(kFlushSize);
    std::size_t got = 0;
    Status status = source.read(at, kFlushSize, &got);
    used_ += std::min(got, kFlushSize);
    if (!status.isOk() || got == 0) return status;
    if (status = flushIfFull(); !status.isOk()) return status;
  }
}

void BufferedFile::moveBufferTo(BufferedFile& other) {
  other.append(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

Status BufferedFile::close() {
  Status status = flush();
  if (file_ != nullptr) {
    if (status.isOk()) status = file_->close();
    file_.reset();
  }
  return status;
}

void BufferedFile::abandon() {
  // The output failed already; a close failure now would add nothing.
  if (file_ != nullptr) (void)file_->close();
  file_.reset();
  used_ = 0;
  buffer_.reset();
  capacity_ = 0;
}

}  // namespace quorvel
