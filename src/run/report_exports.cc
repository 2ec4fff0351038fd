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
    const std::string path = options.overviewPath->empty()
                                 ? heading.outputBase + "-overview.html"
                                 : *options.overviewPath;
    overviewFiles_ = guard_.filesFor("the overview");
    overview_ = std::make_unique<OverviewWriter>(*overviewFiles_, path);
    OverviewSetup setup;
    setup.title = heading.title;
    setup.inputs = heading.inputs;
    setup.program = "Quorvel " + std::string(kVersion);
    if (std::optional<PageLinks> links =
            pageLinksFor(path, heading.outputBase, heading.outputExtension)) {
      setup.firstPage = std::move(links->firstPage);
      setup.pageBefore = std::move(links->pageBefore);
      setup.pageAfter = std::move(links->pageAfter);
    }
    if (Status status = overview_->begin(std::move(setup)); !status.isOk()) {
      return status;
    }
  }
  return Status::ok();
}

Status ReportExports::add(const AccessPointRecord& record,
                          std::string_view maker, std::string_view currentDate,
                          std::int64_t pageNumber, bool pageCreated) {
  // The table's answer for an unknown key is one space, which the page
  // cell shows as nothing.
  if (maker == " ") maker = {};
  if (overview_) {
    return overview_->add(
        OverviewRow{record, maker, currentDate, pageNumber, pageCreated});
  }
  return Status::ok();
}

Status ReportExports::finish() {
  if (overview_) return overview_->finish();
  return Status::ok();
}

}  // namespace quorvel
