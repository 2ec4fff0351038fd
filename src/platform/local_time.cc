#include "platform/local_time.h"

namespace quorvel {

std::optional<std::int64_t> utcOfWallClock(
    std::int64_t localSeconds,
    const std::function<std::optional<std::int64_t>(std::int64_t)>& offsetAt) {
  // The offsets half a day either side: a zone changes its offset at most
  // once in a day.  A candidate moment is right when the zone's offset
  // there is the one it was made with.
  constexpr std::int64_t kHalfDay = 12 * 3600;
  const std::optional<std::int64_t> before = offsetAt(localSeconds - kHalfDay);
  const std::optional<std::int64_t> after = offsetAt(localSeconds + kHalfDay);
  if (!before || !after) return std::nullopt;
  std::optional<std::int64_t> found;
  for (const std::int64_t offset : {*before, *after}) {
    const std::int64_t moment = localSeconds - offset;
    const std::optional<std::int64_t> there = offsetAt(moment);
    if (there && *there == offset && (!found || moment < *found)) {
      found = moment;
    }
  }
  // In a gap neither is right: the time read with the offset before the
  // gap lies after it, by as much as the clock skipped.
  return found ? found : std::optional<std::int64_t>(localSeconds - *before);
}

std::optional<std::int64_t> LocalTimeZone::utcOf(std::int64_t localSeconds) {
  if (fixed_) return localSeconds - *fixed_;
  if (cached_ && cachedLocal_ == localSeconds) return cachedUtc_;
  cachedUtc_ = utcOfWallClock(localSeconds, machineUtcOffsetAt);
  cachedLocal_ = localSeconds;
  cached_ = true;
  return cachedUtc_;
}

}  // namespace quorvel
