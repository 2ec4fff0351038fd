// The fixed text of every page: the head with the title banner and the
// table's header row, the footer, and the closing block of the last page.
// The title is the user's: written as it stands, markup included, with only
// its UTF-8 characters as character references.
#pragma once

#include <string>
#include <string_view>

#include "platform/buffered_file.h"

namespace quorvel {

// The program's web page, named in the first page's head, in every footer
// and in the console farewell.
inline constexpr std::string_view kProgramAddress = "https://quorvel.example/";

// The first page names the program as a link, later pages as plain text.
enum class PageHeadKind { kFirstPage, kLaterPage };

// The head, up to and including the table's header row, appended to
// `page` in two parts, so that a writer can send the first out before the
// second: up to the <title> element's end, then the rest.  The title
// stands once in each part.
void writePageHeadToTitleEnd(BufferedFile& page, std::string_view pageTitle);
void writePageHeadFromBanner(BufferedFile& page, std::string_view pageTitle,
                             PageHeadKind kind);

// Ends every page; the last thing written is "</html>" with no line break.
// `surveyData` completes "Survey data from ": what the inputs were.
void writePageFooter(BufferedFile& page, std::string_view surveyData);

// Ends the page that is open when the summary is exhausted: the table's
// end and the footer, with no page number and no links.
void writeClosingBlock(BufferedFile& page, std::string_view surveyData);

}  // namespace quorvel
