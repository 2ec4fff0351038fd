// The maps written beside the pages: one point per access point that has a
// position, added as the page pass reads the survey and written as it goes,
// so memory does not grow with the survey.  KmlWriter and GpxWriter (in
// their own headers) write the two formats through the file-system layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "input/summary_reader.h"
#include "maps/map_point.h"
#include "maps/xml_text.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

// A file written in large appends: text collects in a buffer and goes to
// the file once the buffer holds kFlushSize bytes, and at close().  Text is
// composed in place: reserve room, write into it, commit the end.
class BufferedFile {
 public:
  static constexpr std::size_t kFlushSize = std::size_t{256} << 10;

  // Creates `path` through `files`, emptying an existing file.
  Status create(FileSystem& files, const std::string& path);
  // Creates a temporary file beside `besidePath` (FileSystem::
  // createTemporary), to be read back once written.
  Status createTemporary(FileSystem& files, const std::string& besidePath);

  // Room for at least `size` more bytes; valid until the next call.
  char* reserve(std::size_t size) {
    if (capacity_ - used_ < size) grow(size);
    return buffer_.get() + used_;
  }
  // Keeps what was written into reserved room, up to `end`.
  void commit(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }
  void append(std::string_view text) {
    char* at = reserve(text.size());
    std::memcpy(at, text.data(), text.size());
    commit(at + text.size());
  }

  Status flushIfFull() { return used_ >= kFlushSize ? flush() : Status::ok(); }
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

 private:
  void grow(std::size_t size);

  std::unique_ptr<WritableFile> file_;
  std::unique_ptr<char[]> buffer_;  // the first used_ bytes hold text
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};

// Writes text into room reserved in a BufferedFile; each writer works out
// the most a point can take and reserves it once.
class TextCursor {
 public:
  explicit TextCursor(char* at) : at_(at) {}
  TextCursor& raw(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
  }
  // At most kXmlTextGrowth bytes for each byte of `text`.
  TextCursor& xml(std::string_view text);
  // At most kDegreesSize bytes.
  TextCursor& degrees(double value);
  // At most kChannelListSize bytes.
  TextCursor& channels(std::string_view channelBits);
  // At most kIsoTimeSize bytes; nothing when there is no time.
  TextCursor& isoTime(std::string_view date, std::string_view firstSeen);
  // At most 17 bytes for the six octets of a record, besides their text.
  TextCursor& mac(const AccessPointRecord& record);
  char* end() const { return at_; }

 private:
  char* at_;
};

// The most TextCursor::xml writes for `text`, and for the MAC address.
inline std::size_t xmlRoom(std::string_view text) {
  return kXmlTextGrowth * text.size();
}
std::size_t macRoom(const AccessPointRecord& record);

// One point about to be written, with the facts every format shows.
struct MapPoint {
  const AccessPointRecord& record;
  Position position;
  PointKind kind;
  std::string_view ssid;  // without the record's trailing space
  std::string_view maker;
  std::string_view date;  // the survey date the point was seen on
};

// The calls the run makes: begin once, add for each access point in file
// order, finish once.  After a failure every later call returns that same
// failure and writes nothing more; the map is complete only when finish
// returns OK.
class MapWriter {
 public:
  virtual ~MapWriter() = default;

  // Creates the file and writes the opening of the document; `title` is the
  // pages' title, markup and all.
  Status begin(std::string_view title);

  // One access point, with its maker's name and the date of the survey day
  // it was seen on.  A record without a usable position (see positionOf) is
  // counted in pointsLeftOut and writes nothing.
  Status add(const AccessPointRecord& record, std::string_view maker,
             std::string_view currentDate);

  // Writes the end of the document and closes the file.
  Status finish();

  std::int64_t pointsWritten() const { return written_; }
  std::int64_t pointsLeftOut() const { return leftOut_; }

 protected:
  virtual Status writeBegin(std::string_view title) = 0;
  virtual Status writePoint(const MapPoint& point) = 0;
  virtual Status writeFinish() = 0;

 private:
  enum class State { kNew, kBegun, kFinished, kFailed };
  Status settle(Status status, State next);

  State state_ = State::kNew;
  Status failure_;
  std::int64_t written_ = 0;
  std::int64_t leftOut_ = 0;
};

}  // namespace quorvel
