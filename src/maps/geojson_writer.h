// The survey as an RFC 7946 GeoJSON FeatureCollection for GIS tools and web
// maps: one Point feature per access point with a position, its details as
// properties (SNR and the channels as numbers), all in one layer.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

// The drive's track beside the networks' map, as a FeatureCollection of
// its own (GIS tools take one kind of geometry a layer): a LineString
// feature a piece, with the properties Name (the input file's last part),
// Kind ("Track"), Start and End (ISO 8601, null without a time).  Rows
// write nothing; after a failure every later call returns it.
class GeoJsonTrackWriter : public OutputSink {
 public:
  GeoJsonTrackWriter(OutputFiles& files, std::string path);

  Status begin(const OutputHeading& heading) override;
  Status add(const OutputRow& row) override;
  Status addTrack(const TrackPiece& piece) override;
  Status finish() override;

 private:
  using State = OutputStage;
  Status settle(Status status, State next) {
    return settleOutput(std::move(status), next, state_, failure_);
  }

  OutputFiles& files_;
  std::string path_;
  BufferedFile file_;
  std::vector<std::string> inputs_;  // as the heading names them
  std::string feature_;
  bool first_ = true;
  State state_ = State::kNew;
  Status failure_;
};

// The track's file beside the GeoJSON map at `mapPath`: "drive.geojson"
// gives "drive-track.geojson".
std::string geoJsonTrackPathOf(const std::string& mapPath);

}  // namespace quorvel
