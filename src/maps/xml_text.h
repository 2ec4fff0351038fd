// Outside text written into the XML of the maps.  Survey texts are bytes
// from anybody's radio in no declared character set, so they are read
// leniently (well-formed UTF-8 as such, any other byte as Windows-1252)
// and written so that every input gives a valid XML 1.0 document in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Appends `text` as UTF-8 character data that is safe both in element
// content and in a quoted attribute value:
//  - & < > " ' become entity references;
//  - tab, line feed and carriage return become character references, so
//    that no reader's normalisation of line ends or attributes alters them;
//  - other characters XML 1.0 forbids (the C0 controls, U+FFFE, U+FFFF)
//    and the five bytes Windows-1252 leaves undefined become U+FFFD;
//  - a byte that does not begin a well-formed UTF-8 sequence is taken as
//    one Windows-1252 character.
void appendXmlText(std::string& out, std::string_view text);

// As appendXmlText, into room the caller holds: at most
// kXmlTextGrowth * text.size() bytes are written from `out`.  Returns the
// end of what was written.
inline constexpr std::size_t kXmlTextGrowth = 6;
char* writeXmlText(char* out, std::string_view text);

// `html` with its tags removed: each "<" up to the next ">" goes, both
// included; a "<" with no ">" after it stays as text.  Entities are left
// as they are.
std::string withoutTags(std::string_view html);

}  // namespace quorvel
