#include "run/track_store.h"

#include <utility>

namespace quorvel {

void TrackStore::add(std::int32_t input, std::span<const TrackPoint> points) {
  if (points.size() < 2) return;
  pieces_.push_back({input, {points.begin(), points.end()}});
  points_ += points.size();
  if (points_ > most_) thin();
}

void TrackStore::thin() {
  while (points_ > most_ / 4 * 3) {
    tolerance_ *= 2;
    points_ = 0;
    for (TrackPiece& piece : pieces_) {
      const std::vector<bool> kept = simplifiedPoints(piece.points, tolerance_);
      std::size_t to = 0;
      for (std::size_t i = 0; i < piece.points.size(); ++i) {
        if (kept[i]) piece.points[to++] = piece.points[i];
      }
      piece.points.resize(to);
      piece.points.shrink_to_fit();
      points_ += to;
    }
    // Two points a piece remain whatever the tolerance: past that, every
    // other piece goes.
    if (points_ > most_ / 4 * 3 && tolerance_ > 1e7) {
      std::size_t to = 0;
      points_ = 0;
      for (std::size_t i = 0; i < pieces_.size(); i += 2) {
        points_ += pieces_[i].points.size();
        if (to != i) pieces_[to] = std::move(pieces_[i]);
        ++to;
      }
      pieces_.resize(to);
    }
  }
}

}  // namespace quorvel
