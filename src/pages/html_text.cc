/*
 * Scans text and copies runs of unchanged bytes in one go. A run breaks only at a byte that must
 * be replaced: a markup character when markup is escaped, or the start of a well-formed UTF-8
 * sequence, which becomes a decimal reference. The template flag lets writeHtmlText and
 * writeUtf8AsReferences share one loop, differing only in whether markup is looked up.
 */
#include "pages/html_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "input/utf8.h"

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

// The markup characters, by byte.
constexpr std::array<bool, 256> kMarkup = [] {
  std::array<bool, 256> markup{};
  for (char c : {'&', '<', '>', '"', '\''}) {
    markup[static_cast<unsigned char>(c)] = true;
  }
  return markup;
}();

char* copy(char* out, std::string_view text) {
  // memcpy is skipped for empty text, whose data pointer may be null.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

template <bool kEscapeMarkup>
char* writeWithReferences(char* out, std::string_view text) {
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
    // taken is assigned only when there is no reference, so a markup byte is always consumed as
    // exactly one byte.
    if (reference.empty() &&
        (taken = utf8SequenceAt(text, i, codePoint)) == 0) {
      ++i;  // a byte above 127 that starts no sequence stays as it is
      continue;
    }
    // The pending run is flushed before the replacement so the output keeps the input's order.
    out = copy(out, text.substr(runStart, i - runStart));
    if (!reference.empty()) {
      out = copy(out, reference);
    } else {
      *out++ = '&';
      *out++ = '#';
      // Seven characters are enough, since the largest code point, 1114111, has seven digits.
      out = std::to_chars(out, out + 7, static_cast<std::uint32_t>(codePoint))
                .ptr;
      *out++ = ';';
    }
    i += taken;
    runStart = i;
  }
  // The run after the last replacement, or the whole text if nothing was replaced.
  return copy(out, text.substr(runStart));
}

}  // namespace

char* writeHtmlText(char* out, std::string_view text) {
  return writeWithReferences<true>(out, text);
}

char* writeUtf8AsReferences(char* out, std::string_view text) {
  return writeWithReferences<false>(out, text);
}

}  // namespace quorvel
