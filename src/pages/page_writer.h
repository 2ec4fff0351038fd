// The pages of one run: it owns the page file that is open and the page
// sequence, and writes heads, rows, page breaks and the closing block.
// Which file each page goes to is the caller's: it creates the file named
// by pageName() and hands it over with beginPage(), or hands over nothing
// when the file could not be created (that page's text is then dropped, so
// the run writes every page the same way).  The page text goes out in
// large writes, each line feed as the platform's line end (CR LF on
// Windows).  A failed write is kept and reported by every later call: it
// is never lost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/summary_reader.h"
#include "pages/page_sequence.h"
#include "platform/buffered_file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace quorvel {

struct PageNames {
  std::string outputBase;       // page file name without extension
  std::string outputExtension;  // without the dot
  std::string pageTitle;        // written into every head unchanged
  // What the footer says the survey data came from ("a WiGLE CSV file").
  std::string surveyData;
};

class PageWriter {
 public:
  PageWriter(PageNames names, std::int64_t rowsPerPage,
             std::int64_t totalPages);

  // The number and file name of the page that is open, or due to be begun.
  std::int64_t pageNumber() const { return pages_.pageNumber; }
  std::string pageName() const;

  // Begins the page pageName() in `file` (null: the page is lost) with its
  // head, the first page's or a later page's.
  void beginPage(std::unique_ptr<WritableFile> file);

  // Appends one row; `maker` goes into the Manufacturer cell (see
  // writeAccessPointRow: empty for a maker the table does not know,
  // nothing for a run without a table).
  Status writeRow(const AccessPointRecord& record, std::string_view currentDate,
                  std::optional<std::string_view> maker);

  // For a row whose maker could not be looked up: the page keeps the row up
  // to the opening of the Manufacturer cell and is closed as it stands.
  Status abandonAtMaker(const AccessPointRecord& record);

  // The number the row just written bears.
  std::int64_t processedCount() const { return pages_.processedCount; }

  // True when the row just written fills the page.
  bool pageFull() const { return pageBreakDue(pages_); }

  // Ends the full page with its page number, links and footer, closes it,
  // and moves on to the next page number.
  Status endPage();

  // Counts on to the next row; called once after every row.
  void nextRow() { ++pages_.processedCount; }

  // Ends the page that is open with the closing block and closes it.
  Status finish();

  // Closes the page that is open as it stands, for a run that ends on an
  // error.
  Status abandon();

 private:
  Status closePage();

  PageNames names_;
  PageSequence pages_;
  BufferedFile page_;
};

}  // namespace quorvel
