// Where pages end, what the page files are called and how each page links
// to its neighbours.  Page 1 is `outputBase`.`outputExtension`; page k from
// 2 on is `outputBase`_k.`outputExtension`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/buffered_file.h"

namespace quorvel {

struct PageSequence {
  std::int64_t rowsPerPage = 1;     // rows on a full page, at least 1
  std::int64_t totalPages = 0;      // the "of N" of every page-number line
  std::int64_t pageNumber = 1;      // the page file that is open
  std::int64_t processedCount = 1;  // number of the row just written
};

// Pages needed for `recordCount` rows: the quotient, plus one for a
// remainder.
std::int64_t totalPagesFor(std::int64_t recordCount, std::int64_t rowsPerPage);

std::string pageFileName(std::string_view outputBase,
                         std::string_view outputExtension,
                         std::int64_t pageNumber);

// What a page's link to the page file `pageName` says: the pages stand in
// one folder, so the name after its last "/" (on Windows also after its
// last "\"), with every byte other than an ASCII letter, a digit, "-",
// ".", "_" and "~" written as "%XX" in capital hex digits.
std::string pageLinkTarget(std::string_view pageName);

// True when the row just written fills the open page.
inline bool pageBreakDue(const PageSequence& pages) {
  return pages.processedCount % pages.rowsPerPage == 0;
}

// The end of a full page: the table's end, "Page p of N", the links to the
// neighbouring pages and the footer, which names `surveyData` as the
// source.  The links name the neighbours by pageLinkTarget.
void writePageBreakBlock(BufferedFile& page, const PageSequence& pages,
                         std::string_view outputBase,
                         std::string_view outputExtension,
                         std::string_view surveyData);

}  // namespace quorvel
