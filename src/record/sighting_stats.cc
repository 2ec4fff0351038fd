#include "record/sighting_stats.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "record/record_texts.h"

namespace quorvel {
namespace {

// What a sighting without a signal weighs as, in dBm: about the weakest a
// survey hears.
constexpr std::int32_t kUnheardDbm = -100;

// The power received, 10^(dBm/10) in milliwatts, of a signal held to a
// range no radio gives, so no weight is infinite or zero.  Signals are
// whole dBm: their powers are looked up, which a long input's every row
// would otherwise spend a pow() on.
double powerOf(const std::optional<std::int32_t>& dBm) {
  constexpr std::int32_t kLeast = -200, kMost = 60;
  static const auto kPowers = [] {
    std::array<double, kMost - kLeast + 1> powers{};
    for (std::int32_t level = kLeast; level <= kMost; ++level) {
      powers[static_cast<std::size_t>(level - kLeast)] =
          std::pow(10.0, level / 10.0);
    }
    return powers;
  }();
  const std::int32_t level =
      std::clamp(dBm.value_or(kUnheardDbm), kLeast, kMost);
  return kPowers[static_cast<std::size_t>(level - kLeast)];
}

// The east offset from `origin` to `longitude`, the short way round.
double eastOffset(double origin, double longitude) {
  double offset = longitude - origin;
  if (offset > 180) offset -= 360;
  if (offset < -180) offset += 360;
  return offset;
}

}  // namespace

void SightingStats::add(const Sighting& sighting, bool marked) {
  ++count_;
  marked_ = marked_ || marked;
  if (sighting.time) {
    const std::int64_t seconds = sighting.time->seconds;
    if (!hasTime_ || seconds < first_) first_ = seconds;
    if (!hasTime_ || seconds > last_) last_ = seconds;
    hasTime_ = true;
  }
  if (sighting.dBm && (!hasSignal_ || *sighting.dBm > strongest_)) {
    strongest_ = *sighting.dBm;
    hasSignal_ = true;
  }
  if (sighting.position) {
    const Position& at = *sighting.position;
    if (positioned_ == 0) {
      originLatitude_ = at.latitude;
      originLongitude_ = at.longitude;
    }
    ++positioned_;
    const double weight = powerOf(sighting.dBm);
    weight_ += weight;
    latitude_ += weight * (at.latitude - originLatitude_);
    longitude_ += weight * eastOffset(originLongitude_, at.longitude);
  }
}

void SightingStats::merge(const SightingStats& other) {
  if (other.count_ == 0) return;
  if (count_ == 0) {
    *this = other;
    return;
  }
  count_ += other.count_;
  marked_ = marked_ || other.marked_;
  if (other.hasTime_) {
    first_ = hasTime_ ? std::min(first_, other.first_) : other.first_;
    last_ = hasTime_ ? std::max(last_, other.last_) : other.last_;
    hasTime_ = true;
  }
  if (other.hasSignal_ && (!hasSignal_ || other.strongest_ > strongest_)) {
    strongest_ = other.strongest_;
    hasSignal_ = true;
  }
  if (other.positioned_ > 0) {
    if (positioned_ == 0) {
      originLatitude_ = other.originLatitude_;
      originLongitude_ = other.originLongitude_;
    }
    // The other's sums moved onto this origin: each offset grows by the
    // distance between the origins.
    const double north = other.originLatitude_ - originLatitude_;
    const double east = eastOffset(originLongitude_, other.originLongitude_);
    positioned_ += other.positioned_;
    weight_ += other.weight_;
    latitude_ += other.latitude_ + other.weight_ * north;
    longitude_ += other.longitude_ + other.weight_ * east;
  }
}

std::optional<UtcTime> SightingStats::first() const {
  if (!hasTime_) return std::nullopt;
  return UtcTime{first_};
}

std::optional<UtcTime> SightingStats::last() const {
  if (!hasTime_) return std::nullopt;
  return UtcTime{last_};
}

std::optional<std::int32_t> SightingStats::strongestDbm() const {
  if (!hasSignal_) return std::nullopt;
  return strongest_;
}

std::optional<Position> SightingStats::estimate() const {
  if (positioned_ < 2 || !(weight_ > 0)) return std::nullopt;
  const double latitude = originLatitude_ + latitude_ / weight_;
  double longitude = originLongitude_ + longitude_ / weight_;
  if (longitude > 180) longitude -= 360;
  if (longitude < -180) longitude += 360;
  return usablePosition(latitude, longitude);
}

void applySightings(const SightingStats& stats, PositionRule rule,
                    AccessPointRecord& record) {
  record.sightingCount = stats.count();
  record.positionEstimated = false;
  if (const std::optional<UtcTime> last = stats.last()) {
    if (!record.lastSeenTime || *record.lastSeenTime < *last) {
      record.lastSeenTime = last;
    }
  }
  if (rule != PositionRule::kEstimated) return;
  const std::optional<Position> estimate = stats.estimate();
  if (!estimate) return;
  setPositionTexts(record, estimate->latitude, estimate->longitude);
  record.position = estimate;
  record.positionEstimated = true;
}

}  // namespace quorvel
