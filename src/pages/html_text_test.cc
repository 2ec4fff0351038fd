#include "pages/html_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

TEST(WriteEscapedTest, MarkupCharactersBecomeReferences) {
  static const struct {
    const char* text;
    const char* expected;
  } kCases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<script>alert('x')</script>",
       "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a \"b\" & c", "a &quot;b&quot; &amp; c"},
      {"&amp;", "&amp;amp;"},
      {"caf\xe9 \xff", "caf\xe9 \xff"},
  };
  for (const auto& c : kCases) {
    std::ostringstream out;
    writeEscaped(out, c.text);
    EXPECT_EQ(c.expected, out.str()) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
