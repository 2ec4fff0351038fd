// A file that an output of the run composes as text: writes collect in a
// buffer that grows as each one needs, so no write can pass its end, and go
// to the file in large appends.  Escaped text goes out in bounded pieces,
// so memory stays a few buffers whatever size one field has.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// A failed write is kept: later writes are dropped, and flushIfFull(),
// flush() and close() return that failure.  A BufferedFile without a file
// (never created) only collects; its text can be moved to another.
class BufferedFile {
 public:
  // The buffer goes to the file once it holds this much.
  static constexpr std::size_t kFlushSize = std::size_t{256} << 10;
  // The most one piece of escaped text adds to the buffer.
  static constexpr std::size_t kPieceSize = std::size_t{64} << 10;
  // A buffer that grew past this goes back to its usual size once written.
  static constexpr std::size_t kReleaseSize = std::size_t{1} << 20;

  // Writes `text` at `out` and returns the end of what it wrote, at most
  // growth * text.size() bytes for the growth given with it.  It reads
  // text left to right with UTF-8 sequences of up to four bytes, so a text
  // cut where no sequence crosses gives the same bytes in two calls.
  using Escape = char* (*)(char* out, std::string_view text);

  // Creates `path` through `files`, emptying an existing file.
  Status create(OutputFiles& files, const std::string& path);
  // Creates a temporary file beside `besidePath` (OutputFiles::
  // createTemporary), to be read back once written.
  Status createTemporary(OutputFiles& files, const std::string& besidePath);
  // Writes to `file`, created by the caller.
  void open(std::unique_ptr<WritableFile> file);

  // From here on each line feed goes to the file as the platform's line
  // end: CR LF on Windows (kCrLfLineEnds), a line feed elsewhere.  The
  // buffer keeps the line feeds.
  void usePlatformLineEnds() { platformLineEnds_ = kCrLfLineEnds; }

  void append(std::string_view text) { Cursor(*this).append(text); }

  // What `write(char* at)` writes, which must be at most `most` bytes; it
  // returns the end of what it wrote.  A write past `most` ends the
  // program before anything else is written.
  template <typename Write>
  void appendBounded(std::size_t most, Write write) {
    Cursor(*this).appendBounded(most, write);
  }

  // `text` as `escape` writes it, in pieces of at most kPieceSize bytes,
  // each cut where no UTF-8 sequence crosses; a full buffer goes to the
  // file between two pieces.
  void appendEscaped(std::string_view text, std::size_t growth, Escape escape) {
    Cursor(*this).appendEscaped(text, growth, escape);
  }

  // Writes as the calls above do, with the end of the text and of the
  // room in two pointers that a writer keeps at hand: each write checks
  // the room left and makes more when it needs to.  What was written
  // counts once the cursor is gone, which must be before the file is used
  // again.
  class Cursor {
   public:
    explicit Cursor(BufferedFile& file) : file_(file) { load(); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() { store(); }

    void append(std::string_view text) {
      if (left() < text.size()) [[unlikely]] {
        makeRoom(text.size());
      }
      if (!text.empty()) std::memcpy(at_, text.data(), text.size());
      at_ += text.size();
    }
    // As BufferedFile::appendBounded.
    template <typename Write>
    void appendBounded(std::size_t most, Write write) {
      if (left() < most) [[unlikely]] {
        makeRoom(most);
      }
      char* end = write(at_);
      if (end < at_ || static_cast<std::size_t>(end - at_) > most) {
        std::abort();
      }
      at_ = end;
    }
    // As BufferedFile::appendEscaped.
    void appendEscaped(std::string_view text, std::size_t growth,
                       Escape escape) {
      const std::size_t most = growth * text.size();
      if (most > kPieceSize || left() < most) [[unlikely]] {
        store();
        file_.appendEscapedPieces(text, growth, escape);
        load();
        return;
      }
      // An empty text writes nothing, also where no buffer was made yet.
      appendBounded(most, [&](char* at) { return escape(at, text); });
    }

   private:
    std::size_t left() const { return static_cast<std::size_t>(end_ - at_); }
    void load() {
      at_ = file_.buffer_.get() + file_.used_;
      end_ = file_.buffer_.get() + file_.capacity_;
    }
    void store() {
      file_.used_ = static_cast<std::size_t>(at_ - file_.buffer_.get());
    }
    void makeRoom(std::size_t size) {
      store();
      file_.room(size);
      load();
    }

    BufferedFile& file_;
    char* at_;
    char* end_;
  };

  Status flushIfFull() { return used_ >= kFlushSize ? flush() : status_; }
  Status flush();
  // Appends all that `source` holds, read straight into the buffer.
  Status appendAllOf(ReadableFile& source);
  // Moves what is buffered to the end of `other`'s buffer.
  void moveBufferTo(BufferedFile& other);
  // Flushes, then closes the file, handing a reader of its whole content
  // to `reader` (a file of createTemporary only).
  Status readBack(std::unique_ptr<ReadableFile>* reader);
  // Flushes and closes.
  Status close();
  // Closes the file and drops what is buffered, writing nothing more.
  void abandon();

  // The bytes the buffer can hold now, for tests of its memory.
  std::size_t capacity() const { return capacity_; }
  // What is buffered and not yet written.
  std::string_view buffered() const {
    return std::string_view(buffer_.get(), used_);
  }

 private:
  // Room for `size` more bytes at the end of the text.
  char* room(std::size_t size) {
    if (capacity_ - used_ < size) grow(size);
    return buffer_.get() + used_;
  }
  void grow(std::size_t size);
  void appendEscapedPieces(std::string_view text, std::size_t growth,
                           Escape escape);
  // Appends `text` to the file with CR LF line ends, a flush size at a
  // time, so the copy stays small however long the text grew.
  Status appendWithCrLf(std::string_view text);

  std::unique_ptr<WritableFile> file_;
  std::unique_ptr<char[]> buffer_;  // the first used_ bytes hold text
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  Status status_;  // the first failure of the file
  bool platformLineEnds_ = false;
  std::string lineEnds_;  // a piece of text with CR LF line ends
};

}  // namespace quorvel
