// Simulated drives, to choose how an access point's position is estimated
// from the sightings of a survey.  A car drives a street grid at city
// speed (and waits at some crossings), once a second hearing each access
// point whose signal beats the hearing threshold; the signal follows a
// log-distance path loss, a log-normal shadowing correlated over tens of
// metres and fast fading, and the car's position is known only as a GPS
// fix with an error of a few metres that drifts slowly.  Every rule is
// given the same sightings (at most one a second a network, as the readers
// keep them) and its error is the distance from the true access point.
//
//   drive_sim [DRIVES [SEED]]     default: 20 drives, seed 1
//
// Prints one line a rule: the median, the 90th percentile and the mean of
// the error in metres over every access point heard at least once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kBlockMetres = 100;     // street to street
constexpr int kBlocks = 12;              // the grid is 12 by 12 blocks
constexpr double kReferenceDbm = -40;    // at 1 m
constexpr double kPathLossExponent = 3;  // log-distance
constexpr double kShadowingDb = 6;       // log-normal, standard deviation
constexpr double kShadowingMetres = 30;  // correlation distance
constexpr double kFadingDb = 3;          // each second on its own
constexpr double kGpsMetres = 4;         // each axis, slowly drifting
constexpr double kThresholdDbm = -90;    // the least signal heard
constexpr int kAccessPoints = 500;       // a drive
constexpr int kSecondsPerDrive = 45 * 60;

struct Point {
  double x = 0;
  double y = 0;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A field of shadowing for one access point: Gaussian values on a lattice
// of nodes kShadowingMetres apart, made from a hash of the node (so no
// memory grows with the area), bilinearly interpolated and scaled back to
// the standard deviation the interpolation loses in the middle of a cell.
class Shadowing {
 public:
  explicit Shadowing(std::uint64_t seed) : seed_(seed) {}

  double at(Point p) const {
    const double gx = p.x / kShadowingMetres;
    const double gy = p.y / kShadowingMetres;
    const double fx = std::floor(gx);
    const double fy = std::floor(gy);
    const double tx = gx - fx;
    const double ty = gy - fy;
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const double v =
        (1 - tx) * (1 - ty) * node(ix, iy) + tx * (1 - ty) * node(ix + 1, iy) +
        (1 - tx) * ty * node(ix, iy + 1) + tx * ty * node(ix + 1, iy + 1);
    // The weights' squares sum to between 1/4 and 1; this keeps the
    // deviation at the nodes' on average over a cell (4/9 is that mean).
    return v * kShadowingDb / std::sqrt(4.0 / 9.0);
  }

 private:
  double node(std::int64_t x, std::int64_t y) const {
    std::uint64_t h = seed_ ^
                      (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
                      (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full);
    auto next = [&h] {
      h ^= h >> 33;
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 33;
      h *= 0xC4CEB9FE1A85EC53ull;
      h ^= h >> 33;
      return (static_cast<double>(h >> 11) + 0.5) / 9007199254740992.0;
    };
    const double u1 = next();
    const double u2 = next();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
  }

  std::uint64_t seed_;
};

struct Heard {
  Point fix;
  double dBm;
};

struct AccessPoint {
  Point at;
  Shadowing shadowing;
  std::vector<Heard> heard;
};

// The rules compared.  Each gives an estimate from every sighting of one
// network (at least one).
using Rule = std::function<Point(std::vector<Heard>&)>;

Point weightedMean(const std::vector<Heard>& heard,
                   const std::function<double(double)>& weight) {
  double sx = 0, sy = 0, sw = 0;
  for (const Heard& h : heard) {
    const double w = weight(h.dBm);
    sx += w * h.fix.x;
    sy += w * h.fix.y;
    sw += w;
  }
  return {sx / sw, sy / sw};
}

Point strongestMean(std::vector<Heard>& heard, std::size_t k) {
  std::sort(heard.begin(), heard.end(),
            [](const Heard& a, const Heard& b) { return a.dBm > b.dBm; });
  const std::size_t n = std::min(k, heard.size());
  std::vector<Heard> best(heard.begin(), heard.begin() + static_cast<long>(n));
  return weightedMean(best, [](double) { return 1.0; });
}

struct NamedRule {
  std::string name;
  Rule rule;
  std::vector<double> errors;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(
      p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// One drive: access points placed beside the streets, the car's route,
// and every rule's error on each access point heard.
void drive(std::mt19937_64& random, std::vector<NamedRule>& rules) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::normal_distribution<double> gauss(0, 1);
  const double side = kBlocks * kBlockMetres;

  std::vector<AccessPoint> points;
  for (int i = 0; i < kAccessPoints; ++i) {
    // Beside a street of the grid, running either way, a few metres to
    // 40 m off it, to either side.
    const double along = unit(random) * side;
    const double street =
        std::floor(unit(random) * (kBlocks + 1)) * kBlockMetres;
    const double off = (3 + unit(random) * 37) * (unit(random) < 0.5 ? -1 : 1);
    Point at = unit(random) < 0.5 ? Point{along, street + off}
                                  : Point{street + off, along};
    points.push_back({at, Shadowing(random()), {}});
  }

  // The car: from a crossing to a neighbouring one, turning at random, at
  // 8 to 14 m/s, waiting 0 to 40 s at one crossing in five.
  Point car{std::floor(unit(random) * kBlocks) * kBlockMetres,
            std::floor(unit(random) * kBlocks) * kBlockMetres};
  Point target = car;
  double speed = 10;
  int waiting = 0;
  Point gpsError{gauss(random) * kGpsMetres, gauss(random) * kGpsMetres};
  const double keep =
      0.95;  // the GPS error's drift from one second to the next
  const double fresh = std::sqrt(1 - keep * keep) * kGpsMetres;
  for (int second = 0; second < kSecondsPerDrive; ++second) {
    if (waiting > 0) {
      --waiting;
    } else {
      double step = speed;
      while (step > 0) {
        const double left = distance(car, target);
        if (left <= step) {
          car = target;
          step -= left;
          if (step < speed && unit(random) < 0.2) {
            waiting = static_cast<int>(unit(random) * 40);
            step = 0;
          }
          for (;;) {
            const int dir = static_cast<int>(unit(random) * 4);
            Point next = car;
            (dir == 0   ? next.x
             : dir == 1 ? next.y
             : dir == 2 ? next.x
                        : next.y) += dir < 2 ? kBlockMetres : -kBlockMetres;
            if (next.x >= 0 && next.x <= side && next.y >= 0 &&
                next.y <= side) {
              target = next;
              break;
            }
          }
          speed = 8 + unit(random) * 6;
        } else {
          car.x += (target.x - car.x) / left * step;
          car.y += (target.y - car.y) / left * step;
          step = 0;
        }
      }
    }
    gpsError.x = keep * gpsError.x + fresh * gauss(random);
    gpsError.y = keep * gpsError.y + fresh * gauss(random);
    const Point fix{car.x + gpsError.x, car.y + gpsError.y};
    for (AccessPoint& ap : points) {
      const double d = std::max(1.0, distance(car, ap.at));
      if (d > 600) continue;
      const double dBm = kReferenceDbm -
                         10 * kPathLossExponent * std::log10(d) +
                         ap.shadowing.at(car) + kFadingDb * gauss(random);
      if (dBm >= kThresholdDbm) ap.heard.push_back({fix, std::round(dBm)});
    }
  }

  for (AccessPoint& ap : points) {
    if (ap.heard.empty()) continue;
    for (NamedRule& rule : rules) {
      std::vector<Heard> heard = ap.heard;
      rule.errors.push_back(distance(rule.rule(heard), ap.at));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int drives = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  auto fraction = [](double part) {
    return [part](std::vector<Heard>& heard) {
      const auto k = static_cast<std::size_t>(
          std::ceil(part * static_cast<double>(heard.size())));
      return strongestMean(heard, std::max<std::size_t>(1, k));
    };
  };
  auto strongestK = [](std::size_t k) {
    return [k](std::vector<Heard>& heard) { return strongestMean(heard, k); };
  };
  std::vector<NamedRule> rules = {
      {"strongest sighting", strongestK(1), {}},
      {"plain mean",
       [](std::vector<Heard>& h) {
         return weightedMean(h, [](double) { return 1.0; });
       },
       {}},
      {"(RSSI+200)^2 weights",
       [](std::vector<Heard>& h) {
         return weightedMean(
             h, [](double dBm) { return (dBm + 200) * (dBm + 200); });
       },
       {}},
      {"10^(RSSI/10) weights",
       [](std::vector<Heard>& h) {
         return weightedMean(h,
                             [](double dBm) { return std::pow(10, dBm / 10); });
       },
       {}},
      {"10^(RSSI/20) weights",
       [](std::vector<Heard>& h) {
         return weightedMean(h,
                             [](double dBm) { return std::pow(10, dBm / 20); });
       },
       {}},
      {"mean of strongest 3", strongestK(3), {}},
      {"mean of strongest 5", strongestK(5), {}},
      {"mean of strongest 10", strongestK(10), {}},
      {"mean of strongest 25%", fraction(0.25), {}},
      {"mean of strongest 50%", fraction(0.5), {}},
  };
  std::mt19937_64 random(seed);
  for (int i = 0; i < drives; ++i) drive(random, rules);
  std::printf("%d simulated drives, %zu access points heard\n", drives,
              rules.front().errors.size());
  std::printf("%-24s %10s %10s %10s\n", "rule", "median m", "90th pct m",
              "mean m");
  for (const NamedRule& rule : rules) {
    double sum = 0;
    for (double e : rule.errors) sum += e;
    std::printf("%-24s %10.1f %10.1f %10.1f\n", rule.name.c_str(),
                percentile(rule.errors, 0.5), percentile(rule.errors, 0.9),
                sum / static_cast<double>(rule.errors.size()));
  }
  return 0;
}
