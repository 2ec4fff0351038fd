/*
 * Checks the page arithmetic and output of page_sequence: page counts and file names,
 * percent-encoded link targets on each platform, the page-number line with its links, and where
 * breaks fall. numberAndLinks renders a break block into a BufferedFile that has no file, so all
 * of its text stays readable in the buffer.
 */
#include "pages/page_sequence.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(PageSequenceTest, TotalsAndNames) {
  // Zero rows need no page. 25 rows just fill one page, and 26 spill onto a second.
  EXPECT_EQ(0, totalPagesFor(0, 25));
  EXPECT_EQ(1, totalPagesFor(1, 25));
  EXPECT_EQ(1, totalPagesFor(25, 25));
  EXPECT_EQ(2, totalPagesFor(26, 25));
  EXPECT_EQ(3, totalPagesFor(60, 25));
  EXPECT_EQ(7, totalPagesFor(7, 1));

  EXPECT_EQ("out.htm", pageFileName("out", "htm", 1));
  EXPECT_EQ("out_2.htm", pageFileName("out", "htm", 2));
  EXPECT_EQ("dir/out_12.html", pageFileName("dir/out", "html", 12));
  const std::string longBase(300, 'p');
  // Checks that a long base and a four-digit page number come through whole.
  EXPECT_EQ(longBase + "_1000.htm", pageFileName(longBase, "htm", 1000));
}

TEST(PageSequenceTest, LinkTargets) {
  // A backslash is a separator only on Windows. Elsewhere it is an ordinary byte, encoded as %5C.
  static const struct {
    const char* name;
    const char* expected;
  } kCases[] = {
      {"out_2.htm", "out_2.htm"},
      {"pages/survey_2.htm", "survey_2.htm"},
      {"/var/www/drive/out.htm", "out.htm"},
      {"a/b/_2.htm", "_2.htm"},
      {"Survey Report_2.html", "Survey%20Report_2.html"},
      {"a#b?c%d\"e_3.htm", "a%23b%3Fc%25d%22e_3.htm"},
      {"x&y<z>'+=:;,@!$()*[]^`{|}.htm",
       "x%26y%3Cz%3E%27%2B%3D%3A%3B%2C%40%21%24%28%29%2A%5B%5D%5E%60%7B%7C%7D"
       ".htm"},
      {"AZaz09-._~", "AZaz09-._~"},
      {"caf\xC3\xA9\xE9\x7F\x01\t.htm", "caf%C3%A9%E9%7F%01%09.htm"},
#ifdef _WIN32
      {"dir\\out_2.htm", "out_2.htm"},
      {"C:\\drive\\a/b\\out.htm", "out.htm"},
#else
      {"dir\\out_2.htm", "dir%5Cout_2.htm"},
#endif
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.expected, pageLinkTarget(c.name)) << c.name;
  }
}

// The lines between "</table>" and the footer, for page p of n.
std::string numberAndLinks(std::int64_t p, std::int64_t n,
                           std::string_view base = "out") {
  PageSequence pages;
  pages.rowsPerPage = 25;
  pages.totalPages = n;
  pages.pageNumber = p;
  // A BufferedFile that was never created only collects, so buffered() returns everything written
  // to it.
  BufferedFile page;
  writePageBreakBlock(page, pages, base, "htm", "a NetStumbler text summary");
  const std::string text(page.buffered());
  const std::string start = "</table>\n";
  EXPECT_EQ(start, text.substr(0, start.size()));
  // The page-number paragraph has no font tag, so the first "<p align=\"center\"><font" found
  // marks where the footer begins.
  return text.substr(start.size(),
                     text.find("<p align=\"center\"><font") - start.size());
}

TEST(PageSequenceTest, PageNumberLineAndLinks) {
  // The cases cover a lone page, the first and last of two pages, and middle pages that show both
  // links and the dash.
  static const struct {
    std::int64_t page, total;
    const char* expected;
  } kCases[] = {
      {1, 1,
       "<p align=\"center\">Page <strong>1</strong> of <strong>1</strong>"
       "<br>\n<br></p>\n"},
      {1, 2,
       "<p align=\"center\">Page <strong>1</strong> of <strong>2</strong>"
       "<br>\n<a href=\"out_2.htm\">Next &gt;</a><br></p>\n"},
      {2, 2,
       "<p align=\"center\">Page <strong>2</strong> of <strong>2</strong>"
       "<br>\n<a href=\"out.htm\">&lt; Previous</a><br></p>\n"},
      {2, 3,
       "<p align=\"center\">Page <strong>2</strong> of <strong>3</strong>"
       "<br>\n<a href=\"out.htm\">&lt; Previous</a> - "
       "<a href=\"out_3.htm\">Next &gt;</a><br></p>\n"},
      {4, 9,
       "<p align=\"center\">Page <strong>4</strong> of <strong>9</strong>"
       "<br>\n<a href=\"out_3.htm\">&lt; Previous</a> - "
       "<a href=\"out_5.htm\">Next &gt;</a><br></p>\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.expected, numberAndLinks(c.page, c.total))
        << "page " << c.page << " of " << c.total;
  }
}

TEST(PageSequenceTest, LinksNameThePagesBesideThem) {
  // Only the base's last name part reaches the links: "pages/" is dropped, and the space and "#"
  // are percent-encoded in both neighbours' names.
  EXPECT_EQ(
      "<p align=\"center\">Page <strong>2</strong> of <strong>3</strong>"
      "<br>\n<a href=\"My%20Drive%231.htm\">&lt; Previous</a> - "
      "<a href=\"My%20Drive%231_3.htm\">Next &gt;</a><br></p>\n",
      numberAndLinks(2, 3, "pages/My Drive#1"));
}

TEST(PageSequenceTest, BreakFallsOnMultiplesOfTheRowsPerPage) {
  PageSequence pages;
  pages.rowsPerPage = 3;
  std::string breaks;
  for (pages.processedCount = 1; pages.processedCount <= 9;
       ++pages.processedCount) {
    // With 3 rows a page, rows 3, 6 and 9 each close a page.
    breaks += pageBreakDue(pages) ? 'B' : '.';
  }
  EXPECT_EQ("..B..B..B", breaks);
}

}  // namespace
}  // namespace quorvel
