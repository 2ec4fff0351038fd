// A text stream over a file or an in-memory text, read the same way in both
// cases.  A carriage return directly before a line feed is dropped, so the
// readers see single line feeds whatever platform wrote the file; a lone
// carriage return is kept.  Characters are 8-bit and never converted.
//
// The stream carries the two marks the readers test: the end mark, set when
// a read looked for a further character and there was none, and the
// failure mark, set when the file could not be opened or a read took
// nothing at all.  Both stay set for the life of the stream.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvel {

class InputStream {
 public:
  // A stream over a copy of `text`.
  static InputStream fromText(std::string_view text);

  // A stream over the file `path`.  When the file cannot be opened (or is a
  // directory) the stream bears the failure mark and `opened()` is false.
  static InputStream openFile(const std::string& path);

  // A stream over an open descriptor, which it closes when it goes.
  static InputStream fromDescriptor(int fd);

  InputStream(InputStream&&) noexcept;
  InputStream& operator=(InputStream&&) noexcept;
  ~InputStream();

  bool opened() const { return opened_; }
  bool atEnd() const { return endMark_; }
  bool failed() const { return failureMark_; }
  void markFailure() { failureMark_ = true; }

  // The characters read from the source and not yet consumed, already
  // translated.  Empty does not mean the end: call refill().
  std::string_view buffered() const {
    return std::string_view(buffer_.get() + begin_, end_ - begin_);
  }
  void consume(std::size_t count) { begin_ += count; }

  // Fetches more characters once the buffered ones are consumed.  Returns
  // false, and sets the end mark, when the source has no more.
  bool refill();

 private:
  class Source;
  class TextSource;
  class FileSource;

  explicit InputStream(std::unique_ptr<Source> source);

  std::unique_ptr<Source> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool heldCarriageReturn_ = false;
  bool opened_ = true;
  bool endMark_ = false;
  bool failureMark_ = false;
};

}  // namespace quorvel
