/*
 * Checks the JSON-string escaping against markup, quotes, control characters, line separators,
 * kept UTF-8, non-characters and bytes that fall back to Windows-1252. Each case is checked for
 * its exact output and for staying within kScriptTextGrowth times the input size.
 */
#include "overview/script_text.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Every survey text becomes the inside of a JSON string that cannot end
// the <script> element it stands in, nor break the script reading it.
TEST(ScriptTextTest, HostileTextStaysData) {
  static const struct {
    const char* name;
    std::string text;
    std::string expected;
  } kCases[] = {
      {"plain", "linksys", "linksys"},
      {"markup", "<img src=x onerror=alert(1)>",
       "\\u003cimg src=x onerror=alert(1)\\u003e"},
      {"end of the script element", "</script><script>",
       "\\u003c/script\\u003e\\u003cscript\\u003e"},
      {"comment opening", "<!--", "\\u003c!--"},
      {"quotes, backslash, ampersand", "a\"b\\c&d", "a\\\"b\\\\c\\u0026d"},
      {"line ends and tab", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"other controls", std::string("a\0b\x1b", 4), "a\\ufffdb\\ufffd"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\u2028b\\u2029"},
      {"UTF-8 kept", "caf\xC3\xA9 \xF0\x9F\x93\xB6",
       "caf\xC3\xA9 \xF0\x9F\x93\xB6"},
      {"non-characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\\ufffd\\ufffd"},
      {"Windows-1252 bytes", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D",
       "\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd"},
      {"a cut UTF-8 sequence", "\xE2\x80", "\xC3\xA2\xE2\x82\xAC"},
      {"an overlong form", "\xC0\xBC", "\xC3\x80\xC2\xBC"},
      {"an encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
  };
  // Each case starts from an empty string, so the output is exactly the escaped text.
  for (const auto& c : kCases) {
    std::string out;
    appendScriptText(out, c.text);
    EXPECT_EQ(c.expected, out) << c.name;
    // appendScriptText sizes its buffer from this bound. For example, "<!--" has 4 bytes and room
    // for 24, and it writes 9. The cut sequence "\xE2\x80" is read as two Windows-1252 bytes,
    // giving 5.
    EXPECT_LE(out.size(), kScriptTextGrowth * c.text.size()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
