// A text stream over a file or an in-memory text, read the same way in both
// cases.  A byte order mark at the very start of the file is handled: a
// UTF-8 mark is dropped, and a file that starts with a UTF-16 mark (FF FE
// little-endian, FE FF big-endian) is read as the same text in UTF-8; any
// other file is read byte for byte.  Then a carriage return directly before
// a line feed is dropped, so the readers see single line feeds whatever
// platform wrote the file; a lone carriage return is kept.
//
// The stream carries the two marks the readers test: the end mark, set when
// a read looked for a further character and there was none, and the
// failure mark, set when the file could not be opened or a read took
// nothing at all.  Both stay set for the life of the stream.  A read that
// fails ends the stream as its end would, so every reader stops; status()
// then tells the failure apart from the end of the file.  A line longer
// than kLineLimit fails the same way, so no reader ever holds more than
// about that much of one line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// Receives the text a reader consumed, in order, each character once (see
// InputStream::observeConsumed).
class ConsumedText {
 public:
  virtual ~ConsumedText() = default;
  virtual void take(std::string_view text) = 0;
};

class InputStream {
 public:
  // The longest line handed to the readers, in characters as read (after
  // the mark and the line ends are handled), its line feed not counted.
  static constexpr std::size_t kLineLimit = 1024 * 1024;

  // A stream over a copy of `text`.
  static InputStream fromText(std::string_view text);

  // A stream over `path` on `files`.  When the file cannot be opened the
  // stream bears the failure mark, opened() is false and status() says
  // why.  `identity`, when given, receives the identity of what was opened.
  static InputStream open(FileSystem& files, const std::string& path,
                          FileIdentity* identity = nullptr);

  // The most bytes of a file's start a caller may have read before it
  // hands the file to a stream: enough for a mark and four characters of
  // UTF-16 after it.
  static constexpr std::size_t kStoredStartLimit = 12;

  // A stream over a file already open; `path` names it in a failed status.
  // `storedStart` holds the first bytes already read from it (at most
  // kStoredStartLimit), which the stream takes as read.
  explicit InputStream(std::unique_ptr<ReadableFile> file,
                       std::string path = std::string(),
                       std::string_view storedStart = std::string_view());

  InputStream(InputStream&&) noexcept;
  InputStream& operator=(InputStream&&) noexcept;
  ~InputStream();

  bool opened() const { return opened_; }
  bool atEnd() const { return endMark_; }
  bool failed() const { return failureMark_; }
  void markFailure() { failureMark_ = true; }

  // OK, or why the file could not be opened, a read failed or the text was
  // refused (a line over kLineLimit, a record over it).
  const Status& status() const { return status_; }

  // The file's first bytes as they are stored, before any byte order mark
  // is handled: those handed to the constructor, or four read here (fewer
  // only for a shorter file or a failed read).  Makes the first read of the
  // file when none was made yet; consumes nothing.
  std::string_view storedStart();

  // The first `count` characters (at most) of the text a file whose first
  // bytes as stored are `stored` reads as: after its byte order mark, in
  // UTF-8.  What tells the kinds of input apart, whatever mark a file has.
  static std::string textStartOf(std::string_view stored, std::size_t count);

  // Starts a record: a reader's unit of text that may run on over several
  // lines (the summary's columns are taken by delimiter alone).  Once a
  // record has consumed more than kLineLimit characters, the next refill
  // fails as a too long line does, so such a reader is bounded as well.
  void beginRecord() {
    recordStart_ = consumedBefore_ + begin_;
    recordOpen_ = true;
  }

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

  // Hands `observer` the text consumed from here on: what a chunk held is
  // handed on when the next chunk is fetched, and at reportConsumed().
  // Text dropped by a failed read is not handed on.
  void observeConsumed(ConsumedText* observer) {
    observer_ = observer;
    reported_ = begin_;
  }
  // Hands the observer what was consumed since it was last told.
  void reportConsumed() {
    if (observer_ != nullptr && begin_ > reported_) {
      observer_->take(
          std::string_view(buffer_.get() + reported_, begin_ - reported_));
    }
    reported_ = begin_;
  }

 private:
  enum class Encoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

  InputStream() = default;

  // Reads the first bytes and picks the encoding from the mark among them.
  Status start();
  // Up to `room` bytes of the file after the mark: what start() read past
  // the mark, then one read of the file.  0 only at its end.
  Status readStored(char* out, std::size_t room, std::size_t* got);
  // Up to `room` characters of text, decoded; 0 only at the end.
  Status fetch(char* out, std::size_t room, std::size_t* got);
  // Decodes UTF-16 bytes into UTF-8 at `out`; returns the bytes written.
  std::size_t decodeUtf16(const unsigned char* in, std::size_t size, char* out);
  // Writes what is left undecoded at the end of the file.
  std::size_t flushUtf16(char* out);
  // Counts the line that runs on through `size` characters; false when it
  // or any line in them grows beyond the limit.
  bool withinLineLimit(const char* data, std::size_t size);
  // Ends the stream with `status`.
  bool endWith(Status status);

  std::unique_ptr<ReadableFile> file_;
  std::string path_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  Status status_;
  bool heldCarriageReturn_ = false;
  bool opened_ = true;
  bool endMark_ = false;
  bool failureMark_ = false;

  // The first bytes as stored, and how many of them are still to be handed
  // on (those after the mark).
  bool started_ = false;
  char head_[kStoredStartLimit] = {};
  std::size_t headSize_ = 0;
  std::size_t headNext_ = 0;
  Encoding encoding_ = Encoding::kBytes;

  // UTF-16 decoding: the bytes as read, a first byte still waiting for its
  // second, a high surrogate waiting for its low one.
  std::unique_ptr<unsigned char[]> raw_;
  bool storedEnded_ = false;
  bool haveOddByte_ = false;
  unsigned char oddByte_ = 0;
  char16_t highSurrogate_ = 0;

  // The limits: the characters of the line that runs on, and where the
  // open record began, counted in characters consumed before this chunk.
  std::size_t lineLength_ = 0;
  std::uint64_t consumedBefore_ = 0;
  std::uint64_t recordStart_ = 0;
  bool recordOpen_ = false;

  ConsumedText* observer_ = nullptr;
  std::size_t reported_ = 0;  // where the observer's text ends in the chunk
};

}  // namespace quorvel
