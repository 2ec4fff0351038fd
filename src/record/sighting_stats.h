// What the sightings of one network come to, in a fixed few bytes however
// many there are: how many, the first and last seen, the strongest, and
// the running sums of the position estimate.  Stats of the same network
// from several inputs merge into the stats of all its sightings.
//
// The estimate is the mean of the fixes weighted by the power received,
// 10^(dBm/10) (a sighting without a signal weighs as one of -100 dBm):
// on simulated drives (tools/drive_sim.cc) it beat the strongest
// sighting, the plain mean, WiGLE's (dBm + 200)^2 weights and the means of
// the strongest few on the median error.  Sums are kept as offsets from
// the network's first fix, the longitude across the antimeridian too.
#pragma once

#include <cstdint>
#include <optional>

#include "record/access_point_record.h"

namespace quorvel {

// Which position a record is given: the input's own rule (the fix of the
// strongest sighting) or the estimate from every sighting with a fix.
enum class PositionRule : std::uint8_t { kStrongest, kEstimated };

class SightingStats {
 public:
  // `marked` is kept as marked() for the network: a sighting the run
  // noted (one in a zone of the exclusions).
  void add(const Sighting& sighting, bool marked = false);
  // Adds every sighting `other` counted.
  void merge(const SightingStats& other);
  void clear() { *this = SightingStats(); }

  std::int64_t count() const { return count_; }
  // The sightings with a fix.
  std::int64_t positionedCount() const { return positioned_; }
  std::optional<UtcTime> first() const;
  std::optional<UtcTime> last() const;
  // The signal of the strongest sighting, where any had one.
  std::optional<std::int32_t> strongestDbm() const;
  bool marked() const { return marked_; }

  // The weighted mean of the fixes, with two or more of them; else none.
  std::optional<Position> estimate() const;

 private:
  std::int64_t count_ = 0;
  std::int64_t positioned_ = 0;
  std::int64_t first_ = 0;  // seconds, with hasTime_
  std::int64_t last_ = 0;
  // The first fix, which the sums are offsets from.
  double originLatitude_ = 0;
  double originLongitude_ = 0;
  double weight_ = 0;
  double latitude_ = 0;         // sums of weight times offset
  double longitude_ = 0;        //
  std::int32_t strongest_ = 0;  // dBm, with hasSignal_
  bool hasTime_ = false;
  bool hasSignal_ = false;
  bool marked_ = false;
};

// Sets what a network's sightings tell on the record a reader gave for
// it: the number of them, the last seen where it is later than the
// input's, and under kEstimated the estimate as its position and position
// texts (a network with fewer than two fixes keeps the position and texts
// it has).  The first seen stays the input's, as the pages print it.
void applySightings(const SightingStats& stats, PositionRule rule,
                    AccessPointRecord& record);

}  // namespace quorvel
