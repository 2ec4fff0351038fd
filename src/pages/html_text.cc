#include "pages/html_text.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace quorvel {
namespace {

std::string_view referenceFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&#39;";
    default:
      return {};
  }
}

// The length of the well-formed UTF-8 multi-byte sequence that starts at
// text[i], with its code point; 0 when none starts there.  C0, C1 and F5
// to FF lead no sequence, and the second byte's range rules out the other
// overlong forms (after E0 and F0), surrogates (after ED) and code points
// above U+10FFFF (after F4).
std::size_t utf8SequenceAt(std::string_view text, std::size_t i,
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

// The markup characters, by byte.
constexpr std::array<bool, 256> kMarkup = [] {
  std::array<bool, 256> markup{};
  for (char c : {'&', '<', '>', '"', '\''}) {
    markup[static_cast<unsigned char>(c)] = true;
  }
  return markup;
}();

template <bool kEscapeMarkup>
void appendWithReferences(std::string& out, std::string_view text) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Plain text, the common case, is only scanned, then copied at once.
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 && !(kEscapeMarkup && kMarkup[b])) {
      ++i;
      continue;
    }
    const std::string_view reference =
        kEscapeMarkup ? referenceFor(text[i]) : std::string_view();
    char32_t codePoint = 0;
    std::size_t taken = 1;
    if (reference.empty() &&
        (taken = utf8SequenceAt(text, i, codePoint)) == 0) {
      ++i;  // a byte above 127 that starts no sequence stays as it is
      continue;
    }
    out.append(text, runStart, i - runStart);
    if (!reference.empty()) {
      out.append(reference);
    } else {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits,
                                     static_cast<std::uint32_t>(codePoint))
                           .ptr;
      out.append("&#").append(digits, end).push_back(';');
    }
    i += taken;
    runStart = i;
  }
  out.append(text, runStart);
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
  appendWithReferences<true>(out, text);
}

void appendUtf8AsReferences(std::string& out, std::string_view text) {
  appendWithReferences<false>(out, text);
}

}  // namespace quorvel
