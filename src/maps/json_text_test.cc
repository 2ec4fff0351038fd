/*
 * Tests JSON string writing with fixed hostile texts, with all byte values, and with random byte
 * strings. The latter two are checked by a small validator for JSON strings that are safe inside a
 * script element.
 */
#include "maps/json_text.h"

#include <gtest/gtest.h>

#include <random>

#include "input/utf8.h"

namespace quorvel::testing {
namespace {

// Every survey text becomes the inside of a JSON string that cannot end
// the <script> element it stands in, nor break the script reading it.
TEST(JsonTextTest, HostileTextStaysData) {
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
      {"delete is a character", "\x7f", "\x7f"},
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
  // Each case is checked three ways: the exact escaped text, the kJsonTextGrowth bound on its
  // size, and the quoted form.
  for (const auto& c : kCases) {
    std::string out;
    appendJsonText(out, c.text);
    EXPECT_EQ(c.expected, out) << c.name;
    EXPECT_LE(out.size(), kJsonTextGrowth * c.text.size()) << c.name;
    std::string quoted;
    appendJsonString(quoted, c.text);
    EXPECT_EQ("\"" + c.expected + "\"", quoted) << c.name;
  }
}

// What is wrong with `json` as one JSON string that is also safe in a
// script element, or "" (RFC 8259: escapes as listed, no raw control
// character, valid UTF-8; and no "<" and no raw U+2028 or U+2029).
std::string jsonStringProblem(const std::string& json) {
  // At least two bytes are needed, the opening and the closing quote.
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') {
    return "not quoted";
  }
  // i walks the inside only, so the closing quote at size - 1 is never read as content.
  for (std::size_t i = 1; i + 1 < json.size();) {
    const auto c = static_cast<unsigned char>(json[i]);
    if (c == '\\') {
      const char e = json[i + 1];
      if (e == 'u') {
        if (i + 6 > json.size() - 1 ||
            json.find_first_not_of("0123456789abcdef", i + 2) < i + 6) {
          return "bad \\u at " + std::to_string(i);
        }
        i += 6;
      } else if (std::string_view("\"\\/bfnrt").find(e) ==
                     std::string_view::npos ||
                 i + 2 > json.size() - 1) {
        return "bad escape at " + std::to_string(i);
      } else {
        i += 2;
      }
      continue;
    }
    // A raw quote would end the string early, and a raw < is what the writer must never leave.
    if (c == '"' || c < 0x20 || c == '<') {
      return "raw character " + std::to_string(c) + " at " + std::to_string(i);
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    // Decoding stops short of the closing quote, so no sequence can take it as a continuation
    // byte; a length of 0 marks a malformed sequence.
    const std::size_t length = utf8SequenceAt(
        std::string_view(json).substr(0, json.size() - 1), i, codePoint);
    if (length == 0) return "invalid UTF-8 at " + std::to_string(i);
    if (codePoint == 0x2028 || codePoint == 0x2029) {
      return "raw line separator at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

// Whatever the bytes, the text becomes one well-formed JSON string.
TEST(JsonTextTest, AnyBytesGiveAValidString) {
  std::string every;
  // All 256 byte values in a row, in one string.
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  std::string out;
  appendJsonString(out, every);
  EXPECT_EQ("", jsonStringProblem(out));

  // A fixed seed, so that a failing round repeats.
  std::mt19937 random(11);
  static const unsigned char kBytes[] = {
      'a',  '"',  '\\', '<',  0x00, 0x1F, 0x7F, 0x80, 0x81, 0xA0, 0xA8,
      0xA9, 0xBF, 0xC2, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0x90};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Each text has 0 to 11 bytes drawn from the pool above.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(kBytes[random() % sizeof kBytes]));
    }
    out.clear();
    appendJsonString(out, text);
    ASSERT_EQ("", jsonStringProblem(out)) << "round " << round << ": " << out;
  }
}

}  // namespace
}  // namespace quorvel::testing
