#include "pages/page_writer.h"

#include "pages/access_point_row.h"
#include "pages/page_template.h"

namespace quorvel {

PageWriter::PageWriter(PageNames names, std::int64_t rowsPerPage,
                       std::int64_t totalPages)
    : names_(std::move(names)) {
  pages_.rowsPerPage = rowsPerPage;
  pages_.totalPages = totalPages;
}

std::string PageWriter::pageName() const {
  return pageFileName(names_.outputBase, names_.outputExtension,
                      pages_.pageNumber);
}

void PageWriter::beginPage(std::unique_ptr<WritableFile> file) {
  page_.emplace(std::move(file));
  writePageHead(page_->text(), names_.pageTitle,
                pages_.pageNumber == 1 ? PageHeadKind::kFirstPage
                                       : PageHeadKind::kLaterPage);
}

Status PageWriter::writeRow(const AccessPointRecord& record,
                            std::string_view currentDate,
                            std::string_view maker) {
  writeAccessPointRow(page_->text(), record, currentDate, maker);
  return page_->flushIfFull();
}

Status PageWriter::abandonAtMaker(const AccessPointRecord& record) {
  writeRowUpToMaker(page_->text(), record);
  return closePage();
}

Status PageWriter::abandon() { return closePage(); }

Status PageWriter::closePage() {
  Status status = page_->close();
  page_.reset();
  return status;
}

Status PageWriter::endPage() {
  writePageBreakBlock(page_->text(), pages_, names_.outputBase,
                      names_.outputExtension);
  Status status = closePage();
  ++pages_.pageNumber;
  return status;
}

Status PageWriter::finish() {
  writeClosingBlock(page_->text());
  return closePage();
}

}  // namespace quorvel
