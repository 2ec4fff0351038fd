// One table row per access point: signal icon, MAC, SSID, maker, type
// icon, first-seen time, survey date, latitude, longitude and SNR.  Every
// text from the survey or the maker table is HTML-escaped on the way out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "input/manufacturer_table.h"
#include "input/summary_reader.h"

namespace quorvel {

// The signal icon: the "w" set when `flags` has the privacy bit 0x0010
// (an encrypted network), the plain set otherwise; the colour by SNR.  The
// sets differ at SNR 5.
std::string_view signalIcon(std::int32_t snr, std::int32_t flags);

// The type icon by the first character of the network type: "a" ad-hoc,
// "B" infrastructure, anything else nothing.
std::string_view typeIcon(std::string_view networkType);

// Writes the whole row.  The maker is looked up once the Manufacturer cell
// is open; when the table cannot be opened the row stops there and false
// is returned.
bool writeAccessPointRow(std::ostream& page, const AccessPointRecord& record,
                         std::string_view currentDate,
                         ManufacturerTable& manufacturers);

}  // namespace quorvel
