// The survey as a GPX 1.1 file for GPS tools: one waypoint per access point
// with its time, name, details, symbol (the kind of network) and type, and
// after them the drive's track.
#pragma once

#include <string>

#include "maps/map_writer.h"

namespace quorvel {

// Writes `path` through `files`, in file order; `version` goes into the
// creator attribute ("Quorvel 1.0").
class GpxWriter : public MapWriter {
 public:
  GpxWriter(OutputFiles& files, std::string path, std::string version);

 protected:
  Status writeBegin(std::string_view title) override;
  Status writePoint(const MapPoint& point) override;
  Status writeFinish() override;
  // A trk of each input, a trkseg a piece, each point with its time.
  Status writeTrack(const TrackPiece& piece, std::string_view name) override;

 private:
  OutputFiles& files_;
  std::string path_;
  std::string version_;
  BufferedFile file_;
  bool trackOpen_ = false;
  std::int32_t trackInput_ = -1;  // of the trk open
};

}  // namespace quorvel
