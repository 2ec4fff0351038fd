/*
 * Owns the optional KML and GPX writers and passes each call on to them in a fixed order, KML
 * first and then GPX; the first failure is returned, and the calls after it in that round are
 * skipped. begin must come first, because it creates the writers, each over its own guarded file
 * set from the output guard. add and finish reach only the writers that begin made.
 */
#include "run/map_exports.h"

#include <utility>

#include "version.h"

namespace quorvel {

MapExports::MapExports(OutputGuard& guard) : guard_(guard) {}

MapExports::~MapExports() = default;

Status MapExports::begin(const RunOptions& options,
                         const std::string& outputBase,
                         std::string_view title) {
  // Called only for an option that is set; an empty value means the default name beside the pages,
  // so a base of "survey" gives "survey.kml".
  auto pathOf = [&](const std::optional<std::string>& option,
                    const char* extension) {
    return option->empty() ? outputBase + extension : *option;
  };
  if (options.kmlPath) {
    const std::string path = pathOf(options.kmlPath, ".kml");
    // Held in a member for as long as MapExports lives, not just for this call.
    kmlFiles_ = guard_.filesFor("the KML map");
    kml_ = std::make_unique<KmlWriter>(*kmlFiles_, path);
    if (Status status = kml_->begin(title); !status.isOk()) return status;
  }
  if (options.gpxPath) {
    const std::string path = pathOf(options.gpxPath, ".gpx");
    gpxFiles_ = guard_.filesFor("the GPX map");
    gpx_ = std::make_unique<GpxWriter>(*gpxFiles_, path, std::string(kVersion));
    if (Status status = gpx_->begin(title); !status.isOk()) return status;
  }
  return Status::ok();
}

Status MapExports::add(const AccessPointRecord& record, std::string_view maker,
                       std::string_view currentDate) {
  if (kml_) {
    if (Status status = kml_->add(record, maker, currentDate); !status.isOk()) {
      return status;
    }
  }
  if (gpx_) return gpx_->add(record, maker, currentDate);
  return Status::ok();
}

Status MapExports::finish() {
  if (kml_) {
    if (Status status = kml_->finish(); !status.isOk()) return status;
  }
  if (gpx_) return gpx_->finish();
  return Status::ok();
}

std::optional<std::string> MapExports::leftOffLine(
    const MapWriter* other) const {
  // Every map leaves off the same points, so the KML's count is read when there is a KML, else the
  // GPX's, else `other`'s; a count of 1 gives "1 access point without a position left off the
  // maps".
  const MapWriter* map =
      kml_ ? static_cast<const MapWriter*>(kml_.get()) : gpx_.get();
  if (map == nullptr) map = other;
  if (map == nullptr || map->pointsLeftOut() == 0) return std::nullopt;
  const std::int64_t count = map->pointsLeftOut();
  return std::to_string(count) +
         (count == 1 ? " access point" : " access points") +
         " without a position left off the maps";
}

}  // namespace quorvel
