/*
 * Escapes outside bytes as XML character data and strips tags from HTML-like text. A constexpr
 * per-byte table for ASCII and a hook that rejects U+FFFE and U+FFFF drive writeLenientText, and
 * appendXmlText wraps writeXmlText for a std::string.
 */
#include "maps/xml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "input/ascii_escapes.h"
#include "input/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

constexpr AsciiTable makeAsciiTable() {
  AsciiTable table{};
  // All C0 controls become U+FFFD first, and tab, line feed and carriage return are then
  // overwritten, so this loop must come before them.
  for (int c = 0; c < 0x20; ++c) table[c] = asciiOutput(kReplacement);
  table['\t'] = asciiOutput("&#9;");
  table['\n'] = asciiOutput("&#10;");
  table['\r'] = asciiOutput("&#13;");
  table['&'] = asciiOutput("&amp;");
  table['<'] = asciiOutput("&lt;");
  table['>'] = asciiOutput("&gt;");
  table['"'] = asciiOutput("&quot;");
  table['\''] = asciiOutput("&apos;");
  return table;
}
constexpr AsciiTable kAscii = makeAsciiTable();

}  // namespace

char* writeXmlText(char* out, std::string_view text) {
  // U+FFFE and U+FFFF are well-formed UTF-8 but no XML character.
  return writeLenientText(out, text, kAscii, kReplacement, [](char32_t c) {
    return c == 0xFFFE || c == 0xFFFF ? kReplacement : std::string_view();
  });
}

void appendXmlText(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  // Grows by the worst case, kXmlTextGrowth bytes per input byte, then trims to the returned end;
  // for "<", 6 bytes are added and 4 kept for "&lt;".
  out.resize(size + kXmlTextGrowth * text.size());
  char* end = writeXmlText(out.data() + size, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string withoutTags(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  std::size_t i = 0;
  while (i < html.size()) {
    const std::size_t open = html.find('<', i);
    // With "a < b" no ">" follows, so the loop stops and the rest, "<" included, is appended as
    // text.
    if (open == std::string_view::npos) break;
    const std::size_t close = html.find('>', open + 1);
    if (close == std::string_view::npos) break;
    text.append(html.substr(i, open - i));
    i = close + 1;
  }
  text.append(html.substr(i));
  return text;
}

}  // namespace quorvel
