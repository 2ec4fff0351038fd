// The survey as a GPX 1.1 file for GPS tools: one waypoint per access point
// with its time, name, details, symbol (the kind of network) and type.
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

 private:
  OutputFiles& files_;
  std::string path_;
  std::string version_;
  BufferedFile file_;
};

}  // namespace quorvel
