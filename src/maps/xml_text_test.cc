/*
 * Checks the XML escaping against fixed cases and random byte strings, and the tag stripping
 * against sample HTML. xmlText wraps appendXmlText into a fresh string. xmlProblem is a separate
 * strict validator, so each escaped output is checked both for its exact bytes and for being
 * well-formed XML 1.0 text in UTF-8.
 */
#include "maps/xml_text.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvel {
namespace {

std::string xmlText(std::string_view text) {
  std::string out;
  appendXmlText(out, text);
  return out;
}

// Empty when `text` is strict UTF-8 of XML 1.0 characters with no raw
// markup character in it; else what is wrong, and where.
std::string xmlProblem(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t code = 0;
    std::size_t length = 1;
    // Bytes 0x80–0xBF are continuation bytes, 0xC0 and 0xC1 can only start overlong forms, and
    // 0xF5–0xFF cannot start a sequence within U+10FFFF, so all of them fall to the last branch.
    if (c < 0x80) {
      code = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      code = c & 0x1F;
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      code = c & 0x0F;
      length = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      code = c & 0x07;
      length = 4;
    } else {
      return "bad lead byte at " + std::to_string(i);
    }
    // Checked before the continuation bytes are read, so a sequence cut by the end never reads
    // past the string.
    if (i + length > text.size()) return "cut sequence at " + std::to_string(i);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return "bad sequence at " + std::to_string(i);
      code = code << 6 | (next & 0x3F);
    }
    // kLeast is indexed by length and holds the least code point that length may carry; E0 80 AF
    // decodes to 0x2F, below 0x800, so it is overlong.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length]) return "overlong at " + std::to_string(i);
    // Surrogates D800–DFFF, values above 0x10FFFF and C0 controls other than tab, line feed and
    // carriage return fail here.
    const bool xmlChar = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) ||
                         (code >= 0x10000 && code <= 0x10FFFF);
    if (!xmlChar) return "no XML character at " + std::to_string(i);
    if (code == '<' || code == '>' || code == '"' || code == '\'') {
      return "raw markup at " + std::to_string(i);
    }
    // An & must begin one of the references the writer emits, and the span up to the first ";" is
    // compared whole; in "&amp;amp;" the span at 0 is "&amp;", and the following bytes are then
    // checked one by one as plain text.
    if (code == '&') {
      const std::size_t end = text.find(';', i);
      if (end == std::string::npos) return "raw & at " + std::to_string(i);
      static const char* const kReferences[] = {"&amp;",  "&lt;",   "&gt;",
                                                "&quot;", "&apos;", "&#9;",
                                                "&#10;",  "&#13;"};
      bool known = false;
      for (const char* r : kReferences) {
        known = known || text.compare(i, end - i + 1, r) == 0;
      }
      if (!known) return "raw & at " + std::to_string(i);
    }
    i += length;
  }
  return "";
}

TEST(XmlTextTest, HostileBytes) {
  static const struct {
    const char* name;
    std::string text;
    std::string expected;
  } kCases[] = {
      {"plain", "linksys", "linksys"},
      {"markup", "<script>alert('x')</script>",
       "&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;"},
      {"end of a CDATA section", "a]]>b", "a]]&gt;b"},
      {"quotes and ampersand", "\"a\" & 'b'",
       "&quot;a&quot; &amp; &apos;b&apos;"},
      {"entity stays text", "&amp;", "&amp;amp;"},
      {"C0 controls", std::string("a\x01z\x1f\0!", 6),
       "a\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"tab, line feed, carriage return", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {"delete is allowed", "\x7f", "\x7f"},
      {"UTF-8 kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"UTF-8 C1 control is an XML character", "\xC2\x85", "\xC2\x85"},
      {"Latin-1 range as Windows-1252", "caf\xE9 \xA0\xFF",
       "caf\xC3\xA9 \xC2\xA0\xC3\xBF"},
      {"Windows-1252 0x80-0x9F", "\x80\x85\x99\x9F",
       "\xE2\x82\xAC\xE2\x80\xA6\xE2\x84\xA2\xC5\xB8"},
      {"bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"cut sequence at the end", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"cut sequence before ASCII", "\xE2\x82<", "\xC3\xA2\xE2\x80\x9A&lt;"},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF",
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"U+FFFD itself", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  // Each expected string also goes through xmlProblem, so the expectations themselves must be
  // valid XML text.
  for (const auto& c : kCases) {
    const std::string out = xmlText(c.text);
    EXPECT_EQ(c.expected, out) << c.name;
    EXPECT_EQ("", xmlProblem(out)) << c.name;
  }
}

// Whatever the bytes, the text is valid XML character data.
TEST(XmlTextTest, AnyBytesGiveValidText) {
  std::string every;
  // All 256 byte values in order, so each byte is followed by its successor as a would-be
  // continuation byte.
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  EXPECT_EQ("", xmlProblem(xmlText(every)));

  // A fixed seed makes any failing round reproducible from the round number printed.
  std::mt19937 random(7);
  // Bytes drawn mostly from the ranges where UTF-8 decisions are made.
  static const unsigned char kBytes[] = {
      'a',  '<',  '&',  0x00, 0x09, 0x7F, 0x80, 0x8F, 0x9F, 0xA0, 0xBF, 0xC0,
      0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xBE, 0x90};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Lengths run from 0 to 11, so empty input is drawn too.
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text.push_back(static_cast<char>(kBytes[random() % sizeof kBytes]));
    }
    const std::string problem = xmlProblem(xmlText(text));
    // ASSERT stops at the first invalid output instead of reporting up to 20000 rounds.
    ASSERT_EQ("", problem) << "round " << round;
  }
}

TEST(XmlTextTest, WithoutTags) {
  static const struct {
    const char* name;
    const char* html;
    const char* expected;
  } kCases[] = {
      {"no markup", "Wardrive Results", "Wardrive Results"},
      {"tags", "Wardrive <b>Results</b><br/>", "Wardrive Results"},
      {"attributes", "<font color=\"red\">Drive</font>", "Drive"},
      {"lone <", "a < b", "a < b"},
      {"lone >", "a > b", "a > b"},
      {"tag after a lone >", "a > <i>b</i>", "a > b"},
      {"entities stay", "Smith &amp; Sons", "Smith &amp; Sons"},
  };
  // In "a > <i>b</i>" the first "<" is at 4, so "a > " is kept with its lone ">", and "<i>" and
  // "</i>" are dropped.
  for (const auto& c : kCases) {
    EXPECT_EQ(c.expected, withoutTags(c.html)) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
