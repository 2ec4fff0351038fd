// The privacy rules of a run: networks near given places, or with given
// SSIDs or MACs, are left out of every output.  Rules come from the
// command line (one at a time, as text) and from a rules file, one rule a
// line ("near LAT,LON,METRES", "ssid TEXT", "bssid MAC"; empty lines and
// lines that begin with "#" are passed over).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_stream.h"
#include "input/summary_reader.h"
#include "platform/status.h"

namespace quorvel {

// The mean radius of the earth, in metres, that distances are taken on.
inline constexpr double kEarthRadiusMetres = 6371008.8;

// The great-circle distance between two points given in signed degrees.
double greatCircleMetres(double latitude1, double longitude1, double latitude2,
                         double longitude2);

class Exclusions {
 public:
  // "LAT,LON,METRES": signed decimal degrees and a distance of at least 0.
  // The reason of a failed status says what is wrong; its path is empty.
  Status addNear(std::string_view text);
  // The SSID as it is, without the trailing space the readers keep.
  void addSsid(std::string_view ssid);
  // Six octets of hexadecimal, with ":" or "-", either case.
  Status addBssid(std::string_view mac);
  // Every rule of a rules file; a failed status names `name` and the line.
  Status addFrom(InputStream& stream, const std::string& name);

  bool empty() const {
    return near_.empty() && ssids_.empty() && bssids_.empty();
  }

  // True when one of the rules takes `record`: it lies within a place
  // (the edge included; a record with no position is near nothing), or its
  // SSID or MAC is one of those given.
  bool excludes(const AccessPointRecord& record) const;

 private:
  struct Place {
    double latitude;
    double longitude;
    double metres;
  };
  std::vector<Place> near_;
  std::vector<std::string> ssids_;
  std::vector<std::uint64_t> bssids_;  // as parseMacAddress gives them
};

}  // namespace quorvel
