#include "maps/xml_text.h"

#include <array>
#include <cstdint>

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Windows-1252 from 0x80 to 0x9F; 0 where the code page defines nothing.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// What each ASCII byte needs: nullptr when it is copied as it is, else its
// replacement.
constexpr std::array<const char*, 128> makeAsciiTable() {
  std::array<const char*, 128> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = "\xEF\xBF\xBD";
  table['\t'] = "&#9;";
  table['\n'] = "&#10;";
  table['\r'] = "&#13;";
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  table['"'] = "&quot;";
  table['\''] = "&apos;";
  return table;
}
constexpr std::array<const char*, 128> kAscii = makeAsciiTable();

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool inRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence of two to four bytes that
// begins `text` at `i`, or 0 when there is none (overlong forms, surrogates
// and values above U+10FFFF are not well-formed).
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
  };
  const unsigned char lead = at(0);
  if (inRange(lead, 0xC2, 0xDF)) return inRange(at(1), 0x80, 0xBF) ? 2 : 0;
  if (inRange(lead, 0xE0, 0xEF)) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (inRange(lead, 0xF0, 0xF4)) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(at(1), low, high) && inRange(at(2), 0x80, 0xBF) &&
                   inRange(at(3), 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

}  // namespace

void appendXmlText(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII goes in runs.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c >= 0x80 || kAscii[c] != nullptr) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) return;

    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.append(kAscii[c]);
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
        out.append(kReplacement);
      } else {
        out.append(text.data() + i, length);
      }
      i += length;
      continue;
    }
    if (c >= 0xA0) {
      appendUtf8(out, c);
    } else if (char16_t mapped = kCp1252High[c - 0x80]; mapped != 0) {
      appendUtf8(out, mapped);
    } else {
      out.append(kReplacement);
    }
    ++i;
  }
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
