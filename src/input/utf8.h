// UTF-8, both ways: whether a well-formed multi-byte sequence starts at a
// place in a text (RFC 3629: no overlong form, no surrogate, nothing above
// U+10FFFF), and a code point written as UTF-8; and the character of a byte
// of Windows-1252, which the outputs take any other byte for.  The pages,
// the maps, the overview and the UTF-16 reader share these.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvel {

// The length of the well-formed UTF-8 multi-byte sequence that starts at
// text[i], with its code point; 0 when none starts there.  C0, C1 and F5
// to FF lead no sequence, and the second byte's range rules out the other
// overlong forms (after E0 and F0), surrogates (after ED) and code points
// above U+10FFFF (after F4).
inline std::size_t utf8SequenceAt(std::string_view text, std::size_t i,
                                  char32_t& codePoint) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  codePoint = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3Fu);
  }
  return length;
}

// Writes `codePoint` (below U+110000) as UTF-8 at `out`; returns the byte
// count, 1 to 4.
inline std::size_t putUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

// The character of byte `c` in Windows-1252 (Latin-1 but for 0x80 to
// 0x9F), or 0 for the five bytes the code page leaves undefined.
inline char32_t windows1252Character(unsigned char c) {
  static constexpr std::array<char16_t, 32> kHigh = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
  };
  return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

}  // namespace quorvel
