// Survey text written as data for the overview's script: the inside of a
// JSON string that stands in an HTML <script> element.  The text is read
// as the maps read it (well-formed UTF-8 as such, any other byte as
// Windows-1252) and written so that no text can end the element, start
// markup, or break the script that parses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Writes `text` as the characters of a JSON string, without the quotes:
//  - " and \ are escaped, tab, line feed and carriage return as \t \n \r;
//  - < > & as \u003c \u003e \u0026, so that no "</script" or "<!--" can
//    stand in the element;
//  - U+2028 and U+2029 as \u2028 and \u2029, which older script parsers
//    took for line ends;
//  - the other C0 controls, U+FFFE, U+FFFF and the five bytes Windows-1252
//    leaves undefined as \ufffd, as the maps replace them;
//  - a byte that does not begin a well-formed UTF-8 sequence as its
//    Windows-1252 character in UTF-8.
// At most kScriptTextGrowth * text.size() bytes are written from `out`;
// returns the end of what was written.
inline constexpr std::size_t kScriptTextGrowth = 6;
char* writeScriptText(char* out, std::string_view text);

// As writeScriptText, appended to `out`.
void appendScriptText(std::string& out, std::string_view text);

}  // namespace quorvel
