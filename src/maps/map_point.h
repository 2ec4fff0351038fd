// What the maps show of one access point, read from the raw texts of its
// survey record: the position in signed degrees, the kind (which folder
// and symbol), the name, the channels heard, the time and the signal
// style.  Each function states what it gives for a text that does not parse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/signal_level.h"
#include "input/summary_reader.h"

namespace quorvel {

// Signed decimal degrees: north and east positive.
struct Position {
  double latitude = 0;
  double longitude = 0;
};

// Degrees from a hemisphere letter (`positive` or `negative`, either case)
// and unsigned decimal degrees ("40.1234567"; spaces around either are
// allowed).  Nothing for any other letter, a sign, an exponent or anything
// but digits and one decimal point.  The range is not checked here.
std::optional<double> signedDegrees(std::string_view hemisphere,
                                    std::string_view degrees, char positive,
                                    char negative);

// The record's position from latHemisphere + latitude and from longitude
// ("W 75.1234567").  Nothing when either is missing or not a number, when
// |latitude| > 90 or |longitude| > 180 (exporters write N 360 / E 720 for
// "no fix"), or when both are exactly 0 (the survey tool's "no fix").
std::optional<Position> positionOf(const AccessPointRecord& record);

// Appends `degrees` with at most 7 decimals, trailing zeros dropped and
// never in exponent form: "-75.1234567", "40.5", "0" (never "-0").
void appendDegrees(std::string& out, double degrees);
// As appendDegrees, into room for kDegreesSize bytes at `out`; returns the
// end of what was written.
inline constexpr std::size_t kDegreesSize = 32;
char* writeDegrees(char* out, double degrees);

// The channels a channel mask names, bit n for channel n, in increasing
// order, each after the first preceded by `separator`: "1, 6, 11".  Empty
// when the text is not a hexadecimal number of at most 64 bits (leading
// zeros aside) or names no channel.
std::string channelList(std::string_view channelBits,
                        std::string_view separator = ", ");
// As channelList, into room for kChannelListSize bytes at `out` (for a
// separator of at most two bytes); returns the end of what was written.
inline constexpr std::size_t kChannelListSize = 64 * 4;
char* writeChannelList(char* out, std::string_view channelBits,
                       std::string_view separator = ", ");
// The channels of a record, into room for kChannelListSize bytes: the list
// of its channel mask, or, when the mask names none (no bit holds a channel
// above 63, as of 5 GHz), its channel number; nothing when it has neither.
char* writeChannels(char* out, const AccessPointRecord& record,
                    std::string_view separator = ", ");
// The record's channel number as its text holds it ("149"), or empty when
// it has none (no text, 0, or not a number of at most five digits).
std::string_view channelNumber(const AccessPointRecord& record);

enum class PointKind { kEncrypted, kOpen, kAdHoc };
inline constexpr int kPointKinds = 3;

// Ad-hoc when the network type begins with "a", else encrypted when the
// flags hold the privacy bit, else open.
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

// The record's SSID without the one trailing space the record keeps.
std::string_view ssidOf(const AccessPointRecord& record);

// The name a map shows for `ssid`: itself, or "(hidden)" when it is empty
// or only spaces.
std::string_view displayName(std::string_view ssid);

// Appends "2004-06-13T17:05:01Z" from a date header text ("2004-06-13") and
// a first-seen time ("17:05:01 (GMT)" or "17:05:01") and returns true when
// both are valid; appends nothing and returns false otherwise.
bool appendIsoTime(std::string& out, std::string_view date,
                   std::string_view firstSeen);
// As appendIsoTime, into room for kIsoTimeSize bytes at `out`; returns the
// end of what was written, which is `out` when there is no time.
inline constexpr std::size_t kIsoTimeSize = 20;
char* writeIsoTime(char* out, std::string_view date,
                   std::string_view firstSeen);

}  // namespace quorvel
