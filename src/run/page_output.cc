/*
 * Writes the pages as one output of a run. begin builds the PageWriter and creates page 1 through
 * the guard, add and finish pass straight to the writer, and nextRow, called once every output has
 * the row, moves on to a new page when the current one is full.
 */
#include "run/page_output.h"

#include <memory>
#include <utility>

namespace quorvel {

PageOutput::PageOutput(OutputGuard& guard, Console& console,
                       std::int64_t rowsPerPage, std::int64_t totalPages)
    : guard_(guard),
      console_(console),
      rowsPerPage_(rowsPerPage),
      totalPages_(totalPages) {}

Status PageOutput::begin(const OutputHeading& heading) {
  // The writer is built here rather than in the constructor because its names come from the
  // heading, so begin must run before any other call touches pages_.
  pages_.emplace(PageNames{heading.outputBase, heading.outputExtension,
                           heading.title, heading.surveyData},
                 rowsPerPage_, totalPages_);
  std::unique_ptr<WritableFile> file;
  Status status =
      guard_.createPage(pages_->pageName(), pages_->pageNumber(), &file);
  // A page 1 that is refused or fails is returned as is, and no page is begun.
  if (!status.isOk()) return status;
  pages_->beginPage(std::move(file));
  return Status::ok();
}

Status PageOutput::add(const OutputRow& row) {
  return pages_->writeRow(row.record, row.date,
                          row.withMakers
                              ? std::optional<std::string_view>(row.maker)
                              : std::nullopt);
}

Status PageOutput::nextRow() {
  if (pages_->pageFull()) {
    if (Status ended = pages_->endPage(); !ended.isOk()) return ended;
    std::unique_ptr<WritableFile> file;
    Status created =
        guard_.createPage(pages_->pageName(), pages_->pageNumber(), &file);
    pageCreated_ = created.isOk();
    if (created.isOk()) {
      console_.write(" Next File\n");
    } else {
      console_.write("ERROR CREATING NEW FILE!\n");
      console_.writeError("quorvel: " + created.toString());
      pageMissing_ = true;
    }
    // Begun whether or not creation succeeded, so that the run goes on past a page it could not
    // make.
    pages_->beginPage(std::move(file));
  }
  pages_->nextRow();
  return Status::ok();
}

Status PageOutput::finish() { return pages_->finish(); }

void PageOutput::abandon() { (void)pages_->abandon(); }

void PageOutput::abandonAtMaker(const AccessPointRecord& record) {
  (void)pages_->abandonAtMaker(record);
}

}  // namespace quorvel
