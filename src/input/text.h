// Character rules shared by the readers, the maps and quorvel-macs, kept
// in one place so that a hexadecimal digit or a trimmed name means the
// same thing in each of them.  Header only: quorvel-macs links none of the
// conversion's code.
#pragma once

#include <string_view>

namespace quorvel {

// What quorvel-macs trims off a registry's names: every ASCII space.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// character.
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `c` in lower case where it is an ASCII capital; any other byte as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `a` and `b` are the same but for the case of ASCII letters.
constexpr bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

// `text` without the characters of `spaces` at either end; the survey's
// texts pad with plain spaces only, so that is the default.
constexpr std::string_view trimmed(std::string_view text,
                                   std::string_view spaces = " ") {
  // A loop at each end: the readers trim millions of short fields.
  const auto isSpace = [spaces](char c) {
    for (char s : spaces) {
      if (c == s) return true;
    }
    return false;
  };
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isSpace(text[first])) ++first;
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace quorvel
