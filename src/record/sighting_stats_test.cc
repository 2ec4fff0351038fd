/*
 * Checks SightingStats against hand-worked cases: counts, times and strongest signal; the
 * power-weighted estimate; stats merged from two parts against those of the whole; a simulated
 * drive where the estimate must beat the strongest sighting; and applySightings on a record
 * already filled in. The tables build their sightings with at(), add them in order through
 * statsOf(), and name each case in a failure.
 */
#include "record/sighting_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// An absent time, signal or fix leaves that field of the sighting empty, which is how the cases
// make sightings without them.
Sighting at(std::optional<std::int64_t> seconds, std::optional<int> dBm,
            std::optional<Position> position = std::nullopt) {
  Sighting sighting;
  if (seconds) sighting.time = UtcTime{*seconds};
  sighting.dBm = dBm;
  sighting.position = position;
  return sighting;
}

SightingStats statsOf(const std::vector<Sighting>& sightings) {
  SightingStats stats;
  for (const Sighting& sighting : sightings) stats.add(sighting);
  return stats;
}

// Times are kept as the least and greatest seen, not the first and last added: 50, 10, 90 gives 10
// and 90. Time and signal are tracked apart, so in the last case the strongest, -50, comes from
// the sighting without a time, while first and last are both 7 from the other.
TEST(SightingStatsTest, CountsTimesAndStrongest) {
  static const struct {
    const char* name;
    std::vector<Sighting> sightings;
    std::int64_t count;
    std::int64_t positioned;
    std::optional<std::int64_t> first, last;
    std::optional<int> strongest;
  } kCases[] = {
      {"none", {}, 0, 0, {}, {}, {}},
      {"times out of order",
       {at(50, -70), at(10, -80, Position{1, 1}), at(90, -60)},
       3,
       1,
       10,
       90,
       -60},
      {"without times or signals", {at({}, {}), at({}, {})}, 2, 0, {}, {}, {}},
      {"a time only on one", {at({}, -50), at(7, {})}, 2, 0, 7, 7, -50},
  };
  for (const auto& c : kCases) {
    const SightingStats stats = statsOf(c.sightings);
    EXPECT_EQ(c.count, stats.count()) << c.name;
    EXPECT_EQ(c.positioned, stats.positionedCount()) << c.name;
    EXPECT_EQ(c.first, stats.first() ? std::optional(stats.first()->seconds)
                                     : std::nullopt)
        << c.name;
    EXPECT_EQ(c.last, stats.last() ? std::optional(stats.last()->seconds)
                                   : std::nullopt)
        << c.name;
    EXPECT_EQ(c.strongest, stats.strongestDbm()) << c.name;
  }
}

TEST(SightingStatsTest, EstimateWeighsByPower) {
  static const struct {
    const char* name;
    std::vector<Sighting> sightings;
    std::optional<Position> estimate;
  } kCases[] = {
      {"no fix", {at(1, -50), at(2, -60)}, std::nullopt},
      {"one fix", {at(1, -50, Position{10, 20}), at(2, -40)}, std::nullopt},
      {"equal signals: the midpoint",
       {at(1, -60, Position{10, 20}), at(2, -60, Position{10.002, 20.004})},
       Position{10.001, 20.002}},
      // 10 dB stronger weighs ten times as much.
      {"ten to one",
       {at(1, -50, Position{0, 1.0011}), at(2, -60, Position{0, 1})},
       Position{0, 1.001}},
      {"no signal weighs as -100 dBm",
       {at(1, -90, Position{5, 5}), at(2, {}, Position{5, 5.0011})},
       Position{5, 5.0001}},
      {"across the antimeridian",
       {at(1, -70, Position{0.5, 179.9999}),
        at(2, -70, Position{0.5, -179.9997})},
       Position{0.5, -179.9999}},
  };
  for (const auto& c : kCases) {
    const std::optional<Position> got = statsOf(c.sightings).estimate();
    ASSERT_EQ(c.estimate.has_value(), got.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NEAR(c.estimate->latitude, got->latitude, 1e-7) << c.name;
    EXPECT_NEAR(c.estimate->longitude, got->longitude, 1e-7) << c.name;
  }
}

// Stats merged from parts, each with its own first fix, are the stats of
// all the sightings at once.
TEST(SightingStatsTest, MergedPartsAreTheWhole) {
  // Four of these have a fix, so the whole and every merge below have an estimate to dereference.
  const std::vector<Sighting> all = {
      at(30, -71, Position{48.1, 11.5}), at(5, -64, Position{48.1003, 11.5004}),
      at({}, -80), at(70, -58, Position{48.0998, 11.5001}),
      at(12, -90, Position{48.1002, 11.4996})};
  const SightingStats whole = statsOf(all);
  // Cuts from 0 to the size inclusive try an empty left part, which merge fills with a copy of the
  // other, and an empty right part, which merge ignores, besides cuts whose parts each keep their
  // own first fix and must have their sums moved onto one origin.
  for (std::size_t cut = 0; cut <= all.size(); ++cut) {
    SightingStats merged =
        statsOf({all.begin(), all.begin() + static_cast<long>(cut)});
    merged.merge(statsOf({all.begin() + static_cast<long>(cut), all.end()}));
    EXPECT_EQ(whole.count(), merged.count()) << cut;
    EXPECT_EQ(whole.positionedCount(), merged.positionedCount()) << cut;
    EXPECT_EQ(whole.first(), merged.first()) << cut;
    EXPECT_EQ(whole.last(), merged.last()) << cut;
    EXPECT_EQ(whole.strongestDbm(), merged.strongestDbm()) << cut;
    EXPECT_NEAR(whole.estimate()->latitude, merged.estimate()->latitude, 1e-9);
    EXPECT_NEAR(whole.estimate()->longitude, merged.estimate()->longitude,
                1e-9);
  }
  // Marked is or-ed in, so merging stats that hold one marked sighting marks the network.
  SightingStats marked;
  marked.add(at(1, -50), /*marked=*/true);
  SightingStats plain = statsOf(all);
  EXPECT_FALSE(plain.marked());
  plain.merge(marked);
  EXPECT_TRUE(plain.marked());
}

// A small drive with the access point known: the car comes along one
// street and turns into the other at the corner, the access point 25 m
// off each; the signal falls off with the cube of the distance.  The
// strongest sighting is on a street, 25 m off at best; the estimate falls
// between the streets, nearer.
TEST(SightingStatsTest, EstimateBeatsStrongestOnASmallDrive) {
  // Metres per degree of latitude; degrees of longitude shrink by the cosine of the latitude, both
  // in toPosition and in the error below.
  constexpr double kMetresPerDegree = 111195;
  const Position origin{52.5, 13.4};
  const auto toPosition = [&](double east, double north) {
    return Position{
        origin.latitude + north / kMetresPerDegree,
        origin.longitude +
            east / (kMetresPerDegree *
                    std::cos(origin.latitude * std::numbers::pi / 180))};
  };
  const double apEast = 25, apNorth = 25;
  SightingStats stats;
  double strongestError = 0;
  int strongest = -1000;
  std::int64_t second = 0;
  // The signal is -40 dBm at 1 m, falling 30 dB per tenfold distance, rounded to whole dBm; below
  // -90 it goes unheard. The corner, about 35.4 m off, gives -86 dBm; 25 m north on the second
  // street, 25 m off, gives the strongest, -82. Only a strictly stronger signal replaces the
  // strongest error.
  const auto hear = [&](double east, double north) {
    const double d = std::hypot(east - apEast, north - apNorth);
    const int dBm = static_cast<int>(std::lround(-40 - 30 * std::log10(d)));
    if (dBm < -90) return;
    stats.add(at(second++, dBm, toPosition(east, north)));
    if (dBm > strongest) {
      strongest = dBm;
      strongestError = d;
    }
  };
  // The first street runs east up to the corner, the second runs north from it; the corner is
  // heard once.
  for (double east = -150; east <= 0; east += 10) hear(east, 0);
  for (double north = 10; north <= 150; north += 10) hear(0, north);
  const std::optional<Position> estimate = stats.estimate();
  ASSERT_TRUE(estimate);
  const double errorNorth =
      (estimate->latitude - origin.latitude) * kMetresPerDegree - apNorth;
  const double errorEast =
      (estimate->longitude - origin.longitude) * kMetresPerDegree *
          std::cos(origin.latitude * std::numbers::pi / 180) -
      apEast;
  const double error = std::hypot(errorEast, errorNorth);
  EXPECT_GE(strongestError, 25);
  EXPECT_LT(error, strongestError);
}

// Each record starts as a reader left it, with a position, texts, a stale count and an estimated
// flag, so each case shows what applySightings overwrites and what it keeps. Equal signals at 1, 2
// and 1.1, 2.1 give the midpoint, 1.05 and 2.05.
TEST(SightingStatsTest, AppliedToARecord) {
  static const struct {
    const char* name;
    std::vector<Sighting> sightings;
    PositionRule rule;
    std::optional<std::int64_t> readerLast;
    // What the record then shows.
    const char* latitude;
    const char* longitude;
    bool estimated;
    std::int64_t count;
    std::optional<std::int64_t> last;
  } kCases[] = {
      {"strongest keeps the reader's",
       {at(1, -50, Position{1, 2}), at(2, -60, Position{1.1, 2.1})},
       PositionRule::kStrongest,
       {},
       "40.0000000",
       "W 75.0000000",
       false,
       2,
       2},
      {"estimated takes the estimate",
       {at(1, -60, Position{1, 2}), at(2, -60, Position{1.1, 2.1})},
       PositionRule::kEstimated,
       {},
       "1.0500000",
       "E 2.0500000",
       true,
       2,
       2},
      {"one fix keeps the reader's",
       {at(1, -60, Position{1, 2}), at(9, -50)},
       PositionRule::kEstimated,
       5,
       "40.0000000",
       "W 75.0000000",
       false,
       2,
       9},
      {"a later last seen of the reader stays",
       {at(1, -60), at(3, -50)},
       PositionRule::kEstimated,
       8,
       "40.0000000",
       "W 75.0000000",
       false,
       2,
       8},
      {"no sightings",
       {},
       PositionRule::kEstimated,
       {},
       "40.0000000",
       "W 75.0000000",
       false,
       0,
       {}},
  };
  for (const auto& c : kCases) {
    AccessPointRecord record;
    record.position = Position{40, -75};
    record.latHemisphere = "N";
    record.latitude = "40.0000000";
    record.longitude = "W 75.0000000";
    record.positionEstimated = true;  // left from the record before
    record.sightingCount = 99;
    // The reader's last seen stays when it is later than the sightings': 5 gives way to 9, but 8
    // stays over 3.
    if (c.readerLast) record.lastSeenTime = UtcTime{*c.readerLast};
    applySightings(statsOf(c.sightings), c.rule, record);
    EXPECT_EQ(c.latitude, record.latitude) << c.name;
    EXPECT_EQ(c.longitude, record.longitude) << c.name;
    EXPECT_EQ(c.estimated, record.positionEstimated) << c.name;
    EXPECT_EQ(c.count, record.sightingCount) << c.name;
    EXPECT_EQ(c.last, record.lastSeenTime
                          ? std::optional(record.lastSeenTime->seconds)
                          : std::nullopt)
        << c.name;
    if (c.estimated) {
      EXPECT_NEAR(1.05, record.position->latitude, 1e-9) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel
