// What the maps show of one access point, from its record: the kind (which
// folder and symbol), the name, the channels heard and the signal style,
// and how degrees are written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/signal_level.h"
#include "record/access_point_record.h"
#include "record/record_texts.h"

namespace quorvel {

// Appends `degrees` with at most 7 decimals, trailing zeros dropped and
// never in exponent form: "-75.1234567", "40.5", "0" (never "-0").
void appendDegrees(std::string& out, double degrees);
// As appendDegrees, into room for kDegreesSize bytes at `out`; returns the
// end of what was written.
inline constexpr std::size_t kDegreesSize = 32;
char* writeDegrees(char* out, double degrees);

// The channels of a channel mask, bit n for channel n, in increasing order,
// each after the first preceded by `separator`: "1, 6, 11"; empty when the
// mask names none.
std::string channelList(std::uint64_t mask, std::string_view separator = ", ");
// As channelList, into room for kChannelListSize bytes at `out` (for a
// separator of at most two bytes); returns the end of what was written.
inline constexpr std::size_t kChannelListSize = 64 * 4;
char* writeChannelList(char* out, std::uint64_t mask,
                       std::string_view separator = ", ");
// The channels of a record, into room for kChannelListSize bytes: the list
// of its channel mask, or, when the mask names none (no bit holds a channel
// above 63, as of 5 GHz), its channel number; nothing when it has neither.
char* writeChannels(char* out, const AccessPointRecord& record,
                    std::string_view separator = ", ");
// The record's channel number as its text holds it ("149", "06"), or empty
// when it has none.
std::string_view channelNumber(const AccessPointRecord& record);

enum class PointKind { kEncrypted, kOpen, kAdHoc };
inline constexpr int kPointKinds = 3;

// Ad-hoc for an ad-hoc network, else encrypted when the flags hold the
// privacy bit, else open.
PointKind kindOf(const AccessPointRecord& record);

// "Encrypted", "Open" or "Ad-hoc".
std::string_view kindName(PointKind kind);

// The ten signal styles, each named as its icon without ".gif".
inline constexpr std::array<std::string_view, 10> kSignalStyles = {
    "wgreen", "wltgreen", "wyellow", "worange", "wred",
    "green",  "ltgreen",  "yellow",  "orange",  "red"};

// The style for a signal: the "w" set for encrypted networks, the plain set
// otherwise, the colour by signalLevel, as the pages' icons.
std::string_view signalStyle(std::int32_t snr, bool encrypted);

// Appends the record's address as the survey writes it: the octets' texts
// joined by ":".
void appendMac(std::string& out, const AccessPointRecord& record);

// The name a map shows for `ssid`: itself, or "(hidden)" when it is empty
// or only spaces.
std::string_view displayName(std::string_view ssid);

}  // namespace quorvel
