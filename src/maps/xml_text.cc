#include "maps/xml_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "input/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What each ASCII byte becomes: itself (size 0 here) or a replacement.
struct AsciiOutput {
  char text[7] = {};
  unsigned char size = 0;
};

constexpr AsciiOutput output(std::string_view text) {
  AsciiOutput o;
  for (std::size_t i = 0; i < text.size(); ++i) o.text[i] = text[i];
  o.size = static_cast<unsigned char>(text.size());
  return o;
}

constexpr std::array<AsciiOutput, 128> makeAsciiTable() {
  std::array<AsciiOutput, 128> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = output(kReplacement);
  table['\t'] = output("&#9;");
  table['\n'] = output("&#10;");
  table['\r'] = output("&#13;");
  table['&'] = output("&amp;");
  table['<'] = output("&lt;");
  table['>'] = output("&gt;");
  table['"'] = output("&quot;");
  table['\''] = output("&apos;");
  return table;
}
constexpr std::array<AsciiOutput, 128> kAscii = makeAsciiTable();

char* writeUtf8(char* out, char32_t c) { return out + putUtf8(c, out); }

// The length of the well-formed UTF-8 sequence of two to four bytes that
// begins `text` at `i`, or 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t i) {
  char32_t ignored;
  return utf8SequenceAt(text, i, ignored);
}

}  // namespace

char* writeXmlText(char* out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      const AsciiOutput& o = kAscii[c];
      if (o.size == 0) {
        *out++ = static_cast<char>(c);
      } else {
        std::memcpy(out, o.text, o.size);
        out += o.size;
      }
      ++i;
      continue;
    }
    if (std::size_t length = utf8Length(text, i); length > 0) {
      // U+FFFE and U+FFFF are well-formed UTF-8 but no XML character.
      const bool nonCharacter =
          length == 3 && c == 0xEF &&
          static_cast<unsigned char>(text[i + 1]) == 0xBF &&
          static_cast<unsigned char>(text[i + 2]) >= 0xBE;
      if (nonCharacter) {
        out = std::copy(kReplacement.begin(), kReplacement.end(), out);
      } else {
        out = std::copy_n(text.data() + i, length, out);
      }
      i += length;
      continue;
    }
    if (char32_t mapped = windows1252Character(c); mapped != 0) {
      out = writeUtf8(out, mapped);
    } else {
      out = std::copy(kReplacement.begin(), kReplacement.end(), out);
    }
    ++i;
  }
  return out;
}

void appendXmlText(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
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
