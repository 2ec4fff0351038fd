/*
 * Turns an access point's record into the pieces the maps print: degree text with at most seven
 * decimals, channel lists from the channel mask with a fallback to the channel number, the kind
 * that picks folder and symbol, the signal style name, the joined address and the shown name. Each
 * write* function fills a caller's buffer of the stated size and returns the end of its text. The
 * append* and string forms wrap them with a stack buffer.
 */
#include "maps/map_point.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "input/text.h"

namespace quorvel {
char* writeDegrees(char* out, double degrees) {
  // NaN fails this test too, so NaN and very large values go to to_chars; below 1e9 the product
  // with 1e7 stays under 1e16, well inside the int64 range.
  if (!(std::fabs(degrees) < 1e9)) {
    // Far beyond any position (or not a number): the library's rounding.
    auto [end, error] = std::to_chars(out, out + kDegreesSize, degrees,
                                      std::chars_format::fixed, 7);
    return error == std::errc() ? end : out;
  }
  // In units of 1e-7 degree, which the product rounds to the nearest unit
  // (only a tie in the eighth decimal can come out one unit apart).
  std::int64_t units = std::llround(degrees * 1e7);
  // The sign is taken from the rounded units, so -0.0 and -0.00000004 both become 0 units and
  // print "0", never "-0".
  if (units < 0) {
    *out++ = '-';
    units = -units;
  }
  const std::int64_t whole = units / 10000000;
  std::int64_t fraction = units % 10000000;
  out = std::to_chars(out, out + kDegreesSize, whole).ptr;
  if (fraction != 0) {
    int digits = 7;
    // Trailing zeros are dropped first: 40.5 is 405000000 units, fraction 5000000, which leaves
    // fraction 5 over one digit, giving "40.5".
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    *out++ = '.';
    // The digits are filled from the right, so the fraction's leading zeros stay: 1e-5 is 100
    // units, fraction 1 over five digits, giving "0.00001".
    for (int i = digits - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    out += digits;
  }
  return out;
}

void appendDegrees(std::string& out, double degrees) {
  char text[kDegreesSize];
  out.append(text,
             static_cast<std::size_t>(writeDegrees(text, degrees) - text));
}

char* writeChannelList(char* out, std::uint64_t mask,
                       std::string_view separator) {
  char* const start = out;
  // Bits go from channel 0 upward while the mask shifts, so the loop stops after the highest set
  // bit; channels stay below 64, so each takes at most two digits.
  for (int channel = 0; mask != 0; ++channel, mask >>= 1) {
    if ((mask & 1) == 0) continue;
    if (out != start) out = std::copy(separator.begin(), separator.end(), out);
    if (channel >= 10) *out++ = static_cast<char>('0' + channel / 10);
    *out++ = static_cast<char>('0' + channel % 10);
  }
  return out;
}

char* writeChannels(char* out, const AccessPointRecord& record,
                    std::string_view separator) {
  char* end = writeChannelList(out, record.channelMask, separator);
  // Any channel from the mask wins; the number text is used only when the mask named none.
  if (end != out) return end;
  const std::string_view channel = channelNumber(record);
  return std::copy(channel.begin(), channel.end(), out);
}

std::string_view channelNumber(const AccessPointRecord& record) {
  return record.channel > 0 ? trimmed(record.lastChannel) : std::string_view();
}

std::string channelList(std::uint64_t mask, std::string_view separator) {
  char text[kChannelListSize];
  return std::string(text, writeChannelList(text, mask, separator));
}

PointKind kindOf(const AccessPointRecord& record) {
  // Ad-hoc is tested before the privacy bit, so an ad-hoc network with privacy set is still
  // kAdHoc.
  if (record.adHoc) return PointKind::kAdHoc;
  return (record.flags & kPrivacyFlag) != 0 ? PointKind::kEncrypted
                                            : PointKind::kOpen;
}

std::string_view kindName(PointKind kind) {
  switch (kind) {
    case PointKind::kEncrypted:
      return "Encrypted";
    case PointKind::kOpen:
      return "Open";
    case PointKind::kAdHoc:
      return "Ad-hoc";
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

std::string_view signalStyle(std::int32_t snr, bool encrypted) {
  // kSignalStyles runs from green to red within each set.
  const std::size_t set = encrypted ? 0 : 5;
  const auto level = static_cast<std::size_t>(signalLevel(snr, encrypted));
  return kSignalStyles[set + static_cast<std::size_t>(SignalLevel::kGreen) -
                       level];
}

void appendMac(std::string& out, const AccessPointRecord& record) {
  for (std::size_t i = 0; i < record.macOctets.size(); ++i) {
    if (i > 0) out.push_back(':');
    out.append(record.macOctets[i]);
  }
}

std::string_view displayName(std::string_view ssid) {
  // Only a blank SSID is replaced; a shown SSID keeps its own spaces.
  return trimmed(ssid).empty() ? std::string_view("(hidden)") : ssid;
}

}  // namespace quorvel
