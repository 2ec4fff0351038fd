// One table row per access point: signal icon, MAC, SSID, maker, type
// icon, first-seen time, survey date, latitude, longitude and SNR.  Every
// text from the survey or the maker table is HTML-escaped on the way out.
// The row takes the maker's name; looking it up is the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/summary_reader.h"
#include "platform/buffered_file.h"

namespace quorvel {

// The signal icon: the "w" set when `flags` has the privacy bit 0x0010
// (an encrypted network), the plain set otherwise; the colour by SNR.  The
// sets differ at SNR 5.
std::string_view signalIcon(std::int32_t snr, std::int32_t flags);

// The type icon by the first character of the network type: "a" ad-hoc,
// "B" infrastructure, anything else nothing.
std::string_view typeIcon(std::string_view networkType);

// Appends the row up to and including the opening of the Manufacturer
// cell: what a page keeps of a row whose maker could not be looked up.
void writeRowUpToMaker(BufferedFile& page, const AccessPointRecord& record);

// Appends the whole row with `maker` in the Manufacturer cell: the
// table's name, where empty (a maker the table does not know) is written
// as one space, as the survey tool's pages have it; nothing (a run without
// a table) leaves the cell empty.
void writeAccessPointRow(BufferedFile& page, const AccessPointRecord& record,
                         std::string_view currentDate,
                         std::optional<std::string_view> maker);

}  // namespace quorvel
