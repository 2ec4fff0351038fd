#include "maps/json_text.h"

#include "input/utf8.h"

namespace quorvel {
namespace {

void appendEscape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4)
    out.push_back(kHex[(c >> shift) & 0xF]);
}

void appendAscii(std::string& out, char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\f':
      out.append("\\f");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '<':
      appendEscape(out, U'<');
      return;
  }
  if (static_cast<unsigned char>(c) < 0x20) {
    appendEscape(out, static_cast<unsigned char>(c));
  } else {
    out.push_back(c);
  }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      appendAscii(out, static_cast<char>(c));
      ++i;
      continue;
    }
    char32_t codePoint = 0;
    if (std::size_t length = utf8SequenceAt(text, i, codePoint); length > 0) {
      if (codePoint == 0x2028 || codePoint == 0x2029) {
        appendEscape(out, codePoint);
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    char32_t mapped = windows1252Character(c);
    if (mapped == 0) mapped = 0xFFFD;
    char bytes[4];
    out.append(bytes, putUtf8(mapped, bytes));
    ++i;
  }
  out.push_back('"');
}

}  // namespace quorvel
