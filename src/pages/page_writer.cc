#include "pages/page_writer.h"

#include "pages/access_point_row.h"
#include "pages/page_template.h"

namespace quorvel {
namespace {

// Escaping makes a survey text at most six times as long ('"' is
// "&quot;"), and the title at most four times (a two-byte UTF-8 character
// is a reference of seven).  A head or a row that could outgrow the page
// text gets room for its worst case at once, after the text collected so
// far went out: growing by doublings holds the old and the new text
// together at the last step, which for a text near the line limit is most
// of the peak memory.  Ordinary heads and rows fit the room the page text
// keeps anyway, so nothing changes for them.
void makeRoom(PageFile& page, std::size_t worst) {
  std::string& text = page.text();
  if (text.size() + worst <= text.capacity()) return;
  // A failed write is kept by the page and reported by its next call.
  (void)page.flushIfFull();
  text.reserve(text.size() + worst);
}

std::size_t worstRow(const AccessPointRecord& record,
                     std::string_view currentDate, std::string_view maker) {
  constexpr std::size_t kMarkup = 4096;  // the row's own tags, generously
  std::size_t texts = currentDate.size() + maker.size() +
                      record.latHemisphere.size() + record.latitude.size() +
                      record.longitude.size() + record.ssid.size() +
                      record.networkType.size() + record.firstSeen.size() +
                      record.snrText.size();
  for (const std::string& octet : record.macOctets) texts += octet.size();
  return 6 * texts + kMarkup;
}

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
  page_.emplace(std::move(file));
  // The title stands twice in the head: a long one goes out after each,
  // so the text holds it only once.  A failed write is kept by the page
  // and reported by its next call.
  constexpr std::size_t kHeadMarkup = 8192;  // the head's own text
  const std::size_t worstTitle = 4 * names_.pageTitle.size();
  makeRoom(*page_, worstTitle + kHeadMarkup);
  writePageHeadToTitleEnd(page_->text(), names_.pageTitle);
  (void)page_->flushIfFull();
  makeRoom(*page_, worstTitle + kHeadMarkup);
  writePageHeadFromBanner(page_->text(), names_.pageTitle,
                          pages_.pageNumber == 1 ? PageHeadKind::kFirstPage
                                                 : PageHeadKind::kLaterPage);
  (void)page_->flushIfFull();
}

Status PageWriter::writeRow(const AccessPointRecord& record,
                            std::string_view currentDate,
                            std::string_view maker) {
  makeRoom(*page_, worstRow(record, currentDate, maker));
  writeAccessPointRow(page_->text(), record, currentDate, maker);
  return page_->flushIfFull();
}

Status PageWriter::abandonAtMaker(const AccessPointRecord& record) {
  makeRoom(*page_, worstRow(record, {}, {}));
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
                      names_.outputExtension, names_.surveyData);
  Status status = closePage();
  ++pages_.pageNumber;
  return status;
}

Status PageWriter::finish() {
  writeClosingBlock(page_->text(), names_.surveyData);
  return closePage();
}

}  // namespace quorvel
