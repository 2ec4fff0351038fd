// The report files a run writes beside its pages when the run options ask
// for them (the overview page, the CSV table, the GeoJSON map), fed from
// the page pass record by record.
// Every file they create goes through the run's output guard, so a report
// never replaces an input, a page or a map, and a later page never
// replaces a report.  Any failure here is the run's Error 8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "csv/network_csv.h"
#include "input/summary_reader.h"
#include "maps/geojson_writer.h"
#include "platform/file_system.h"
#include "platform/status.h"
#include "run/conversion_run.h"
#include "run/output_guard.h"

namespace quorvel {

class OverviewWriter;

// What the reports tell of the run besides its records.
struct ReportHeading {
  std::string outputBase;           // the pages' base name, folder included
  std::string outputExtension;      // the pages' extension, without the dot
  std::string title;                // the pages' title, markup and all
  std::vector<std::string> inputs;  // the survey files read, as named
};

class ReportExports {
 public:
  // `guard` must outlive the reports.
  explicit ReportExports(OutputGuard& guard);
  // A report that did not finish keeps what was written; its temporary
  // files go.
  ~ReportExports();

  // Creates the reports `options` asks for (an empty name: the default
  // beside page 1).  Without a report this and the calls after it do
  // nothing.
  Status begin(const RunOptions& options, const ReportHeading& heading);

  // One record of the page pass, with the maker the table gives (empty
  // for none), its survey date, and the page its row went to: that page's
  // number and whether its file was created.
  Status add(const AccessPointRecord& record, std::string_view maker,
             std::string_view currentDate, std::int64_t pageNumber,
             bool pageCreated);

  // Ends and closes every report.
  Status finish();

  // The GeoJSON map, for its count of points left off; null without one.
  const MapWriter* geojson() const { return geojson_.get(); }

 private:
  OutputGuard& guard_;
  std::unique_ptr<OutputFiles> overviewFiles_;
  std::unique_ptr<OverviewWriter> overview_;
  std::unique_ptr<OutputFiles> csvFiles_;
  std::unique_ptr<NetworkCsvWriter> csv_;
  std::unique_ptr<OutputFiles> geojsonFiles_;
  std::unique_ptr<GeoJsonWriter> geojson_;
};

}  // namespace quorvel
