#include "run/track_store.h"

#include <algorithm>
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
      // In windows, as the pieces were thinned first: the cost stays
      // linear in the points whatever their shape.
      const std::span<const TrackPoint> points = piece.points;
      std::vector<bool> kept(points.size(), false);
      kept.back() = true;
      for (std::size_t first = 0; first + 1 < points.size();) {
        const std::size_t size =
            std::min(DriveTrack::kWindow, points.size() - first);
        const std::vector<bool> window =
            simplifiedPoints(points.subspan(first, size), tolerance_);
        for (std::size_t i = 0; i < size; ++i) {
          if (window[i]) kept[first + i] = true;
        }
        first += size - 1;
      }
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
