#include "pages/access_point_row.h"

#include <string>

#include "pages/html_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kCellOpen = "    <td><div align=\"center\">";
constexpr std::string_view kCellClose = "</div></td>\n";

void appendCell(std::string& row, std::string_view markup) {
  row.append(kCellOpen).append(markup).append(kCellClose);
}

void appendEscapedCell(std::string& row, std::string_view text) {
  row.append(kCellOpen);
  appendEscaped(row, text);
  row.append(kCellClose);
}

}  // namespace

std::string_view signalIcon(std::int32_t snr, std::int32_t flags) {
  constexpr std::int32_t kPrivacyBit = 0x0010;  // WEP or WPA
  if ((flags & kPrivacyBit) != 0) {
    if (snr <= 5) return "<img src=\"wred.gif\">";
    if (snr <= 9) return "<img src=\"worange.gif\">";
    if (snr <= 14) return "<img src=\"wyellow.gif\">";
    if (snr <= 19) return "<img src=\"wltgreen.gif\">";
    return "<img src=\"wgreen.gif\">";
  }
  if (snr <= 4) return "<img src=\"red.gif\">";
  if (snr <= 9) return "<img src=\"orange.gif\">";
  if (snr <= 14) return "<img src=\"yellow.gif\">";
  if (snr <= 19) return "<img src=\"ltgreen.gif\">";
  return "<img src=\"green.gif\">";
}

std::string_view typeIcon(std::string_view networkType) {
  if (networkType.empty()) return {};
  if (networkType.front() == 'a') return "<img src=\"p2p.gif\">";
  if (networkType.front() == 'B') return "<img src=\"ap.gif\">";
  return {};
}

bool writeAccessPointRow(std::ostream& page, const AccessPointRecord& record,
                         std::string_view currentDate,
                         ManufacturerTable& manufacturers) {
  // The row is composed in memory and goes to the page in two pieces: up to
  // the opening of the Manufacturer cell, which the page keeps when the
  // table cannot be opened, and the rest.
  std::string row;
  row.reserve(1024);
  row.append("  <tr>\n");
  appendCell(row, signalIcon(record.snr, record.flags));

  row.append(kCellOpen);
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) row.push_back(':');
    appendEscaped(row, record.macOctets[i]);
  }
  row.append(kCellClose);

  appendEscapedCell(row, record.ssid);
  row.append(kCellOpen);
  page.write(row.data(), static_cast<std::streamsize>(row.size()));
  row.clear();

  std::string key = record.macOctets[0];
  key.append(record.macOctets[1]).append(record.macOctets[2]);
  std::optional<std::string_view> maker =
      manufacturers.lookupManufacturer(key);
  if (!maker) return false;
  appendEscaped(row, *maker);
  row.append(kCellClose);

  appendCell(row, typeIcon(record.networkType));
  appendEscapedCell(row, record.firstSeen);
  appendEscapedCell(row, currentDate);

  row.append(kCellOpen);
  appendEscaped(row, record.latHemisphere);
  row.push_back(' ');
  appendEscaped(row, record.latitude);
  row.append(kCellClose);

  appendEscapedCell(row, record.longitude);
  appendEscapedCell(row, record.snrText);
  row.append("  </tr>\n");
  page.write(row.data(), static_cast<std::streamsize>(row.size()));
  return true;
}

}  // namespace quorvel
