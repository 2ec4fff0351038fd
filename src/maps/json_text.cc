/*
 * Builds at compile time the ASCII escape table for JSON strings and passes non-ASCII characters
 * to a callback, both through writeLenientText.
 */
#include "maps/json_text.h"

#include "input/ascii_escapes.h"

namespace quorvel {
namespace {

constexpr std::string_view kReplacement = "\\ufffd";

constexpr AsciiTable makeAsciiTable() {
  AsciiTable table{};
  // Every control below space starts as the replacement; tab, line feed and carriage return are
  // overridden after it, so this loop must come first.
  for (int c = 0; c < 0x20; ++c) table[c] = asciiOutput(kReplacement);
  table['\t'] = asciiOutput("\\t");
  table['\n'] = asciiOutput("\\n");
  table['\r'] = asciiOutput("\\r");
  table['"'] = asciiOutput("\\\"");
  table['\\'] = asciiOutput("\\\\");
  table['<'] = asciiOutput("\\u003c");
  table['>'] = asciiOutput("\\u003e");
  table['&'] = asciiOutput("\\u0026");
  return table;
}
constexpr AsciiTable kAscii = makeAsciiTable();

}  // namespace

char* writeJsonText(char* out, std::string_view text) {
  return writeLenientText(out, text, kAscii, kReplacement, [](char32_t c) {
    if (c == 0x2028) return std::string_view("\\u2028");
    if (c == 0x2029) return std::string_view("\\u2029");
    // Any other character gets an empty view and so no escape of its own.
    return c == 0xFFFE || c == 0xFFFF ? kReplacement : std::string_view();
  });
}

void appendJsonText(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  // Grows `out` to the worst case of kJsonTextGrowth bytes per input byte, then trims to the real
  // end: for "a" it grows by 6 and keeps 1.
  out.resize(size + kJsonTextGrowth * text.size());
  char* end = writeJsonText(out.data() + size, text);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  appendJsonText(out, text);
  out.push_back('"');
}

}  // namespace quorvel
