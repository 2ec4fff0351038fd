// The maps written beside the pages: one point per access point that has a
// position, added as the page pass reads the survey and written as it goes,
// so memory does not grow with the survey.  KmlWriter and GpxWriter (in
// their own headers) write the two formats through the file-system layer.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/summary_reader.h"
#include "maps/map_point.h"
#include "maps/xml_text.h"
#include "output/output_sink.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "record/record_texts.h"

namespace quorvel {

// Writes the text of a point into a BufferedFile: each write takes the room
// it needs as it goes, so no writer adds up sizes, and escaped texts go out
// in pieces whatever their size.  The text counts once the MapText is gone.
class MapText {
 public:
  explicit MapText(BufferedFile& out) : out_(out) {}
  MapText& raw(std::string_view text) {
    out_.append(text);
    return *this;
  }
  // `text` as writeXmlText writes it.
  MapText& xml(std::string_view text) {
    out_.appendEscaped(text, kXmlTextGrowth, writeXmlText);
    return *this;
  }
  // What `write(char* at)` writes, at most `most` bytes; it returns the
  // end of what it wrote.
  template <typename Write>
  MapText& bounded(std::size_t most, Write write) {
    out_.appendBounded(most, write);
    return *this;
  }
  MapText& degrees(double value) {
    out_.appendBounded(kDegreesSize,
                       [&](char* at) { return writeDegrees(at, value); });
    return *this;
  }
  // writeChannels of `record`.
  MapText& channels(const AccessPointRecord& record) {
    out_.appendBounded(kChannelListSize,
                       [&](char* at) { return writeChannels(at, record); });
    return *this;
  }
  // writeIsoTime's text of `time`.
  MapText& time(UtcTime time) {
    out_.appendBounded(kIsoTimeSize,
                       [&](char* at) { return writeIsoTime(at, time); });
    return *this;
  }
  MapText& number(std::int32_t value) {
    out_.appendBounded(
        12, [&](char* at) { return std::to_chars(at, at + 12, value).ptr; });
    return *this;
  }
  // The six octets of a record, joined by colons.
  MapText& mac(const AccessPointRecord& record) {
    const auto& octets = record.macOctets;
    std::size_t most = octets.size();
    for (const std::string& octet : octets)
      most += kXmlTextGrowth * octet.size();
    if (most > BufferedFile::kPieceSize) {
      for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) raw(":");
        xml(octets[i]);
      }
      return *this;
    }
    // Octets of the usual size: one write for all of them.
    return bounded(most, [&](char* at) {
      for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) *at++ = ':';
        at = writeXmlText(at, octets[i]);
      }
      return at;
    });
  }

 private:
  BufferedFile::Cursor out_;
};

// One point about to be written, with the facts every format shows.
struct MapPoint {
  const AccessPointRecord& record;
  Position position;
  PointKind kind;
  std::string_view ssid;  // without the record's trailing space
  std::string_view maker;
  std::string_view date;  // the survey date the point was seen on
};

// The calls the run makes, as for every output: begin once, add for each
// access point in file order, finish once.  After a failure every later
// call returns that same failure and writes nothing more; the map is
// complete only when finish returns OK.
class MapWriter : public OutputSink {
 public:
  // Creates the file and writes the opening of the document; `title` is the
  // pages' title, markup and all.
  Status begin(std::string_view title);
  Status begin(const OutputHeading& heading) override;

  // One access point, with its maker's name and the date of the survey day
  // it was seen on.  A record without a usable position (see positionOf) is
  // counted in pointsLeftOut and writes nothing.
  Status add(const AccessPointRecord& record, std::string_view maker,
             std::string_view currentDate);
  Status add(const OutputRow& row) override {
    return add(row.record, row.maker, row.date);
  }

  // A piece of the drive's track, after the last point; pieces of one
  // input one after another.  A point added after a piece fails.
  Status addTrack(const TrackPiece& piece) override;

  // Writes the end of the document and closes the file.
  Status finish() override;

  std::int64_t pointsWritten() const { return written_; }
  std::int64_t pointsLeftOut() const { return leftOut_; }
  std::optional<std::int64_t> pointsLeftOff() const override {
    return leftOut_;
  }

 protected:
  virtual Status writeBegin(std::string_view title) = 0;
  virtual Status writePoint(const MapPoint& point) = 0;
  virtual Status writeFinish() = 0;
  // A piece of the track, of the input file called `name` (its last
  // part); a map without a track writes nothing.
  virtual Status writeTrack(const TrackPiece& piece, std::string_view name) {
    (void)piece;
    (void)name;
    return Status::ok();
  }

 private:
  using State = OutputStage;
  Status settle(Status status, State next) {
    return settleOutput(std::move(status), next, state_, failure_);
  }

  State state_ = State::kNew;
  Status failure_;
  std::int64_t written_ = 0;
  std::int64_t leftOut_ = 0;
  std::vector<std::string> inputs_;  // as the heading names them
  bool tracked_ = false;             // a piece of track was written
};

// The name the track of input number `input` among `inputs` goes by: the
// last part of its path, or "track" for an input not among them.
std::string_view trackNameOf(const std::vector<std::string>& inputs,
                             std::int32_t input);

}  // namespace quorvel
