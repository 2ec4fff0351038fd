#include "pages/page_sequence.h"

#include "pages/page_template.h"

namespace quorvel {

std::int64_t totalPagesFor(std::int64_t recordCount, std::int64_t rowsPerPage) {
  std::int64_t pages = recordCount / rowsPerPage;
  if (recordCount % rowsPerPage != 0) ++pages;
  return pages;
}

std::string pageFileName(std::string_view outputBase,
                         std::string_view outputExtension,
                         std::int64_t pageNumber) {
  std::string name(outputBase);
  if (pageNumber != 1) {
    name += '_';
    name += std::to_string(pageNumber);
  }
  name += '.';
  name += outputExtension;
  return name;
}

void writePageBreakBlock(std::ostream& page, const PageSequence& pages,
                         std::string_view outputBase,
                         std::string_view outputExtension) {
  const std::int64_t p = pages.pageNumber;
  page << "</table>\n"
       << "<p align=\"center\">Page <strong>" << p << "</strong> of <strong>"
       << pages.totalPages << "</strong><br>\n";
  if (p != 1) {
    page << "<a href=\"" << pageFileName(outputBase, outputExtension, p - 1)
         << "\">&lt; Previous</a>";
  }
  if (p != 1 && p != pages.totalPages) page << " - ";
  if (p != pages.totalPages) {
    page << "<a href=\"" << pageFileName(outputBase, outputExtension, p + 1)
         << "\">Next &gt;</a>";
  }
  page << "<br></p>\n";
  writePageFooter(page);
}

}  // namespace quorvel
