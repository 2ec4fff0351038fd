/*
 * Tests DriveTrack by laying out fixes in metres east and north of a fixed origin and checking the
 * sizes of the pieces it hands to its callback. drive() turns each Fix into a DriveFix and leaves
 * the time empty for negative seconds. It then calls take() for each fix, calls finish() once, and
 * copies every handed piece into a Pieces. The cases cover thinning by tolerance, splits on time
 * gaps and on distance jumps, the bound on piece length, private zones, the simplification and
 * distance helpers, and TimeOrderedFixes, which sorts fixes by second before handing them to a
 * DriveFixSink.
 */
#include "record/drive_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quorvel {
namespace {

constexpr double kOriginLatitude = 40;
constexpr double kOriginLongitude = -75;
// Metres per degree of latitude on a sphere of radius 6371008.8 m, about 111195 m, so 1 km north
// is about 0.009 degrees.
constexpr double kMetresPerDegree = 6371008.8 * 3.14159265358979323846 / 180;

// A place `east` and `north` metres from the origin.
Position at(double east, double north) {
  // A metre east is a bigger step in longitude than a metre north, by 1/cos(latitude): at 40
  // degrees cos is about 0.766, so 100 m east adds about 100 / 85180 = 0.00117 degrees.
  return {kOriginLatitude + north / kMetresPerDegree,
          kOriginLongitude + east / (kMetresPerDegree *
                                     std::cos(kOriginLatitude *
                                              3.14159265358979323846 / 180))};
}

// A fix, in metres from the origin, at `seconds` (negative: no time).
struct Fix {
  double east;
  double north;
  std::int64_t seconds;
};

struct Pieces {
  // One copy of each handed piece, in the order the track handed them on.
  std::vector<std::vector<TrackPoint>> pieces;
  // The sizes of the pieces: "3 2".
  std::string sizes() const {
    std::string text;
    for (const auto& piece : pieces) {
      if (!text.empty()) text += ' ';
      text += std::to_string(piece.size());
    }
    // "none" marks that no piece came at all; a piece of no points would show as "0".
    return text.empty() ? "none" : text;
  }
};

// The default-constructed zone is the one used by every case that has no private zone; `zone` is
// moved into the track.
Pieces drive(const std::vector<Fix>& fixes, DriveTrack::Zone zone = {}) {
  Pieces out;
  DriveTrack track(
      [&out](std::span<const TrackPoint> piece) {
        out.pieces.emplace_back(piece.begin(), piece.end());
      },
      std::move(zone));
  for (const Fix& fix : fixes) {
    DriveFix given{at(fix.east, fix.north), std::nullopt};
    if (fix.seconds >= 0) given.time = UtcTime{fix.seconds};
    track.take(given);
  }
  // Called once, after the last fix, so whatever the track still holds is handed on before `out`
  // is returned.
  track.finish();
  return out;
}

// Every metre along a line east, a fix a second, with a bend of
// `bendMetres` north at its middle.
std::vector<Fix> bentLine(int metres, double bendMetres) {
  std::vector<Fix> fixes;
  for (int i = 0; i <= metres; ++i) {
    // A triangle: north is 0 at both ends and rises evenly to bendMetres at i = metres/2; with
    // metres 100 and bend 6, i = 25 gives 6 * (1 - 25/50) = 3.
    const double north =
        bendMetres * (1 - std::abs(i - metres / 2.0) / (metres / 2.0));
    // Times start at 1000 and step one second per metre, so no gap or jump can split the line.
    fixes.push_back({double(i), north, 1000 + i});
  }
  return fixes;
}

// The expected sizes bound the track's rules: a bend of 4.5 m is thinned and one of 6 m is kept,
// 60 s of gap and 1000 m of jump do not split but 61 s and 1001 m do, and a lone fix between
// splits makes no piece; in the 10 m by 8 m zigzags every fix is a corner and stays.
TEST(DriveTrackTest, SplitsAndThins) {
  static const struct {
    const char* name;
    std::vector<Fix> fixes;
    const char* sizes;
  } kCases[] = {
      {"a straight drive keeps its ends", bentLine(100, 0), "2"},
      {"a bend within the tolerance is thinned away", bentLine(100, 4.5), "2"},
      {"a bend past the tolerance keeps its corner", bentLine(100, 6), "3"},
      {"a gap of a minute is no gap",
       {{0, 0, 100}, {10, 8, 110}, {20, 0, 170}, {30, 8, 180}},
       "4"},
      {"a gap of more than a minute splits",
       {{0, 0, 100}, {10, 8, 110}, {20, 0, 171}, {30, 8, 180}},
       "2 2"},
      {"time going back splits nothing",
       {{0, 0, 100}, {10, 8, 50}, {20, 0, 60}},
       "3"},
      {"fixes without times split by distance alone",
       {{0, 0, -1}, {10, 8, -1}, {20, 0, -1}},
       "3"},
      {"a jump of a kilometre is no jump",
       {{0, 0, 1}, {1000, 0, 2}, {1000, 10, 3}},
       "3"},
      {"a jump of more than a kilometre splits",
       {{0, 0, 1}, {10, 10, 2}, {1011, 10, 3}, {1011, 20, 4}},
       "2 2"},
      {"a lone fix between splits is no piece",
       {{0, 0, 1}, {0, 10, 2}, {5000, 0, 3}, {0, 0, 500}, {0, 10, 501}},
       "2 2"},
      {"standing still adds no points and moves the time on",
       {{0, 0, 1}, {0, 0, 50}, {0, 0, 100}, {0, 0, 150}, {10, 0, 160}},
       "2"},
      {"no fixes, no piece", {}, "none"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.sizes, drive(c.fixes).sizes()) << c.name;
  }
}

TEST(DriveTrackTest, PointsKeepTheirTimes) {
  // The untimed middle fix is kept between timed ones, and the 20 s between the timed fixes does
  // not split.
  const Pieces out = drive({{0, 0, 100}, {10, 8, -1}, {20, 0, 120}});
  ASSERT_EQ("3", out.sizes());
  EXPECT_EQ(UtcTime{100}, out.pieces[0][0].time);
  EXPECT_FALSE(out.pieces[0][1].time);
  EXPECT_EQ(UtcTime{120}, out.pieces[0][2].time);
}

// A zigzag that keeps every fix, far longer than a window and a piece:
// memory holds a window and a piece, and the pieces join end to start.
TEST(DriveTrackTest, LongDrivesComeInBoundedPiecesThatJoin) {
  std::vector<Fix> fixes;
  // Each fix is a zigzag corner 20 m east of the last and alternately 0 or 20 m north, one second
  // apart, so none is thinned and at least three pieces are needed.
  const int corners = 3 * static_cast<int>(DriveTrack::kPieceMost);
  for (int i = 0; i < corners; ++i) {
    fixes.push_back({i * 20.0, i % 2 == 0 ? 0.0 : 20.0, i});
  }
  const Pieces out = drive(fixes);
  ASSERT_GE(out.pieces.size(), 3u);
  std::size_t points = 0;
  for (std::size_t i = 0; i < out.pieces.size(); ++i) {
    EXPECT_LE(out.pieces[i].size(), DriveTrack::kPieceMost);
    if (i > 0) {
      EXPECT_EQ(out.pieces[i - 1].back(), out.pieces[i].front()) << i;
    }
    // Joined pieces share their joining point, so each piece after the first counts one point
    // less: pieces of 5 and 4 points give 5 + 3 = 8 corners.
    points += out.pieces[i].size() - (i > 0 ? 1 : 0);
  }
  // The corners, each once.
  EXPECT_EQ(static_cast<std::size_t>(corners), points);
}

// A drive east through a private zone around (500, 0) of 100 m: no point
// inside, the piece ends before and starts again after.
TEST(DriveTrackTest, PrivateZonesCutTheTrack) {
  const Position home = at(500, 0);
  const auto inZone = [&home](const Position& p) {
    // Within 100 m of home counts as inside, so in the first case 390 and 610 (110 m away) are
    // outside while 450, 500 and 550 are inside, leaving pieces 0, 300, 390 and 610, 700, 1000.
    return trackMetres(home, p) <= 100;
  };
  static const struct {
    const char* name;
    std::vector<Fix> fixes;
    const char* sizes;
  } kCases[] = {
      {"through the zone",
       {{0, 0, 1},
        {300, 8, 2},
        {390, 0, 3},
        {450, 0, 4},
        {500, 0, 5},
        {550, 0, 6},
        {610, 0, 7},
        {700, 8, 8},
        {1000, 0, 9}},
       "3 3"},
      {"starting at home",
       {{500, 0, 1}, {520, 0, 2}, {700, 0, 3}, {800, 8, 4}, {900, 0, 5}},
       "3"},
      {"ending at home",
       {{0, 0, 1}, {100, 8, 2}, {200, 0, 3}, {450, 0, 4}},
       "3"},
      {"only one fix out between",
       {{500, 0, 1}, {620, 0, 2}, {500, 0, 3}},
       "none"},
  };
  for (const auto& c : kCases) {
    const Pieces out = drive(c.fixes, inZone);
    EXPECT_EQ(c.sizes, out.sizes()) << c.name;
    for (const auto& piece : out.pieces) {
      for (const TrackPoint& point : piece) {
        // No kept point may lie inside the zone, whatever the piece sizes.
        EXPECT_FALSE(inZone(point.position)) << c.name;
      }
    }
  }
}

// In the spike case the ends are (0,0) and (100,1); the point at (130,0) is about 1.3 m off the
// line through them but 30 m past its end, and it is kept, so distance is taken to the segment.
// After that split, (100,0) lies on the segment from (0,0) to (130,0) and is dropped.
TEST(DriveTrackTest, SimplifiedPointsKeepTheFarthestFirst) {
  static const struct {
    const char* name;
    std::vector<Fix> points;
    double tolerance;
    std::vector<bool> kept;
  } kCases[] = {
      {"none", {}, 5, {}},
      {"one", {{0, 0, 0}}, 5, {true}},
      {"two", {{0, 0, 0}, {0, 0, 0}}, 5, {true, true}},
      {"a corner",
       {{0, 0, 0}, {50, 50, 0}, {100, 0, 0}},
       5,
       {true, true, true}},
      {"a wobble",
       {{0, 0, 0}, {50, 4, 0}, {100, 0, 0}},
       5,
       {true, false, true}},
      {"a spike past the end",
       {{0, 0, 0}, {100, 0, 0}, {130, 0, 0}, {100, 1, 0}},
       5,
       {true, false, true, true}},
  };
  for (const auto& c : kCases) {
    std::vector<TrackPoint> points;
    for (const Fix& p : c.points) points.push_back({at(p.east, p.north), {}});
    EXPECT_EQ(c.kept, simplifiedPoints(points, c.tolerance)) << c.name;
  }
}

TEST(DriveTrackTest, TrackMetresAcrossTheAntimeridian) {
  // Two points 0.001 degree apart across ±180 at the equator are about 111.2 m apart, so the
  // distance goes the short way round.
  EXPECT_NEAR(111.2, trackMetres({0, 179.9995}, {0, -179.9995}), 0.5);
  // A 600 by 800 m right triangle has a 1000 m side, within half a metre of the flat layout.
  EXPECT_NEAR(1000, trackMetres(at(0, 0), at(600, 800)), 0.5);
}

class CollectedFixes : public DriveFixSink {
 public:
  void take(const DriveFix& fix) override {
    // -1 stands for a fix without a time.
    seconds.push_back(fix.time ? fix.time->seconds : -1);
    latitudes.push_back(fix.position.latitude);
  }
  std::vector<std::int64_t> seconds;
  std::vector<double> latitudes;
};

TEST(TimeOrderedFixesTest, InTimeOrderOneASecond) {
  // Fixes come out sorted by second with one per second; the later fix at 10 s and the untimed fix
  // are not handed on, and neither counts as dropped.
  TimeOrderedFixes fixes;
  for (auto [seconds, latitude] : {std::pair<std::int64_t, double>{30, 3},
                                   {10, 1},
                                   {20, 2},
                                   {10, 9},
                                   {-1, 8},
                                   {40, 4}}) {
    DriveFix fix{{latitude, 0}, std::nullopt};
    if (seconds >= 0) fix.time = UtcTime{seconds};
    fixes.add(fix);
  }
  CollectedFixes out;
  fixes.handTo(out);
  EXPECT_EQ((std::vector<std::int64_t>{10, 20, 30, 40}), out.seconds);
  // The first given of a second.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), out.latitudes);
  EXPECT_EQ(0, fixes.dropped());
}

// Past the bound, seconds already held come again freely and new ones are
// dropped and counted.
TEST(TimeOrderedFixesTest, BoundedByTheSecondsHeld) {
  TimeOrderedFixes fixes;
  // kMost distinct even seconds fill the bound; after that, the held seconds 0 and 4 are taken
  // again, while the new odd second 1 is dropped and counted, and still only kMost fixes come out.
  const auto most = static_cast<std::int64_t>(TimeOrderedFixes::kMost);
  for (std::int64_t i = 0; i < most; ++i) {
    fixes.add({{1, 1}, UtcTime{2 * i}});
  }
  fixes.add({{1, 1}, UtcTime{0}});
  fixes.add({{1, 1}, UtcTime{1}});
  fixes.add({{1, 1}, UtcTime{4}});
  EXPECT_EQ(1, fixes.dropped());
  CollectedFixes out;
  fixes.handTo(out);
  EXPECT_EQ(TimeOrderedFixes::kMost, out.seconds.size());
}

}  // namespace
}  // namespace quorvel
