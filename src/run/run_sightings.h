// The sightings of the record a source gives, as the run takes them: set
// on every source, it keeps what they come to (SightingStats) for the
// record at hand, marks a sighting within a place of the exclusions, and
// hands each sighting on to a second sink where one is given (an output
// that lists every sighting of a network).
#pragma once

#include "record/access_point_record.h"
#include "record/sighting_stats.h"
#include "run/exclusions.h"

namespace quorvel {

class RunSightings : public SightingSink {
 public:
  // `exclusions` (null for none) mark a sighting with a fix within one of
  // their places.
  explicit RunSightings(const Exclusions* exclusions)
      : places_(exclusions != nullptr && exclusions->hasPlaces() ? exclusions
                                                                 : nullptr) {}

  void take(const Sighting& sighting) override {
    stats_.add(sighting, marks(sighting));
    if (forward_ != nullptr) forward_->take(sighting);
  }
  void takeGrouped(const SightingStats& stats) override {
    stats_.merge(stats);
    if (forward_ != nullptr) forward_->takeGrouped(stats);
  }
  bool marks(const Sighting& sighting) const override {
    return places_ != nullptr && sighting.position &&
           places_->nearAnyPlace(*sighting.position);
  }

  // What the sightings taken since clear() come to: before a source's
  // next(), clear(); after it, those of the record it gave.
  const SightingStats& stats() const { return stats_; }
  void clear() { stats_.clear(); }

  // Every sighting is handed on to `sink` too; null for none.
  void forwardTo(SightingSink* sink) { forward_ = sink; }

 private:
  const Exclusions* places_;
  SightingSink* forward_ = nullptr;
  SightingStats stats_;
};

}  // namespace quorvel
