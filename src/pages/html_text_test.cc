/*
 * Checks both writers through a helper that gives each writer exactly its declared growth times
 * the input size and fails if it writes past that. Every case thus also checks the growth bound.
 * The cases cover markup, bytes that pass unchanged, and the edges of well-formed UTF-8 at each
 * sequence length.
 */
#include "pages/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Appends `text` as `write` writes it into room for just its growth times
// the text's size, which the writer must keep to.
void appendWritten(std::string& out, char* (*write)(char*, std::string_view),
                   std::size_t growth, std::string_view text) {
  // Empty text gets no room, so the writer must then write nothing.
  std::string room(growth * text.size(), '\0');
  const char* end = write(room.data(), text);
  // An ASSERT in a void helper returns only from the helper, and the caller's checks still run.
  ASSERT_LE(static_cast<std::size_t>(end - room.data()), room.size()) << text;
  out.append(room.data(), static_cast<std::size_t>(end - room.data()));
}

void appendEscaped(std::string& out, std::string_view text) {
  appendWritten(out, writeHtmlText, kHtmlTextGrowth, text);
}

void appendUtf8AsReferences(std::string& out, std::string_view text) {
  // With growth 4, the worst case "\xDF\xBF" has room for 8 bytes and becomes the 7 bytes
  // "&#2047;".
  appendWritten(out, writeUtf8AsReferences, kUtf8AsReferencesGrowth, text);
}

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
    // The "kept " prefix shows that the text is appended after existing content.
    std::string out = "kept ";
    appendEscaped(out, c.text);
    EXPECT_EQ("kept " + std::string(c.expected), out) << c.text;
  }
}

// Each sequence is judged on its own; whatever is not a well-formed UTF-8
// sequence stays the byte it was.
TEST(AppendEscapedTest, Utf8CharactersBecomeDecimalReferences) {
  // The two expected columns differ only where the text has markup, as in "with markup".
  static const struct {
    const char* name;
    const char* text;
    const char* escaped;     // by appendEscaped
    const char* referenced;  // by appendUtf8AsReferences
  } kCases[] = {
      {"two bytes", "Caf\xC3\xA9", "Caf&#233;", "Caf&#233;"},
      {"then a lone E9", "mix \xC3\xA9\xE9", "mix &#233;\xE9",
       "mix &#233;\xE9"},
      {"Windows-1252 that looks like UTF-8", "\xC3\xA9", "&#233;", "&#233;"},
      {"Windows-1252", "caf\xE9 \xFF", "caf\xE9 \xFF", "caf\xE9 \xFF"},
      {"with markup", "<\xC3\xA9>&", "&lt;&#233;&gt;&amp;", "<&#233;>&"},
      {"lowest two-byte", "\xC2\x80", "&#128;", "&#128;"},
      {"highest two-byte", "\xDF\xBF", "&#2047;", "&#2047;"},
      {"overlong two-byte", "\xC0\xAF\xC1\xBF", "\xC0\xAF\xC1\xBF",
       "\xC0\xAF\xC1\xBF"},
      {"lowest three-byte", "\xE0\xA0\x80", "&#2048;", "&#2048;"},
      {"overlong three-byte", "\xE0\x9F\xBF", "\xE0\x9F\xBF", "\xE0\x9F\xBF"},
      {"euro sign", "\xE2\x82\xAC", "&#8364;", "&#8364;"},
      {"last before the surrogates", "\xED\x9F\xBF", "&#55295;", "&#55295;"},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"highest three-byte", "\xEF\xBF\xBF", "&#65535;", "&#65535;"},
      {"lowest four-byte", "\xF0\x90\x80\x80", "&#65536;", "&#65536;"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", "\xF0\x8F\xBF\xBF",
       "\xF0\x8F\xBF\xBF"},
      {"antenna", "\xF0\x9F\x93\xA1", "&#128225;", "&#128225;"},
      {"highest code point", "\xF4\x8F\xBF\xBF", "&#1114111;", "&#1114111;"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80",
       "\xF4\x90\x80\x80"},
      {"no such lead byte", "\xF5\x80\x80\x80", "\xF5\x80\x80\x80",
       "\xF5\x80\x80\x80"},
      {"cut by the end", "a\xE2\x82", "a\xE2\x82", "a\xE2\x82"},
      {"cut by a letter", "\xE2\x82\x41", "\xE2\x82\x41", "\xE2\x82\x41"},
      {"lone continuation bytes", "\x80\xA9\xC3\xA9", "\x80\xA9&#233;",
       "\x80\xA9&#233;"},
      {"lead before a sequence", "\xC3\xC3\xA9", "\xC3&#233;", "\xC3&#233;"},
  };
  // For example, in "\xC3\xC3\xA9" the first C3 is followed by another lead byte, so it stays as
  // it is. The next two bytes form U+00E9 and are written "&#233;".
  for (const auto& c : kCases) {
    std::string escaped = "kept ";
    appendEscaped(escaped, c.text);
    EXPECT_EQ("kept " + std::string(c.escaped), escaped) << c.name;
    std::string referenced = "kept ";
    appendUtf8AsReferences(referenced, c.text);
    EXPECT_EQ("kept " + std::string(c.referenced), referenced) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
