// Writing outside text into a page.  Survey texts and maker names come from
// anybody's radio, so they are escaped.  The pages declare ISO-8859-1, so
// each well-formed UTF-8 character beyond ASCII is written as a character
// reference; every other byte above 127 passes unchanged.  Both writers
// have the shape of BufferedFile::Escape: each writes at most its growth
// times the text's size from `out` and returns the end of what it wrote.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

// `text` with & < > " ' as character references, and each UTF-8
// character as writeUtf8AsReferences writes it.  '"' is "&quot;", the
// most a byte grows by.
inline constexpr std::size_t kHtmlTextGrowth = 6;
char* writeHtmlText(char* out, std::string_view text);

// `text` with each well-formed UTF-8 multi-byte sequence (no overlong
// form, no surrogate, nothing above U+10FFFF) as a decimal character
// reference ("&#233;"); every other byte, markup included, as it is.
// Each sequence is judged on its own, so a text may mix UTF-8 with other
// 8-bit text.  Two bytes up to U+07FF become seven ("&#2047;"), the most a
// byte grows by.
inline constexpr std::size_t kUtf8AsReferencesGrowth = 4;
char* writeUtf8AsReferences(char* out, std::string_view text);

}  // namespace quorvel
