// Writing outside text into a page.  Survey texts and maker names come from
// anybody's radio, so they are escaped.  The pages declare ISO-8859-1, so
// each well-formed UTF-8 character beyond ASCII is written as a character
// reference; every other byte above 127 passes unchanged.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Appends `text` to `out` with & < > " ' as character references, and
// each UTF-8 character as appendUtf8AsReferences writes it.
void appendEscaped(std::string& out, std::string_view text);

// Appends `text` to `out` with each well-formed UTF-8 multi-byte sequence
// (no overlong form, no surrogate, nothing above U+10FFFF) as a decimal
// character reference ("&#233;"); every other byte, markup included, is
// appended as it is.  Each sequence is judged on its own, so a text may
// mix UTF-8 with other 8-bit text.
void appendUtf8AsReferences(std::string& out, std::string_view text);

}  // namespace quorvel
