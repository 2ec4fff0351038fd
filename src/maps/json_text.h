// Outside text written into JSON.  Survey texts are read as the maps read
// them (well-formed UTF-8 as such, any other byte as Windows-1252) and
// written as one JSON string that every reader takes back as that text,
// and that is safe inside an HTML script element too.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Appends `text` as a JSON string, quotes included (RFC 8259):
//  - " and \ are escaped with a backslash; the C0 controls become \b, \t,
//    \n, \f, \r or \u00XX;
//  - "<" becomes \u003c (so no text can close a script element), and
//    U+2028 and U+2029 become \u2028 and \u2029 (old JavaScript takes
//    them as line ends inside a string);
//  - a byte that does not begin a well-formed UTF-8 sequence is taken as
//    one Windows-1252 character, and the five bytes Windows-1252 leaves
//    undefined become U+FFFD.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace quorvel
