/*
 * Escapes text into a caller-supplied buffer, byte by byte, as the inside of a JSON string. ASCII
 * bytes go through a compile-time table of escapes. A byte above 127 that starts a well-formed
 * UTF-8 sequence is copied unchanged or escaped by its code point. Any other byte is mapped
 * through Windows-1252 and re-encoded as UTF-8. appendScriptText grows the string by the
 * worst-case factor, writes into the new space, then trims the string to what was written.
 */
#include "overview/script_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "input/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\\ufffd";

// What each ASCII byte becomes: itself (size 0 here) or an escape.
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
  // Every C0 control gets the replacement first, so the tab, line feed and carriage return entries
  // below must come after this loop to override it.
  for (int c = 0; c < 0x20; ++c) table[c] = output(kReplacement);
  table['\t'] = output("\\t");
  table['\n'] = output("\\n");
  table['\r'] = output("\\r");
  table['"'] = output("\\\"");
  table['\\'] = output("\\\\");
  table['<'] = output("\\u003c");
  table['>'] = output("\\u003e");
  table['&'] = output("\\u0026");
  return table;
}
constexpr std::array<AsciiOutput, 128> kAscii = makeAsciiTable();

char* put(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

}  // namespace

char* writeScriptText(char* out, std::string_view text) {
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
    char32_t codePoint = 0;
    if (std::size_t length = utf8SequenceAt(text, i, codePoint); length > 0) {
      if (codePoint == 0x2028) {
        out = put(out, "\\u2028");
      } else if (codePoint == 0x2029) {
        out = put(out, "\\u2029");
      } else if (codePoint == 0xFFFE || codePoint == 0xFFFF) {
        out = put(out, kReplacement);
      } else {
        out = std::copy_n(text.data() + i, length, out);
      }
      i += length;
      continue;
    }
    // This byte starts no sequence. For example, 0xE9 maps to a character that putUtf8 writes as
    // two bytes, while 0x81 maps to 0 and becomes the six-byte replacement.
    if (char32_t mapped = windows1252Character(c); mapped != 0) {
      out += putUtf8(mapped, out);
    } else {
      out = put(out, kReplacement);
    }
    ++i;
  }
  return out;
}

void appendScriptText(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  out.resize(size + kScriptTextGrowth * text.size());
  char* end = writeScriptText(out.data() + size, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace quorvel
