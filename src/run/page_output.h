// The pages of a run as one of its outputs: page 1 is created when they
// begin, each later page when the one before it is full, all through the
// run's output guard.  A later page that cannot be created is said on the
// console, its rows are lost and the run goes on without it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "output/output_sink.h"
#include "pages/page_writer.h"
#include "platform/console.h"
#include "run/output_guard.h"

namespace quorvel {

class PageOutput : public OutputSink {
 public:
  // `guard` and `console` must outlive the pages.
  PageOutput(OutputGuard& guard, Console& console, std::int64_t rowsPerPage,
             std::int64_t totalPages);

  // Creates page 1 of the heading's base, extension and title and writes
  // its head.
  Status begin(const OutputHeading& heading) override;
  // Writes the row of a record; its maker as it stands in the row.
  Status add(const OutputRow& row) override;
  // Ends the page that is open with the closing block and closes it.
  Status finish() override;

  // Once every output has the row: ends a page the row filled and begins
  // the next, then counts on to the next row.  A failure is the full page's.
  Status nextRow();

  // For a run that ends on an error: the page that is open closes as it
  // stands, or, for a row whose maker could not be looked up, with the row
  // up to its Manufacturer cell.  The run's own error is the one reported.
  void abandon();
  void abandonAtMaker(const AccessPointRecord& record);

  // The page the next row goes to, and whether its file was created.
  std::int64_t pageNumber() const { return pages_->pageNumber(); }
  bool pageCreated() const { return pageCreated_; }
  // The number the row just written bears.
  std::int64_t processedCount() const { return pages_->processedCount(); }
  // True once a later page could not be created.
  bool pageMissing() const { return pageMissing_; }
  // The pages created so far, and the names of the first and the last.
  std::int64_t pagesCreated() const { return pagesCreated_; }
  const std::string& firstPageName() const { return firstPage_; }
  const std::string& lastPageName() const { return lastPage_; }

 private:
  OutputGuard& guard_;
  Console& console_;
  const std::int64_t rowsPerPage_;
  const std::int64_t totalPages_;
  std::optional<PageWriter> pages_;
  bool pageCreated_ = true;
  bool pageMissing_ = false;
  std::int64_t pagesCreated_ = 0;
  std::string firstPage_;
  std::string lastPage_;
};

}  // namespace quorvel
