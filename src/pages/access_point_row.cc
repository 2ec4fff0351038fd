/*
 * Writes one access-point table row into a BufferedFile through a Cursor, with each cell wrapped
 * in the same centred div. writeUpToMaker writes the prefix that both public writers share, and it
 * leaves the Manufacturer cell open. writeAccessPointRow then fills and closes that cell and
 * writes the remaining cells. Survey text goes through writeHtmlText together with its growth
 * bound, while icons are fixed markup appended as they are.
 */
#include "pages/access_point_row.h"

#include <string>

#include "input/signal_level.h"
#include "pages/html_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kCellOpen = "    <td><div align=\"center\">";
constexpr std::string_view kCellClose = "</div></td>\n";

// The writer and its bound travel together in the Escape shape: at most kHtmlTextGrowth bytes per
// input byte.
void appendEscaped(BufferedFile::Cursor& row, std::string_view text) {
  row.appendEscaped(text, kHtmlTextGrowth, writeHtmlText);
}

// Only for markup that is already fit for the page, such as the icons. Survey text goes through
// appendEscapedCell instead.
void appendCell(BufferedFile::Cursor& row, std::string_view markup) {
  row.append(kCellOpen);
  row.append(markup);
  row.append(kCellClose);
}

void appendEscapedCell(BufferedFile::Cursor& row, std::string_view text) {
  row.append(kCellOpen);
  appendEscaped(row, text);
  row.append(kCellClose);
}

void writeUpToMaker(BufferedFile::Cursor& page,
                    const AccessPointRecord& record) {
  page.append("  <tr>\n");
  appendCell(page, signalIcon(record.snr, record.flags));

  page.append(kCellOpen);
  // Each octet is escaped on its own and joined by colons, so {"00","06","25","a1","b2","c3"}
  // gives 00:06:25:a1:b2:c3.
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) page.append(":");
    appendEscaped(page, record.macOctets[i]);
  }
  page.append(kCellClose);

  appendEscapedCell(page, record.ssid);
  // This cell is left open on purpose: the caller writes the maker or nothing into it and then
  // closes it.
  page.append(kCellOpen);
}

}  // namespace

std::string_view signalIcon(std::int32_t snr, std::int32_t flags) {
  // By SignalLevel, red first: the "w" set for encrypted networks.
  static constexpr std::string_view kIcons[2][5] = {
      {"<img src=\"red.gif\">", "<img src=\"orange.gif\">",
       "<img src=\"yellow.gif\">", "<img src=\"ltgreen.gif\">",
       "<img src=\"green.gif\">"},
      {"<img src=\"wred.gif\">", "<img src=\"worange.gif\">",
       "<img src=\"wyellow.gif\">", "<img src=\"wltgreen.gif\">",
       "<img src=\"wgreen.gif\">"}};
  const bool encrypted = (flags & kPrivacyFlag) != 0;
  // encrypted converts to row 0 or 1, and the signal level picks one of the five colours in that
  // row, red first.
  return kIcons[encrypted][static_cast<int>(signalLevel(snr, encrypted))];
}

std::string_view typeIcon(std::string_view networkType) {
  if (networkType.empty()) return {};
  // Only the first character counts, and case matters, so "bss" and "Ad-hoc" get no icon.
  if (networkType.front() == 'a') return "<img src=\"p2p.gif\">";
  if (networkType.front() == 'B') return "<img src=\"ap.gif\">";
  return {};
}

void writeRowUpToMaker(BufferedFile& file, const AccessPointRecord& record) {
  BufferedFile::Cursor page(file);
  writeUpToMaker(page, record);
}

void writeAccessPointRow(BufferedFile& file, const AccessPointRecord& record,
                         std::string_view currentDate,
                         std::optional<std::string_view> maker) {
  BufferedFile::Cursor page(file);
  writeUpToMaker(page, record);
  // maker->empty() is read only when a maker is set, so nullopt writes nothing between the cell's
  // opening and its close.
  if (maker) appendEscaped(page, maker->empty() ? " " : *maker);
  page.append(kCellClose);

  appendCell(page, typeIcon(record.networkType));
  appendEscapedCell(page, record.firstSeen);
  appendEscapedCell(page, currentDate);

  page.append(kCellOpen);
  // Hemisphere and latitude share one cell, separated by a space, as in "N 40.1234567".
  appendEscaped(page, record.latHemisphere);
  page.append(" ");
  appendEscaped(page, record.latitude);
  page.append(kCellClose);

  appendEscapedCell(page, record.longitude);
  appendEscapedCell(page, record.snrText);
  page.append("  </tr>\n");
}

}  // namespace quorvel
