// The privacy rules of a run: networks near given places, or with given
// SSIDs or MACs, are left out of every output.  Rules come from the
// command line (one at a time, as text) and from a rules file, one rule a
// line ("near LAT,LON,METRES", "ssid TEXT", "bssid MAC"; empty lines and
// lines that begin with "#" are passed over).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// Each rule costs next to nothing per record: the SSIDs and MACs are
// looked up in sets, each behind a filter of 8 bits a rule that tells most
// of those in no rule from one cache line (a set of a million takes two
// cache misses for each); the places are found through a grid of cells of
// 1/32 degree, each cell listing the places that reach into it, and a
// place that reaches more than three cells across (near a pole, or a few
// kilometres wide) stands in a short list checked place by place.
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
    return places_.empty() && ssids_.empty() && bssids_.empty();
  }

  // True when one of the rules takes `record`: it lies within a place
  // (the edge included; a record with no position is near nothing), or its
  // SSID or MAC is one of those given.
  bool excludes(const AccessPointRecord& record) const;
  // True when `position` lies within one of the places (the edge
  // included).
  bool nearPlace(const Position& position) const;

 private:
  struct Place {
    double latitude;
    double longitude;
    double metres;
  };
  // Hashes a text and a view of one alike, for lookups by a view.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>()(text);
    }
  };

  bool nearPlace(std::size_t place, double latitude, double longitude) const;

  std::vector<Place> places_;
  // Cell (see the .cc) to the places that reach into it.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> widePlaces_;
  std::unordered_set<std::string, TextHash, std::equal_to<>> ssids_;
  std::unordered_set<std::uint64_t> bssids_;  // as parseMacAddress gives them
  // The filters of the two sets (see the .cc).
  std::vector<std::uint64_t> ssidFilter_;
  std::vector<std::uint64_t> bssidFilter_;
};

}  // namespace quorvel
