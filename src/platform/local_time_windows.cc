#include <time.h>

#include "platform/local_time.h"

namespace quorvel {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 +
         dayOfYear - 719468;
}

}  // namespace

std::optional<std::int64_t> machineUtcOffsetAt(std::int64_t utcSeconds) {
  static const bool zoneRead = [] {
    _tzset();
    return true;
  }();
  (void)zoneRead;
  const __time64_t moment = utcSeconds;
  struct tm local;
  if (_localtime64_s(&local, &moment) != 0) return std::nullopt;
  // The wall clock there, counted as if it were UTC, less the moment.
  const std::int64_t wall =
      daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) *
          86400 +
      local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return wall - utcSeconds;
}

}  // namespace quorvel
