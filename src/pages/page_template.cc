/*
 * Holds the fixed markup of every page and writes it in order. First comes the head through the
 * title. Then the title again in the banner, the created-by line and the table's header row. Each
 * page ends with the footer, which names the survey source and the program's address. Each writer
 * appends through a BufferedFile::Cursor, whose text counts once the cursor is destroyed at the
 * function's end.
 */
#include "pages/page_template.h"

#include <string>

#include "pages/html_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kHeadStart =
    "<html>\n"
    "<head>\n"
    "<title>";

// This text opens the banner paragraph, so writePageHeadFromBanner starts by writing the title
// straight into it.
constexpr std::string_view kHeadAfterTitle =
    "</title>\n"
    "<meta http-equiv=\"description\" content=\"Created by OSKAVIR's Net "
    "Stumbler HTML Summary App\">\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=iso-8859-1\">\n"
    "</head>\n"
    "\n"
    "<body>\n"
    "<p align=\"center\"><font size=\"5\"><strong><img src=\"earth.gif\" "
    "width=\"32\" height=\"32\" align=\"middle\"> ";

constexpr std::string_view kBannerEnd =
    " <img src=\"orinoco.gif\" width=\"32\" height=\"19\" "
    "align=\"absbottom\"><br></strong>\n";

// The link is split in two so the program's address can go between the parts. Later pages take the
// plain form instead.
constexpr std::string_view kCreatedByLinkStart =
    "<font size=\"3\">Created by <a href=\"";
constexpr std::string_view kCreatedByLinkEnd =
    "\">Quorvel</a></font></font></p>\n";
constexpr std::string_view kCreatedByPlain =
    "<font size=\"3\">Created by Quorvel</font></font></p>\n";

constexpr std::string_view kTableHeader =
    "<table width=\"90%\" border=\"1\" align=\"center\">\n"
    "  <tr> \n"
    "    <td></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>MAC</strong>"
    "</font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>SSID</strong>"
    "</font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>Manufacturer"
    "</strong></font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>Type</strong>"
    "</font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>First Seen"
    "</strong></font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>Date</strong>"
    "</font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>Latitude"
    "</strong></font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>Longitude"
    "</strong></font></div></td>\n"
    "    <td><div align=\"center\"><font size=\"4\"><strong>SNR</strong>"
    "</font></div></td>\n"
    "  </tr>\n";

// The footer wraps two inserts: the survey source after "Survey data from ", and the program's
// address, used both as the link target and as its text.
constexpr std::string_view kFooterStart =
    "<p align=\"center\"><font size=\"2\">\n"
    "Made with Quorvel, the survey summary to HTML converter by OSKAVIR<br>\n"
    "Survey data from ";

constexpr std::string_view kFooterAfterSource =
    "<br>\n"
    "For the latest version please visit <a href=\"";

constexpr std::string_view kFooterEnd =
    "</a></font></p>\n"
    "</body>\n"
    "</html>";

void appendTitle(BufferedFile::Cursor& page, std::string_view pageTitle) {
  // The escape may write up to kUtf8AsReferencesGrowth bytes for each title byte. A title too long
  // for one piece goes out in pieces, and a full buffer may be flushed between them.
  page.appendEscaped(pageTitle, kUtf8AsReferencesGrowth, writeUtf8AsReferences);
}

}  // namespace

// The title is the user's, markup and all; only its UTF-8 characters are
// turned into references, for the ISO-8859-1 the head declares.
void writePageHeadToTitleEnd(BufferedFile& file, std::string_view pageTitle) {
  BufferedFile::Cursor page(file);
  page.append(kHeadStart);
  appendTitle(page, pageTitle);
  page.append(kHeadAfterTitle);
}

void writePageHeadFromBanner(BufferedFile& file, std::string_view pageTitle,
                             PageHeadKind kind) {
  BufferedFile::Cursor page(file);
  appendTitle(page, pageTitle);
  page.append(kBannerEnd);
  // Only the first page links to the program's address.
  if (kind == PageHeadKind::kFirstPage) {
    page.append(kCreatedByLinkStart);
    page.append(kProgramAddress);
    page.append(kCreatedByLinkEnd);
  } else {
    page.append(kCreatedByPlain);
  }
  page.append(kTableHeader);
}

void writePageFooter(BufferedFile& file, std::string_view surveyData) {
  BufferedFile::Cursor page(file);
  page.append(kFooterStart);
  page.append(surveyData);
  page.append(kFooterAfterSource);
  page.append(kProgramAddress);
  // The quote and ">" close the href opened by kFooterAfterSource, and the address is then
  // repeated as the link's text.
  page.append("\">");
  page.append(kProgramAddress);
  page.append(kFooterEnd);
}

void writeClosingBlock(BufferedFile& page, std::string_view surveyData) {
  // The last page has no page-number block, so its table ends right before the footer.
  page.append("</table>\n");
  writePageFooter(page, surveyData);
}

}  // namespace quorvel
