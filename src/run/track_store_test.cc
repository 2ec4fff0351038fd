/*
 * Checks that TrackStore keeps its point count within its bound after every add, drops one-point
 * pieces, and keeps each piece's ends and input when it thins.
 */
#include "run/track_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// A zigzag of `points` points 0.0001 degrees (about 10 m) high, 0.0002
// apart.
std::vector<TrackPoint> zigzag(int points, double high = 0.0001) {
  std::vector<TrackPoint> zig;
  for (int i = 0; i < points; ++i) {
    // Latitude alternates between 40 and 40 plus `high`, longitude steps 0.0002 a point, and the
    // time is the point's index.
    zig.push_back({{40 + (i % 2) * high, -75 + i * 0.0002}, UtcTime{i}});
  }
  return zig;
}

TEST(TrackStoreTest, KeepsPiecesWithinItsBound) {
  // With a bound of 8 the fifth two-point piece makes 10 points; no tolerance shortens a two-point
  // piece, so once the tolerance passes 1e7 the store keeps pieces 0, 2 and 4 (6 points, within
  // 8/4*3), and the sixth piece brings it to 4 pieces and 8 points.
  static const struct {
    const char* name;
    std::vector<int> pieces;  // the points of each zigzag added
    std::size_t most;
    std::size_t pieceCount;
    bool thinned;
  } kCases[] = {
      {"within the bound, as given", {10, 20}, 100, 2, false},
      {"a lone point is no piece", {1, 5}, 100, 1, false},
      {"past the bound, thinned", {60, 60}, 100, 2, true},
      {"many short pieces past any tolerance, fewer",
       {2, 2, 2, 2, 2, 2},
       8,
       4,
       true},
  };
  for (const auto& c : kCases) {
    TrackStore store(c.most);
    std::size_t given = 0;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const std::vector<TrackPoint> piece = zigzag(c.pieces[i]);
      store.add(static_cast<std::int32_t>(i), piece);
      given += piece.size();
      // The bound must hold after each add, not only at the end.
      EXPECT_LE(store.pointCount(), c.most) << c.name;
    }
    EXPECT_EQ(c.pieceCount, store.pieces().size()) << c.name;
    // A tolerance above 5 metres is taken as proof that thin ran.
    EXPECT_EQ(c.thinned, store.toleranceMetres() > 5) << c.name;
    std::size_t points = 0;
    for (const TrackPiece& piece : store.pieces()) {
      points += piece.points.size();
      EXPECT_GE(piece.points.size(), 2u) << c.name;
    }
    EXPECT_EQ(points, store.pointCount()) << c.name;
    // Only runs that were neither thinned nor lost a piece keep every point given.
    if (!c.thinned && c.pieceCount == c.pieces.size()) {
      EXPECT_EQ(given, points) << c.name;
    }
  }
}

// Thinning keeps each piece's ends and its input.
TEST(TrackStoreTest, ThinningKeepsEndsAndInputs) {
  TrackStore store(50);
  const std::vector<TrackPoint> first = zigzag(40);
  // A shallower zigzag, 0.00003 degrees high.
  const std::vector<TrackPoint> second = zigzag(40, 0.00003);
  store.add(3, first);
  store.add(5, second);
  ASSERT_EQ(2u, store.pieces().size());
  EXPECT_EQ(3, store.pieces()[0].input);
  EXPECT_EQ(5, store.pieces()[1].input);
  EXPECT_EQ(first.front(), store.pieces()[0].points.front());
  EXPECT_EQ(first.back(), store.pieces()[0].points.back());
  EXPECT_EQ(second.back(), store.pieces()[1].points.back());
  // 80 points pass 50, so thinning goes on until at most 50/4*3, that is 36, remain.
  EXPECT_LE(store.pointCount(), 50u / 4 * 3);
}

}  // namespace
}  // namespace quorvel
