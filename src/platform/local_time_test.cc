/*
 * Checks wall-clock conversion against a made-up Central European zone, including the skipped and
 * repeated hours, then a fixed offset and the machine's zone with TZ set to Europe/Berlin,
 * restoring TZ afterwards.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace quorvel {
namespace {

// 2025-03-30 00:00:00 UTC, and the moments Central European summer time
// starts (01:00 UTC that day) and ends (2025-10-26 01:00 UTC).
constexpr std::int64_t kMarch30 = 1743292800;
constexpr std::int64_t kSummerStarts = kMarch30 + 3600;
constexpr std::int64_t kSummerEnds = 1761440400;

// Summer's 7200 from the start moment inclusive to the end exclusive, 3600 otherwise; it always
// answers.
std::optional<std::int64_t> centralEurope(std::int64_t utc) {
  return utc >= kSummerStarts && utc < kSummerEnds ? 7200 : 3600;
}

TEST(LocalTimeTest, WallClockInAZoneWithSummerTime) {
  // Wall-clock times as seconds counted as if UTC.
  constexpr std::int64_t kMarch30Local = kMarch30;
  constexpr std::int64_t kOctober26Local = 1761436800;
  // In the gap at 02:30, the offsets half a day either side are 3600 and 7200, and neither
  // candidate moment has its own offset, so local less 3600 gives kSummerStarts plus 1800.
  static const struct {
    const char* name;
    std::int64_t local;
    std::int64_t utc;
  } kCases[] = {
      {"winter", kMarch30Local + 3600, kMarch30},
      {"the last second before the gap", kMarch30Local + 2 * 3600 - 1,
       kSummerStarts - 1},
      {"in the gap: moves forward by the hour skipped",
       kMarch30Local + 2 * 3600 + 1800, kSummerStarts + 1800},
      {"summer", kMarch30Local + 3 * 3600, kSummerStarts},
      {"twice: the earlier", kOctober26Local + 2 * 3600 + 1800,
       kSummerEnds - 1800},
      {"after the repeated hour", kOctober26Local + 3 * 3600,
       kSummerEnds + 7200 - 3600},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(std::optional<std::int64_t>(c.utc),
              utcOfWallClock(c.local, centralEurope))
        << c.name;
  }
  // A zone that never tells its offset gives nothing.
  EXPECT_EQ(std::nullopt,
            utcOfWallClock(0, [](std::int64_t) -> std::optional<std::int64_t> {
              return std::nullopt;
            }));
}

TEST(LocalTimeTest, FixedOffsetAndTheMachinesZone) {
  // At -05:30, local midnight is 05:30 UTC: local less the offset.
  LocalTimeZone fixed = LocalTimeZone::fixed(-5 * 3600 - 1800);
  EXPECT_EQ(std::optional<std::int64_t>(kMarch30 + 5 * 3600 + 1800),
            fixed.utcOf(kMarch30));
#ifndef _WIN32
  // The machine's zone is the TZ the process runs in.
  const char* const was = std::getenv("TZ");
  const std::optional<std::string> saved =
      was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  LocalTimeZone machine;
  // Berlin's 02:30 on the change day falls in the gap and is read as 03:30, half an hour after
  // summer time starts.
  EXPECT_EQ(std::optional<std::int64_t>(kSummerStarts + 1800),
            machine.utcOf(kMarch30 + 2 * 3600 + 1800));
  EXPECT_EQ(std::optional<std::int64_t>(kSummerStarts + 1800),
            machine.utcOf(kMarch30 + 2 * 3600 + 1800));  // the cached one
  EXPECT_EQ(std::optional<std::int64_t>(kMarch30),
            machine.utcOf(kMarch30 + 3600));
  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
#endif
}

}  // namespace
}  // namespace quorvel
