#include "record/drive_track.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {
namespace {

constexpr double kMetresPerRadian = 6371008.8;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;

// Metres east and north of `origin`, on the plane tangent there.
struct Plane {
  explicit Plane(const Position& origin)
      : latitude(origin.latitude),
        longitude(origin.longitude),
        cosine(std::cos(origin.latitude * kRadiansPerDegree)) {}
  double x(const Position& p) const {
    double degrees = p.longitude - longitude;
    // The short way round across the antimeridian.
    if (degrees > 180) degrees -= 360;
    if (degrees < -180) degrees += 360;
    return degrees * kRadiansPerDegree * cosine * kMetresPerRadian;
  }
  double y(const Position& p) const {
    return (p.latitude - latitude) * kRadiansPerDegree * kMetresPerRadian;
  }
  double latitude;
  double longitude;
  double cosine;
};

// The square of the metres from (px, py) to the segment from (ax, ay) to
// (bx, by), all in metres on one plane.
double squaredMetresFromSegment(double px, double py, double ax, double ay,
                                double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  px -= ax;
  py -= ay;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? (px * dx + py * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy;
  return ex * ex + ey * ey;
}

}  // namespace

double trackMetres(const Position& a, const Position& b) {
  const Plane plane(Position{(a.latitude + b.latitude) / 2, a.longitude});
  return std::hypot(plane.x(b) - plane.x(a), plane.y(b) - plane.y(a));
}

std::vector<bool> simplifiedPoints(std::span<const TrackPoint> points,
                                   double toleranceMetres) {
  std::vector<bool> kept(points.size(), false);
  if (points.empty()) return kept;
  kept.front() = true;
  kept.back() = true;
  if (points.size() < 3) return kept;
  // Each point on the plane once, and squares compared: no root taken.
  const Plane plane(points.front().position);
  std::vector<double> xs(points.size()), ys(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    xs[i] = plane.x(points[i].position);
    ys[i] = plane.y(points[i].position);
  }
  const double tolerance = toleranceMetres * toleranceMetres;
  // The stretches still to look at, without recursion.
  std::vector<std::pair<std::size_t, std::size_t>> stretches = {
      {0, points.size() - 1}};
  while (!stretches.empty()) {
    const auto [first, last] = stretches.back();
    stretches.pop_back();
    double farthest = -1;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double metres = squaredMetresFromSegment(
          xs[i], ys[i], xs[first], ys[first], xs[last], ys[last]);
      if (metres > farthest) {
        farthest = metres;
        at = i;
      }
    }
    if (farthest > tolerance) {
      kept[at] = true;
      if (at - first > 1) stretches.push_back({first, at});
      if (last - at > 1) stretches.push_back({at, last});
    }
  }
  return kept;
}

void DriveTrack::take(const DriveFix& fix) {
  if (!std::isfinite(fix.position.latitude) ||
      !std::isfinite(fix.position.longitude)) {
    return;
  }
  if (inZone_ && inZone_(fix.position)) {
    endPiece();
    return;
  }
  const TrackPoint& point = fix;
  if (last_) {
    const bool gap = point.time && last_->time &&
                     point.time->seconds - last_->time->seconds > kGapSeconds;
    if (gap || jumps(last_->position, point.position)) {
      endPiece();
    } else if (point.position.latitude == last_->position.latitude &&
               point.position.longitude == last_->position.longitude) {
      // Standing still: the place is held already, only the time moves on.
      if (point.time) last_->time = point.time;
      return;
    }
  }
  last_ = point;
  window_.push_back(point);
  if (window_.size() >= kWindow) thinWindow(false);
}

void DriveTrack::finish() { endPiece(); }

bool DriveTrack::jumps(const Position& from, const Position& to) {
  // The cosine of the latitude changes little over a drive: it is taken
  // again only when the latitude moved on by a tenth of a degree.
  if (!(std::fabs(from.latitude - cosineLatitude_) <= 0.1)) {
    cosineLatitude_ = from.latitude;
    cosine_ = std::cos(from.latitude * kRadiansPerDegree);
  }
  double east = to.longitude - from.longitude;
  if (east > 180) east -= 360;
  if (east < -180) east += 360;
  const double x = east * cosine_ * kRadiansPerDegree * kMetresPerRadian;
  const double y =
      (to.latitude - from.latitude) * kRadiansPerDegree * kMetresPerRadian;
  return x * x + y * y > kJumpMetres * kJumpMetres;
}

void DriveTrack::thinWindow(bool last) {
  const std::vector<bool> kept = simplifiedPoints(window_, kToleranceMetres);
  // Without the last: it starts the next window, unless the piece ends.
  const std::size_t end = last ? window_.size() : window_.size() - 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (kept[i]) keep(window_[i]);
  }
  if (last) {
    window_.clear();
  } else {
    window_.erase(window_.begin(), window_.end() - 1);
  }
}

void DriveTrack::keep(const TrackPoint& point) {
  piece_.push_back(point);
  if (piece_.size() < kPieceMost) return;
  out_(piece_);
  piece_.erase(piece_.begin(), piece_.end() - 1);
}

void DriveTrack::endPiece() {
  if (!window_.empty()) thinWindow(true);
  if (piece_.size() >= 2) out_(piece_);
  piece_.clear();
  last_.reset();
}

void TimeOrderedFixes::add(const DriveFix& fix) {
  if (!fix.time) return;
  const std::int64_t seconds = fix.time->seconds;
  if (kept_.size() >= kMost) compact();
  if (kept_.size() >= kMost / 2 && sorted_ == kept_.size()) {
    // Full: only a second already held may come again.
    const auto at = std::lower_bound(
        kept_.begin(), kept_.end(), seconds,
        [](const Kept& k, std::int64_t s) { return k.seconds < s; });
    if (at == kept_.end() || at->seconds != seconds) ++dropped_;
    return;
  }
  kept_.push_back({seconds, fix.position});
}

void TimeOrderedFixes::compact() {
  // Stable, so the first fix given of a second is the one kept.
  std::stable_sort(
      kept_.begin(), kept_.end(),
      [](const Kept& a, const Kept& b) { return a.seconds < b.seconds; });
  kept_.erase(std::unique(kept_.begin(), kept_.end(),
                          [](const Kept& a, const Kept& b) {
                            return a.seconds == b.seconds;
                          }),
              kept_.end());
  sorted_ = kept_.size();
}

void TimeOrderedFixes::handTo(DriveFixSink& sink) {
  compact();
  for (const Kept& kept : kept_) {
    sink.take(DriveFix{kept.position, UtcTime{kept.seconds}});
  }
  std::vector<Kept>().swap(kept_);
  sorted_ = 0;
}

}  // namespace quorvel
