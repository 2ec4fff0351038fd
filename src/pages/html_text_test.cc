#include "pages/html_text.h"

#include <gtest/gtest.h>


namespace quorvel {
namespace {

TEST(AppendEscapedTest, MarkupCharactersBecomeReferences) {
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
    std::string out = "kept ";
    appendEscaped(out, c.text);
    EXPECT_EQ("kept " + std::string(c.expected), out) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
