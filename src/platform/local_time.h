// Wall-clock times written without a zone (a survey tool's local clock),
// as moments in UTC: in a fixed offset the user gives, or in the zone of
// the machine that converts them (its TZ, its settings).  Each time is
// counted in seconds as if the wall clock were UTC.
//  - A wall-clock time that does not exist (the hour skipped when summer
//    time starts) moves forward by the gap: 02:30 is read as 03:30.
//  - One that exists twice (the hour repeated when it ends) is the earlier
//    of the two moments.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace quorvel {

// Seconds east of UTC of the machine's zone at the moment `utcSeconds`, or
// nothing where the system cannot tell (a moment beyond its calendar).
std::optional<std::int64_t> machineUtcOffsetAt(std::int64_t utcSeconds);

// The moment of wall-clock time `localSeconds` in a zone whose offset at
// each moment `offsetAt` tells, by the rules above; nothing where the zone
// cannot tell.
std::optional<std::int64_t> utcOfWallClock(
    std::int64_t localSeconds,
    const std::function<std::optional<std::int64_t>(std::int64_t)>& offsetAt);

// The zone a run reads local times in: a fixed offset, or the machine's.
// Consecutive lookups of the same time cost one comparison, since a log
// holds many rows a second.
class LocalTimeZone {
 public:
  // The machine's zone.
  LocalTimeZone() = default;
  // A fixed offset, seconds east of UTC.
  static LocalTimeZone fixed(std::int64_t offsetSeconds) {
    LocalTimeZone zone;
    zone.fixed_ = offsetSeconds;
    return zone;
  }

  std::optional<std::int64_t> utcOf(std::int64_t localSeconds);

 private:
  std::optional<std::int64_t> fixed_;
  bool cached_ = false;
  std::int64_t cachedLocal_ = 0;
  std::optional<std::int64_t> cachedUtc_;
};

}  // namespace quorvel
