// Survey text written into JSON: the GeoJSON map's strings and the
// overview's data, which stands inside an HTML <script> element.  The text
// is read as every output reads it (well-formed UTF-8 as such, any other
// byte as Windows-1252) and written so that every JSON reader takes it back
// as that text, and no text can end the element, start markup, or break
// the script that parses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// Writes `text` as the characters of a JSON string, without the quotes:
//  - " and \ are escaped, tab, line feed and carriage return as \t \n \r;
//  - < > & as \u003c \u003e \u0026, so that no "</script" or "<!--" can
//    stand in a script element;
//  - U+2028 and U+2029 as \u2028 and \u2029, which older script parsers
//    took for line ends;
//  - the other C0 controls, U+FFFE, U+FFFF and the five bytes Windows-1252
//    leaves undefined as \ufffd, as the KML and GPX maps replace them;
//  - a byte that does not begin a well-formed UTF-8 sequence as its
//    Windows-1252 character in UTF-8.
// At most kJsonTextGrowth * text.size() bytes are written from `out`;
// returns the end of what was written.
inline constexpr std::size_t kJsonTextGrowth = 6;
char* writeJsonText(char* out, std::string_view text);

// As writeJsonText, appended to `out`.
void appendJsonText(std::string& out, std::string_view text);

// As appendJsonText, between double quotes: one JSON string.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace quorvel
