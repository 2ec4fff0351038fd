// A text stream over a file or an in-memory text, read the same way in both
// cases.  A carriage return directly before a line feed is dropped, so the
// readers see single line feeds whatever platform wrote the file; a lone
// carriage return is kept.  Characters are 8-bit and never converted.
//
// The stream carries the two marks the readers test: the end mark, set when
// a read looked for a further character and there was none, and the
// failure mark, set when the file could not be opened or a read took
// nothing at all.  Both stay set for the life of the stream.  A read that
// fails ends the stream as its end would, so every reader stops; status()
// then tells the failure apart from the end of the file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

class InputStream {
 public:
  // A stream over a copy of `text`.
  static InputStream fromText(std::string_view text);

  // A stream over `path` on `files`.  When the file cannot be opened the
  // stream bears the failure mark, opened() is false and status() says
  // why.  `identity`, when given, receives the identity of what was opened.
  static InputStream open(FileSystem& files, const std::string& path,
                          FileIdentity* identity = nullptr);

  // A stream over a file already open.
  explicit InputStream(std::unique_ptr<ReadableFile> file);

  InputStream(InputStream&&) noexcept;
  InputStream& operator=(InputStream&&) noexcept;
  ~InputStream();

  bool opened() const { return opened_; }
  bool atEnd() const { return endMark_; }
  bool failed() const { return failureMark_; }
  void markFailure() { failureMark_ = true; }

  // OK, or why the file could not be opened or a read failed.
  const Status& status() const { return status_; }

  // The characters read from the source and not yet consumed, already
  // translated.  Empty does not mean the end: call refill().
  std::string_view buffered() const {
    return std::string_view(buffer_.get() + begin_, end_ - begin_);
  }
  void consume(std::size_t count) { begin_ += count; }

  // Fetches more characters once the buffered ones are consumed.  Returns
  // false, and sets the end mark, when the source has no more or a read
  // failed.
  bool refill();

 private:
  InputStream() = default;

  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Status status_;
  bool heldCarriageReturn_ = false;
  bool opened_ = true;
  bool endMark_ = false;
  bool failureMark_ = false;
};

}  // namespace quorvel
