// The drive's track: every GPS fix an input holds, in drive order, cut
// into pieces where the fixes stop for a while, jump far, or come near a
// private place, and each piece thinned by Douglas-Peucker so a day's
// drive stays small.  The readers hand their fixes to a DriveFixSink; a
// DriveTrack turns them into pieces in bounded memory and hands each on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "record/access_point_record.h"

namespace quorvel {

// One fix of the drive: where the car was, and when where the input says.
struct DriveFix {
  Position position;
  std::optional<UtcTime> time;
  friend bool operator==(const DriveFix& a, const DriveFix& b) {
    return a.position.latitude == b.position.latitude &&
           a.position.longitude == b.position.longitude && a.time == b.time;
  }
};

// The position of a fix of signed degrees: none for a value that is not
// finite, beyond 90 or 180 degrees, or both 0 (no fix).  Cheaper than the
// maps' usablePosition, which rounds as a page writes it: a fix is never
// printed as text beside a record.
inline std::optional<Position> fixPosition(double latitude, double longitude) {
  if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 &&
        longitude <= 180) ||
      (latitude == 0 && longitude == 0)) {
    return std::nullopt;
  }
  return Position{latitude, longitude};
}

// Where a record source hands the fixes of its input, in drive order,
// once, during its counting pass.
class DriveFixSink {
 public:
  virtual ~DriveFixSink() = default;
  virtual void take(const DriveFix& fix) = 0;
};

// A point of a track piece, as the outputs draw it: a fix kept.
using TrackPoint = DriveFix;

// The metres between two points, on a plane tangent at their middle:
// within a fraction of a per cent of the great circle over the few
// kilometres a track compares.
double trackMetres(const Position& a, const Position& b);

// Douglas-Peucker: which of `points` a line within `toleranceMetres` of
// every one of them keeps (the first and the last always), as flags.
std::vector<bool> simplifiedPoints(std::span<const TrackPoint> points,
                                   double toleranceMetres);

// The fixes of one input become pieces: a piece ends where two fixes are
// more than kGapSeconds apart in time or kJumpMetres apart in space, and
// where a fix lies in a private zone (that fix and those after it inside
// the zone are no part of any piece).  Fixes are thinned kWindow at a time
// (the last kept point of a window starts the next), and a piece is handed
// on once it holds kPieceMost points, the next one starting at its last
// point; a piece of a single point is none.  Memory stays kWindow +
// kPieceMost points whatever the drive.
class DriveTrack : public DriveFixSink {
 public:
  static constexpr std::int64_t kGapSeconds = 60;
  static constexpr double kJumpMetres = 1000;
  static constexpr double kToleranceMetres = 5;
  static constexpr std::size_t kWindow = 128;
  static constexpr std::size_t kPieceMost = 4096;

  using PieceOut = std::function<void(std::span<const TrackPoint> piece)>;
  // Whether a position lies in a private zone.
  using Zone = std::function<bool(const Position& position)>;

  explicit DriveTrack(PieceOut out, Zone inZone = {})
      : out_(std::move(out)), inZone_(std::move(inZone)) {}

  void take(const DriveFix& fix) override;
  // Ends the piece at hand; the next fix starts a new one.
  void finish();

 private:
  // Whether `to` is more than kJumpMetres from `from`.
  bool jumps(const Position& from, const Position& to);
  void endPiece();
  void thinWindow(bool last);
  void keep(const TrackPoint& point);

  PieceOut out_;
  Zone inZone_;
  std::vector<TrackPoint> window_;
  std::vector<TrackPoint> piece_;
  // The last fix taken into the piece at hand, for the gap and the jump.
  std::optional<TrackPoint> last_;
  double cosineLatitude_ = 1000;  // none yet
  double cosine_ = 1;
};

// Fixes that an input holds out of drive order (a log keeps them by
// access point), put in time order: at most one a second (the first
// given), those without a time left out.  Memory is bounded by kMost
// fixes; past that, later fixes of seconds not yet held are dropped and
// counted in dropped().
class TimeOrderedFixes {
 public:
  static constexpr std::size_t kMost = std::size_t{1} << 20;

  void add(const DriveFix& fix);
  // Hands them on in time order and lets them go.
  void handTo(DriveFixSink& sink);
  std::int64_t dropped() const { return dropped_; }

 private:
  void compact();

  struct Kept {
    std::int64_t seconds;
    Position position;
  };
  std::vector<Kept> kept_;
  std::size_t sorted_ = 0;  // kept_[0, sorted_) is in order, one a second
  std::int64_t dropped_ = 0;
};

}  // namespace quorvel
