/*
 * Works out how many pages a run needs, names each page file, and writes the block that ends a
 * full page. The block gets each neighbour's name from pageFileName, makes it a link with
 * pageLinkTarget, and ends with the shared footer from page_template.
 */
#include "pages/page_sequence.h"

#include "pages/page_template.h"

namespace quorvel {

std::int64_t totalPagesFor(std::int64_t recordCount, std::int64_t rowsPerPage) {
  std::int64_t pages = recordCount / rowsPerPage;
  // This rounds up. For example, 60 rows at 25 a page give 2 full pages and 10 rows left over, so
  // 3 pages. Zero rows give zero pages.
  if (recordCount % rowsPerPage != 0) ++pages;
  return pages;
}

std::string pageFileName(std::string_view outputBase,
                         std::string_view outputExtension,
                         std::int64_t pageNumber) {
  std::string name(outputBase);
  // Page 1 carries no number, so its name is the bare base.
  if (pageNumber != 1) {
    name += '_';
    name += std::to_string(pageNumber);
  }
  name += '.';
  name += outputExtension;
  return name;
}

std::string pageLinkTarget(std::string_view pageName) {
#ifdef _WIN32
  const std::size_t cut = pageName.find_last_of("/\\");
#else
  const std::size_t cut = pageName.find_last_of('/');
#endif
  // A name that ends in a separator leaves an empty target.
  if (cut != std::string_view::npos) pageName.remove_prefix(cut + 1);
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string target;
  target.reserve(pageName.size());
  for (char c : pageName) {
    // The cast keeps bytes above 0x7F positive, so byte >> 4 indexes at most 15. For example, a
    // space, 0x20, becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
        c == '~') {
      target.push_back(c);
    } else {
      target.push_back('%');
      target.push_back(kHexDigits[byte >> 4]);
      target.push_back(kHexDigits[byte & 0xF]);
    }
  }
  return target;
}

void writePageBreakBlock(BufferedFile& page, const PageSequence& pages,
                         std::string_view outputBase,
                         std::string_view outputExtension,
                         std::string_view surveyData) {
  const std::int64_t p = pages.pageNumber;
  page.append("</table>\n<p align=\"center\">Page <strong>");
  page.append(std::to_string(p));
  page.append("</strong> of <strong>");
  page.append(std::to_string(pages.totalPages));
  page.append("</strong><br>\n");
  if (p != 1) {
    page.append("<a href=\"");
    page.append(
        pageLinkTarget(pageFileName(outputBase, outputExtension, p - 1)));
    page.append("\">&lt; Previous</a>");
  }
  // The dash appears only when there are both a Previous and a Next link, so the first and last
  // pages get none.
  if (p != 1 && p != pages.totalPages) page.append(" - ");
  if (p != pages.totalPages) {
    page.append("<a href=\"");
    page.append(
        pageLinkTarget(pageFileName(outputBase, outputExtension, p + 1)));
    page.append("\">Next &gt;</a>");
  }
  page.append("<br></p>\n");
  writePageFooter(page, surveyData);
}

}  // namespace quorvel
