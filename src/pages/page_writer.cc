#include "pages/page_writer.h"

#include "pages/access_point_row.h"
#include "pages/page_template.h"

namespace quorvel {
namespace {

// The file of a page that could not be created: its text is dropped.
class DroppedPage : public WritableFile {
 public:
  Status append(std::string_view) override { return Status::ok(); }
  Status close() override { return Status::ok(); }
};

}  // namespace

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
  page_.open(file ? std::move(file) : std::make_unique<DroppedPage>());
  page_.usePlatformLineEnds();
  // A long title goes out in pieces as it is escaped, so the text holds
  // little of it.  A failed write is kept by the page and reported by its
  // next call.
  writePageHeadToTitleEnd(page_, names_.pageTitle);
  (void)page_.flushIfFull();
  writePageHeadFromBanner(page_, names_.pageTitle,
                          pages_.pageNumber == 1 ? PageHeadKind::kFirstPage
                                                 : PageHeadKind::kLaterPage);
  (void)page_.flushIfFull();
}

Status PageWriter::writeRow(const AccessPointRecord& record,
                            std::string_view currentDate,
                            std::optional<std::string_view> maker) {
  writeAccessPointRow(page_, record, currentDate, maker);
  return page_.flushIfFull();
}

Status PageWriter::abandonAtMaker(const AccessPointRecord& record) {
  writeRowUpToMaker(page_, record);
  return closePage();
}

Status PageWriter::abandon() { return closePage(); }

Status PageWriter::closePage() { return page_.close(); }

Status PageWriter::endPage() {
  writePageBreakBlock(page_, pages_, names_.outputBase, names_.outputExtension,
                      names_.surveyData);
  Status status = closePage();
  ++pages_.pageNumber;
  return status;
}

Status PageWriter::finish() {
  writeClosingBlock(page_, names_.surveyData);
  return closePage();
}

}  // namespace quorvel
