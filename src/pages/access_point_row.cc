#include "pages/access_point_row.h"

#include <string>

#include "pages/html_text.h"

namespace quorvel {
namespace {

constexpr std::string_view kCellOpen = "    <td><div align=\"center\">";
constexpr std::string_view kCellClose = "</div></td>\n";

void writeCell(std::ostream& page, std::string_view markup) {
  page << kCellOpen << markup << kCellClose;
}

void writeEscapedCell(std::ostream& page, std::string_view text) {
  page << kCellOpen;
  writeEscaped(page, text);
  page << kCellClose;
}

}  // namespace

std::string_view signalIcon(std::int32_t snr, std::int32_t flags) {
  if (flags == 11) {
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
  page << "  <tr>\n";
  writeCell(page, signalIcon(record.snr, record.flags));

  page << kCellOpen;
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) page << ':';
    writeEscaped(page, record.macOctets[i]);
  }
  page << kCellClose;

  writeEscapedCell(page, record.ssid);

  page << kCellOpen;
  std::string key = record.macOctets[0] + record.macOctets[1] +
                    record.macOctets[2];
  std::optional<std::string_view> maker =
      manufacturers.lookupManufacturer(key);
  if (!maker) return false;
  writeEscaped(page, *maker);
  page << kCellClose;

  writeCell(page, typeIcon(record.networkType));
  writeEscapedCell(page, record.firstSeen);
  writeEscapedCell(page, currentDate);

  page << kCellOpen;
  writeEscaped(page, record.latHemisphere);
  page << ' ';
  writeEscaped(page, record.latitude);
  page << kCellClose;

  writeEscapedCell(page, record.longitude);
  writeEscapedCell(page, record.snrText);
  page << "  </tr>\n";
  return true;
}

}  // namespace quorvel
