#include "pages/page_sequence.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

TEST(PageSequenceTest, TotalsAndNames) {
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
  EXPECT_EQ(longBase + "_1000.htm", pageFileName(longBase, "htm", 1000));
}

// The lines between "</table>" and the footer, for page p of n.
std::string numberAndLinks(std::int64_t p, std::int64_t n) {
  PageSequence pages;
  pages.rowsPerPage = 25;
  pages.totalPages = n;
  pages.pageNumber = p;
  std::string text;
  writePageBreakBlock(text, pages, "out", "htm");
  const std::string start = "</table>\n";
  EXPECT_EQ(start, text.substr(0, start.size()));
  return text.substr(start.size(), text.find("<p align=\"center\"><font") -
                                       start.size());
}

TEST(PageSequenceTest, PageNumberLineAndLinks) {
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

TEST(PageSequenceTest, BreakFallsOnMultiplesOfTheRowsPerPage) {
  PageSequence pages;
  pages.rowsPerPage = 3;
  std::string breaks;
  for (pages.processedCount = 1; pages.processedCount <= 9;
       ++pages.processedCount) {
    breaks += pageBreakDue(pages) ? 'B' : '.';
  }
  EXPECT_EQ("..B..B..B", breaks);
}

}  // namespace
}  // namespace quorvel
