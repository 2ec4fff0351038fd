// The survey as an RFC 7946 GeoJSON FeatureCollection for GIS tools and web
// maps: one Point feature per access point with a position, its details as
// properties (SNR and the channels as numbers), all in one layer.
#pragma once

#include <string>

#include "maps/map_writer.h"

namespace quorvel {

// Writes `path` through `files`, in file order, one feature per line.  The
// collection's "name" is the pages' title without its tags.  A feature's
// properties: Name (the SSID, or "(hidden)"), Kind ("Encrypted", "Open",
// "Ad-hoc"), MAC, Maker, SSID, FirstSeen ("2004-06-13T17:05:01Z", null
// without a valid date and time), Date, SNR (a number), Flags (the text),
// Channels (an array of numbers).
class GeoJsonWriter : public MapWriter {
 public:
  GeoJsonWriter(OutputFiles& files, std::string path);

 protected:
  Status writeBegin(std::string_view title) override;
  Status writePoint(const MapPoint& point) override;
  Status writeFinish() override;

 private:
  OutputFiles& files_;
  std::string path_;
  BufferedFile file_;
  std::string feature_;  // one feature at a time, reused
  std::string mac_;
  bool first_ = true;
};

}  // namespace quorvel
