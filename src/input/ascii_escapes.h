// Outside text written into a document (the maps' XML, the overview's
// script data), read as every output reads survey text: well-formed UTF-8
// as such, any other byte as Windows-1252.  Each ASCII byte becomes itself
// or an escape of at most seven bytes, looked up in a table made at compile
// time; each writer says what its other characters become.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "input/utf8.h"

namespace quorvel {

struct AsciiOutput {
  char text[7] = {};
  unsigned char size = 0;  // 0: the byte itself
};
using AsciiTable = std::array<AsciiOutput, 128>;

constexpr AsciiOutput asciiOutput(std::string_view text) {
  AsciiOutput o;
  for (std::size_t i = 0; i < text.size(); ++i) o.text[i] = text[i];
  o.size = static_cast<unsigned char>(text.size());
  return o;
}

// Writes the byte `c` (below 0x80) at `out` as `table` says; returns the
// end of what was written.
inline char* writeAscii(char* out, const AsciiTable& table, unsigned char c) {
  const AsciiOutput& o = table[c];
  if (o.size == 0) {
    *out = static_cast<char>(c);
    return out + 1;
  }
  std::memcpy(out, o.text, o.size);
  return out + o.size;
}

// Writes `text` at `out` and returns the end of what was written: ASCII as
// `ascii` says; a well-formed UTF-8 sequence as `special(codePoint)` says
// (text to write instead), or as it is when that is empty; any other byte
// as its Windows-1252 character, or `replacement` for the five bytes the
// code page leaves undefined.
template <typename Special>
char* writeLenientText(char* out, std::string_view text,
                       const AsciiTable& ascii, std::string_view replacement,
                       Special special) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out = writeAscii(out, ascii, c);
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    if (std::size_t length = utf8SequenceAt(text, i, codePoint); length > 0) {
      const std::string_view instead = special(codePoint);
      out = instead.empty() ? std::copy_n(text.data() + i, length, out)
                            : std::copy(instead.begin(), instead.end(), out);
      i += length;
      continue;
    }
    if (char32_t mapped = windows1252Character(c); mapped != 0) {
      out += putUtf8(mapped, out);
    } else {
      out = std::copy(replacement.begin(), replacement.end(), out);
    }
    ++i;
  }
  return out;
}

}  // namespace quorvel
