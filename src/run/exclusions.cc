#include "run/exclusions.h"

#include <cmath>
#include <numbers>

#include "input/field_reader.h"
#include "maps/map_point.h"

namespace quorvel {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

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
  near_.push_back(place);
  return Status::ok();
}

void Exclusions::addSsid(std::string_view ssid) { ssids_.emplace_back(ssid); }

Status Exclusions::addBssid(std::string_view mac) {
  std::uint64_t value = 0;
  if (!parseMacAddress(mac, &value)) {
    return Status::error(
        "", "\"" + std::string(mac) + "\" is not a MAC address of six octets");
  }
  bssids_.push_back(value);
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

bool Exclusions::excludes(const AccessPointRecord& record) const {
  if (!ssids_.empty()) {
    const std::string_view ssid = record.ssidName();
    for (const std::string& rule : ssids_) {
      if (ssid == rule) return true;
    }
  }
  if (!bssids_.empty()) {
    if (const std::optional<std::uint64_t> mac = record.mac) {
      for (std::uint64_t rule : bssids_) {
        if (*mac == rule) return true;
      }
    }
  }
  if (!near_.empty()) {
    if (const std::optional<Position>& at = record.position) {
      for (const Place& place : near_) {
        if (greatCircleMetres(place.latitude, place.longitude, at->latitude,
                              at->longitude) <= place.metres) {
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace quorvel
