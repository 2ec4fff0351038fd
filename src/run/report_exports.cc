/*
 * Creates the overview, CSV and GeoJSON reports the options name, each with its own OutputFiles
 * from the guard under the name refusals use, then passes every record and the final finish to
 * them in that order. Each step stops at the first failing report, so the reports after it are not
 * reached.
 */
#include "run/report_exports.h"

#include <utility>

#include "overview/overview_links.h"
#include "overview/overview_writer.h"
#include "version.h"

namespace quorvel {

ReportExports::ReportExports(OutputGuard& guard) : guard_(guard) {}

ReportExports::~ReportExports() = default;

Status ReportExports::begin(const RunOptions& options,
                            const ReportHeading& heading) {
  if (options.overviewPath) {
    // An empty option picks the default from the output base: "pages/out" gives
    // "pages/out-overview.html".
    const std::string path = options.overviewPath->empty()
                                 ? heading.outputBase + "-overview.html"
                                 : *options.overviewPath;
    // The files object is declared before its writer, which takes it by reference, so the writer
    // is destroyed first.
    overviewFiles_ = guard_.filesFor("the overview");
    overview_ = std::make_unique<OverviewWriter>(*overviewFiles_, path);
    OverviewSetup setup;
    setup.title = heading.title;
    setup.inputs = heading.inputs;
    setup.program = "Quorvel " + std::string(kVersion);
    // Without links from pageLinksFor the setup keeps whatever page links it starts with.
    if (std::optional<PageLinks> links =
            pageLinksFor(path, heading.outputBase, heading.outputExtension)) {
      setup.firstPage = std::move(links->firstPage);
      setup.pageBefore = std::move(links->pageBefore);
      setup.pageAfter = std::move(links->pageAfter);
    }
    // On failure the CSV and GeoJSON reports are not created at all.
    if (Status status = overview_->begin(std::move(setup)); !status.isOk()) {
      return status;
    }
  }
  // Default names that no input of the run can have by accident: a
  // survey may well be "drive.csv", never "drive-networks.csv" beside
  // "drive.htm".
  if (options.csvPath) {
    const std::string path = options.csvPath->empty()
                                 ? heading.outputBase + "-networks.csv"
                                 : *options.csvPath;
    csvFiles_ = guard_.filesFor("the CSV table");
    csv_ = std::make_unique<NetworkCsvWriter>(*csvFiles_, path);
    // Only a csvPath option present as an empty string leads to the default "-networks.csv" name.
    if (Status status = csv_->begin(); !status.isOk()) return status;
  }
  if (options.geojsonPath) {
    const std::string path = options.geojsonPath->empty()
                                 ? heading.outputBase + ".geojson"
                                 : *options.geojsonPath;
    geojsonFiles_ = guard_.filesFor("the GeoJSON map");
    geojson_ = std::make_unique<GeoJsonWriter>(*geojsonFiles_, path);
    if (Status status = geojson_->begin(heading.title); !status.isOk()) {
      return status;
    }
  }
  return Status::ok();
}

Status ReportExports::add(const AccessPointRecord& record,
                          std::string_view maker, std::string_view currentDate,
                          std::int64_t pageNumber, bool pageCreated) {
  if (overview_) {
    // A failing report stops the record here; the reports after it never see it.
    if (Status status = overview_->add(
            OverviewRow{record, maker, currentDate, pageNumber, pageCreated});
        !status.isOk()) {
      return status;
    }
  }
  if (csv_) {
    if (Status status = csv_->add(record, maker, currentDate); !status.isOk()) {
      return status;
    }
  }
  // The last report's status is the result, whether or not it failed.
  if (geojson_) return geojson_->add(record, maker, currentDate);
  return Status::ok();
}

Status ReportExports::finish() {
  // Finishes in the order begun; a failure leaves the later reports unfinished.
  if (overview_) {
    if (Status status = overview_->finish(); !status.isOk()) return status;
  }
  if (csv_) {
    if (Status status = csv_->finish(); !status.isOk()) return status;
  }
  if (geojson_) return geojson_->finish();
  return Status::ok();
}

}  // namespace quorvel
