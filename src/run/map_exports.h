// The maps a run writes beside its pages when the run options ask for
// them: a KML and a GPX file fed from the page pass, record by record.
// Every file they create goes through the run's output guard, so a map
// never replaces an input or a page, and a later page never replaces a
// map.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/summary_reader.h"
#include "maps/gpx_writer.h"
#include "maps/kml_writer.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "run/conversion_run.h"
#include "run/output_guard.h"

namespace quorvel {

class MapExports {
 public:
  // `guard` must outlive the maps.
  explicit MapExports(OutputGuard& guard);
  // A map that did not finish keeps what was written.
  ~MapExports();

  // Creates the maps `options` asks for (an empty name: `outputBase`
  // + ".kml" or ".gpx", so beside the first page) and writes their
  // openings; `title` is the pages' title.  Without a map this and the
  // calls after it do nothing.
  Status begin(const RunOptions& options, const std::string& outputBase,
               std::string_view title);

  // One record of the page pass, with the maker the table gives (empty for
  // none) and its date.
  Status add(const AccessPointRecord& record, std::string_view maker,
             std::string_view currentDate);

  // Ends and closes both maps.
  Status finish();

  // The console line for the points left off the maps ("12 access points
  // without a position left off the maps"), or nothing when no map was
  // asked for or none was left off.  `other` is a map written elsewhere
  // (the GeoJSON), counted when neither KML nor GPX was asked for: every
  // map leaves off the same points.
  std::optional<std::string> leftOffLine(
      const MapWriter* other = nullptr) const;

 private:
  OutputGuard& guard_;
  std::unique_ptr<OutputFiles> kmlFiles_;
  std::unique_ptr<OutputFiles> gpxFiles_;
  std::unique_ptr<KmlWriter> kml_;
  std::unique_ptr<GpxWriter> gpx_;
};

}  // namespace quorvel
