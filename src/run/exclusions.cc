#include "run/exclusions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "input/field_reader.h"
#include "maps/map_point.h"

namespace quorvel {
namespace {

// What the rules read of a record, all here: its SSID without the
// readers' trailing space, its MAC as 48 bits, its position.
std::string_view ruleSsidOf(const AccessPointRecord& record) {
  return record.ssidName();
}
bool ruleMacOf(const AccessPointRecord& record, std::uint64_t* mac) {
  if (!record.mac) return false;
  *mac = *record.mac;
  return true;
}
const std::optional<Position>& rulePositionOf(const AccessPointRecord& record) {
  return record.position;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double angle) { return angle * 180 / std::numbers::pi; }

// The grid of the places: cells of 1/32 degree (3.5 km north to south),
// rows counted from the south pole and columns from the antimeridian, a
// column number wrapping around the earth.  A place goes into every cell
// of the box around it, unless that is more than kMostAcross cells across
// either way.
constexpr double kCellsPerDegree = 32;
constexpr std::int64_t kColumns = 360 * 32;
constexpr std::int64_t kMostAcross = 3;

std::int64_t rowOf(double latitude) {
  return static_cast<std::int64_t>(
      std::floor((latitude + 90) * kCellsPerDegree));
}
// Unwrapped: a box may reach past the antimeridian.
std::int64_t columnOf(double longitude) {
  return static_cast<std::int64_t>(
      std::floor((longitude + 180) * kCellsPerDegree));
}
std::uint64_t cellOf(std::int64_t row, std::int64_t column) {
  const std::int64_t wrapped = (column % kColumns + kColumns) % kColumns;
  return static_cast<std::uint64_t>(row) << 32 |
         static_cast<std::uint64_t>(wrapped);
}

// The filter of a set: words of 64 bits, a power of two of them, at least
// kFilterBitsPerKey bits a key; a key sets two bits of one word, picked
// by its hash.  A key that is not in the set passes when both its bits
// were set by others: at 8 bits a key, one in twenty at most.
constexpr std::size_t kFilterBitsPerKey = 8;

std::uint64_t mixed(std::uint64_t hash) {
  hash ^= hash >> 31;
  return hash * 0x9E3779B97F4A7C15u;
}
std::uint64_t filterKey(std::uint64_t mac) { return mixed(mac); }
std::uint64_t filterKey(std::string_view ssid) {
  return mixed(std::hash<std::string_view>()(ssid));
}

std::uint64_t bitsOf(std::uint64_t key) {
  return std::uint64_t{1} << (key & 63) | std::uint64_t{1} << (key >> 6 & 63);
}
std::uint64_t& wordOf(std::vector<std::uint64_t>& filter, std::uint64_t key) {
  return filter[(key >> 32) & (filter.size() - 1)];
}
bool mayHold(const std::vector<std::uint64_t>& filter, std::uint64_t key) {
  if (filter.empty()) return false;
  const std::uint64_t bits = bitsOf(key);
  return (filter[(key >> 32) & (filter.size() - 1)] & bits) == bits;
}

// Adds the key just put into `set` to its filter, which is made again
// twice the size whenever the set outgrows it.
template <typename Set, typename Key>
void addToFilter(std::vector<std::uint64_t>& filter, const Set& set,
                 const Key& key) {
  if (set.size() * kFilterBitsPerKey <= filter.size() * 64) {
    wordOf(filter, filterKey(key)) |= bitsOf(filterKey(key));
    return;
  }
  std::size_t words = std::max<std::size_t>(filter.size(), 1);
  while (words * 64 < set.size() * kFilterBitsPerKey) words *= 2;
  filter.assign(words, 0);
  for (const auto& held : set) {
    wordOf(filter, filterKey(held)) |= bitsOf(filterKey(held));
  }
}

struct Box {
  std::int64_t firstRow, lastRow, firstColumn, lastColumn;
};

// The cells a place of `metres` around the point may reach, or nothing
// when it may reach every longitude (a pole within reach, or a quarter of
// the earth or more).  The box is that of the spherical cap, widened by
// far more than the distance's rounding, so a point it leaves out is never
// within the place.
std::optional<Box> boxOf(double latitude, double longitude, double metres) {
  const double angle = (metres * (1 + 1e-9) + 1e-3) / kEarthRadiusMetres;
  if (angle >= std::numbers::pi / 2) return std::nullopt;
  const double across = degrees(angle);
  if (latitude - across <= -90 || latitude + across >= 90) return std::nullopt;
  const double sine = std::sin(angle) / std::cos(radians(latitude));
  if (sine >= 1) return std::nullopt;
  const double along = degrees(std::asin(sine)) * (1 + 1e-9) + 1e-9;
  return Box{rowOf(latitude - across), rowOf(latitude + across),
             columnOf(longitude - along), columnOf(longitude + along)};
}

}  // namespace

double greatCircleMetres(double latitude1, double longitude1, double latitude2,
                         double longitude2) {
  // The haversine form, which stays exact for short distances.
  const double dLat = radians(latitude2 - latitude1);
  const double dLon = radians(longitude2 - longitude1);
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(radians(latitude1)) * std::cos(radians(latitude2)) *
                       std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(1.0, a)));
}

Status Exclusions::addNear(std::string_view text) {
  const std::size_t first = text.find(',');
  const std::size_t second =
      first == std::string_view::npos ? first : text.find(',', first + 1);
  Place place{};
  if (second == std::string_view::npos ||
      !parseDecimal(text.substr(0, first), &place.latitude) ||
      !parseDecimal(text.substr(first + 1, second - first - 1),
                    &place.longitude) ||
      !parseDecimal(text.substr(second + 1), &place.metres)) {
    return Status::error("", "\"" + std::string(text) +
                                 "\" is not LAT,LON,METRES in decimal "
                                 "numbers");
  }
  if (std::fabs(place.latitude) > 90 || std::fabs(place.longitude) > 180 ||
      place.metres < 0) {
    return Status::error("", "\"" + std::string(text) +
                                 "\" is not a place on the earth and a "
                                 "distance of at least 0");
  }
  const auto index = static_cast<std::uint32_t>(places_.size());
  places_.push_back(place);
  const std::optional<Box> box =
      boxOf(place.latitude, place.longitude, place.metres);
  if (!box || box->lastRow - box->firstRow >= kMostAcross ||
      box->lastColumn - box->firstColumn >= kMostAcross) {
    widePlaces_.push_back(index);
    return Status::ok();
  }
  for (std::int64_t row = box->firstRow; row <= box->lastRow; ++row) {
    for (std::int64_t column = box->firstColumn; column <= box->lastColumn;
         ++column) {
      cells_[cellOf(row, column)].push_back(index);
    }
  }
  return Status::ok();
}

void Exclusions::addSsid(std::string_view ssid) {
  if (ssids_.emplace(ssid).second) addToFilter(ssidFilter_, ssids_, ssid);
}

Status Exclusions::addBssid(std::string_view mac) {
  std::uint64_t value = 0;
  if (!parseMacAddress(mac, &value)) {
    return Status::error(
        "", "\"" + std::string(mac) + "\" is not a MAC address of six octets");
  }
  if (bssids_.insert(value).second) addToFilter(bssidFilter_, bssids_, value);
  return Status::ok();
}

Status Exclusions::addFrom(InputStream& stream, const std::string& name) {
  std::string line;
  for (std::int64_t number = 1; !stream.atEnd() && !stream.failed(); ++number) {
    readFieldInto(stream, '\n', line);
    const std::string_view rule = trimSpaces(line);
    if (rule.empty() || rule.front() == '#') continue;
    const std::size_t space = rule.find_first_of(" \t");
    const std::string_view word = rule.substr(0, space);
    const std::string_view value = space == std::string_view::npos
                                       ? std::string_view()
                                       : trimSpaces(rule.substr(space));
    Status added;
    if (word == "near") {
      added = addNear(value);
    } else if (word == "ssid") {
      // The rest of the line after the one space or tab, as written.
      const std::size_t after = line.find_first_not_of(" \t") + word.size();
      addSsid(after < line.size() ? std::string_view(line).substr(after + 1)
                                  : std::string_view());
    } else if (word == "bssid") {
      added = addBssid(value);
    } else {
      added = Status::error("", "\"" + std::string(word) +
                                    "\" is not a rule (near, ssid, bssid)");
    }
    if (!added.isOk()) {
      return Status::error(name + ":" + std::to_string(number), added.reason());
    }
  }
  return stream.status();
}

bool Exclusions::nearPlace(std::size_t index, double latitude,
                           double longitude) const {
  const Place& place = places_[index];
  return greatCircleMetres(place.latitude, place.longitude, latitude,
                           longitude) <= place.metres;
}

bool Exclusions::excludes(const AccessPointRecord& record) const {
  if (!ssids_.empty()) {
    const std::string_view ssid = ruleSsidOf(record);
    if (mayHold(ssidFilter_, filterKey(ssid)) && ssids_.contains(ssid)) {
      return true;
    }
  }
  if (!bssids_.empty()) {
    std::uint64_t mac = 0;
    if (ruleMacOf(record, &mac) && mayHold(bssidFilter_, filterKey(mac)) &&
        bssids_.contains(mac)) {
      return true;
    }
  }
  if (places_.empty()) return false;
  const std::optional<Position>& at = rulePositionOf(record);
  return at && nearPlace(*at);
}

bool Exclusions::nearPlace(const Position& at) const {
  if (places_.empty()) return false;
  const double latitude = at.latitude;
  const double longitude = at.longitude;
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) {
    // No place on the earth, so on no cell of the grid: every place.
    for (std::size_t i = 0; i < places_.size(); ++i) {
      if (nearPlace(i, latitude, longitude)) return true;
    }
    return false;
  }
  if (!cells_.empty()) {
    const auto cell = cells_.find(cellOf(rowOf(latitude), columnOf(longitude)));
    if (cell != cells_.end()) {
      for (std::uint32_t i : cell->second) {
        if (nearPlace(i, latitude, longitude)) return true;
      }
    }
  }
  for (std::uint32_t i : widePlaces_) {
    if (nearPlace(i, latitude, longitude)) return true;
  }
  return false;
}

}  // namespace quorvel
