// The drive's track of a run, kept from the counting pass, where the
// inputs hand their fixes, to the end, where every output that draws it is
// handed its pieces.  The pieces are thinned already (DriveTrack); should
// they pass kMostPoints in all, each is thinned again at twice the
// tolerance until they fill at most three quarters of that, so memory
// stays bounded whatever the drive and a long one is drawn coarser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "output/output_sink.h"
#include "record/drive_track.h"

namespace quorvel {

class TrackStore {
 public:
  static constexpr std::size_t kMostPoints = std::size_t{1} << 19;

  // A most other than kMostPoints, for tests.
  explicit TrackStore(std::size_t most = kMostPoints) : most_(most) {}

  void add(std::int32_t input, std::span<const TrackPoint> points);

  // In the order added.
  const std::vector<TrackPiece>& pieces() const { return pieces_; }
  std::size_t pointCount() const { return points_; }
  // The tolerance the pieces are thinned to, in metres.
  double toleranceMetres() const { return tolerance_; }

 private:
  void thin();

  std::size_t most_;
  std::vector<TrackPiece> pieces_;
  std::size_t points_ = 0;
  double tolerance_ = DriveTrack::kToleranceMetres;
};

}  // namespace quorvel
