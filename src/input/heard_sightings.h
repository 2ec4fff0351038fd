// The sightings of one network that a database reader keeps for the page
// pass, in little room (24 bytes each), at most one a second: the
// strongest, as rows of one second come in; handed on in time order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "record/access_point_record.h"

namespace quorvel {

class HeardSightings {
 public:
  void add(std::optional<std::int64_t> seconds, std::optional<std::int32_t> dBm,
           std::optional<Position> position,
           std::optional<float> accuracy = {}) {
    Kept kept;
    kept.seconds = seconds.value_or(0);
    kept.dBm =
        static_cast<std::int16_t>(std::clamp(dBm.value_or(0), -32000, 32000));
    kept.hasTime = seconds.has_value();
    kept.hasSignal = dBm.has_value();
    if (position) {
      kept.latitude = static_cast<float>(position->latitude);
      kept.longitude = static_cast<float>(position->longitude);
      kept.hasPosition = true;
    }
    kept.accuracy = accuracy.value_or(-1);
    if (!kept_.empty() && kept.hasTime && kept_.back().hasTime &&
        kept_.back().seconds == kept.seconds) {
      if (stronger(kept, kept_.back())) kept_.back() = kept;
      return;
    }
    kept_.push_back(kept);
  }

  // Hands each on to `sink` in time order (those without a time last),
  // one a second, and lets them go.
  void handTo(SightingSink& sink) {
    std::vector<Kept> kept;
    kept.swap(kept_);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) {
                       return a.hasTime && b.hasTime ? a.seconds < b.seconds
                                                     : a.hasTime && !b.hasTime;
                     });
    for (std::size_t i = 0; i < kept.size();) {
      std::size_t best = i;
      std::size_t end = i + 1;
      while (end < kept.size() && kept[i].hasTime && kept[end].hasTime &&
             kept[end].seconds == kept[i].seconds) {
        if (stronger(kept[end], kept[best])) best = end;
        ++end;
      }
      const Kept& k = kept[best];
      Sighting sighting;
      if (k.hasTime) sighting.time = UtcTime{k.seconds};
      if (k.hasSignal) sighting.dBm = k.dBm;
      if (k.hasPosition) {
        sighting.position = Position{k.latitude, k.longitude};
        if (k.accuracy >= 0) sighting.accuracy = k.accuracy;
      }
      sink.take(sighting);
      i = end;
    }
  }

 private:
  // Degrees as floats: about 1 m at the equator, finer than a fix.
  struct Kept {
    std::int64_t seconds = 0;
    float latitude = 0;
    float longitude = 0;
    float accuracy = -1;
    std::int16_t dBm = 0;
    bool hasTime = false;
    bool hasSignal = false;
    bool hasPosition = false;
  };
  static bool stronger(const Kept& a, const Kept& b) {
    return a.hasSignal && (!b.hasSignal || a.dBm > b.dBm);
  }

  std::vector<Kept> kept_;
};

}  // namespace quorvel
