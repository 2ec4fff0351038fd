/*
 * Reads the machine zone's offset at a UTC moment from localtime_r's tm_gmtoff, after one tzset;
 * moments that time_t cannot hold give nothing.
 */
#include <time.h>

#include "platform/local_time.h"

namespace quorvel {

std::optional<std::int64_t> machineUtcOffsetAt(std::int64_t utcSeconds) {
  static const bool zoneRead = [] {
    tzset();
    return true;
  }();
  (void)zoneRead;
  const time_t moment = static_cast<time_t>(utcSeconds);
  if (static_cast<std::int64_t>(moment) != utcSeconds) return std::nullopt;
  struct tm local;
  if (localtime_r(&moment, &local) == nullptr) return std::nullopt;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

}  // namespace quorvel
