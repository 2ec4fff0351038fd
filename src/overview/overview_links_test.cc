/*
 * Checks pageLinksFor over a table of overview and page paths, each case expecting the links to
 * page 1 and page 12, or no links at all.
 */
#include "overview/overview_links.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// The links from the overview to pages 1 and 12, from wherever the
// overview stands.
TEST(OverviewLinksTest, RelativeToTheOverviewsFolder) {
  // Each case holds the overview's path, the pages' base and extension as the run would pass them,
  // and the links expected.
  static const struct {
    const char* name;
    const char* overview;
    const char* base;
    const char* extension;
    const char* page1;  // nullptr: no links
    const char* page12;
  } kCases[] = {
      {"same folder", "out-overview.html", "out", "htm", "out.htm",
       "out_12.htm"},
      {"both in a folder", "pages/o.html", "pages/out", "htm", "out.htm",
       "out_12.htm"},
      {"dot folders", "./pages/o.html", "pages/./out", "htm", "out.htm",
       "out_12.htm"},
      {"pages below", "o.html", "pages/june/out", "htm", "pages/june/out.htm",
       "pages/june/out_12.htm"},
      {"pages beside", "report/o.html", "pages/out", "html",
       "../pages/out.html", "../pages/out_12.html"},
      {"pages above", "a/b/o.html", "out", "htm", "../../out.htm",
       "../../out_12.htm"},
      {"pages up a folder", "o.html", "../out", "htm", "../out.htm",
       "../out_12.htm"},
      {"names encoded", "o.html", "my pages/a&b", "h#m",
       "my%20pages/a%26b.h%23m", "my%20pages/a%26b_12.h%23m"},
      {"both absolute", "/srv/report/o.html", "/srv/pages/out", "htm",
       "../pages/out.htm", "../pages/out_12.htm"},
      {"absolute pages", "o.html", "/srv/my pages/out", "htm",
       "file:///srv/my%20pages/out.htm", "file:///srv/my%20pages/out_12.htm"},
      {"overview up past the pages' folder", "../o.html", "out", "htm", nullptr,
       nullptr},
      {"absolute overview, relative pages", "/tmp/o.html", "out", "htm",
       nullptr, nullptr},
  };
  // Page 12 puts a two-digit number between pageBefore and pageAfter, so a split that kept any of
  // page 2's number in either text would fail here.
  for (const auto& c : kCases) {
    const std::optional<PageLinks> links =
        pageLinksFor(c.overview, c.base, c.extension);
    // A case without page 1 expects no links, and its page12 is then not looked at.
    if (c.page1 == nullptr) {
      EXPECT_FALSE(links.has_value()) << c.name;
      continue;
    }
    // ASSERT ends the test at the first case missing links it should have, before links is
    // dereferenced below.
    ASSERT_TRUE(links.has_value()) << c.name;
    EXPECT_EQ(c.page1, links->firstPage) << c.name;
    EXPECT_EQ(c.page12, links->pageBefore + "12" + links->pageAfter) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
