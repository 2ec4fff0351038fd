/*
 * Checks readSettings on a table of texts, comparing all five fields at once as one joined string.
 */
#include "input/settings_reader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Joins the fields in struct order with "|", so an unset field shows as nothing between bars, as
// in "a|b|||" for two values.
std::string joined(const RunSettings& s) {
  return s.inputPath + "|" + s.outputBase + "|" + s.outputExtension + "|" +
         s.recordsPerPage + "|" + s.pageTitle;
}

TEST(ReadSettingsTest, GroupsOfFiveContentLines) {
  // In the cut-short case, A and B replace a and b, then the file ends, so c, 4 and t stay from
  // the first group.
  static const struct {
    const char* name;
    const char* input;
    const char* expected;
  } kCases[] = {
      {"comments between, no final line break",
       "// settings\nsurvey.txt\n/ base\nout\nhtm\n\n25\n/ title\nMy Survey",
       "survey.txt|out|htm|25|My Survey"},
      {"final line break", "a\nb\nc\n4\nt\n", "a|b|c|4|t"},
      {"trailing comments and empty lines", "a\nb\nc\n4\nt\n\n// end\n\n",
       "a|b|c|4|t"},
      {"spaces are kept", "a\nb\nc\n 4 \n  title  ", "a|b|c| 4 |  title  "},
      {"two groups, no final line break", "a\nb\nc\n4\nt\nA\nB\nC\n5\nT",
       "A|B|C|5|T"},
      {"two groups, final line break", "a\nb\nc\n4\nt\nA\nB\nC\n5\nT\n",
       "A|B|C|5|T"},
      {"second group cut short keeps the first's rest", "a\nb\nc\n4\nt\nA\nB\n",
       "A|B|c|4|t"},
      {"crlf file", "/c\r\na\r\nb\r\nc\r\n4\r\nt\r\n", "a|b|c|4|t"},
      {"fewer than five values", "a\nb\n", "a|b|||"},
      {"empty file", "", "||||"},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(c.input);
    EXPECT_EQ(c.expected, joined(readSettings(stream))) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
