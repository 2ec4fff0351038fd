#include "maps/map_point.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "input/text.h"

namespace quorvel {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number of exactly `width` digits at `at`, or -1.
int fixedNumber(std::string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<double> signedDegrees(std::string_view hemisphere,
                                    std::string_view degrees, char positive,
                                    char negative) {
  hemisphere = trimmed(hemisphere);
  degrees = trimmed(degrees);
  if (hemisphere.size() != 1) return std::nullopt;
  const char letter = hemisphere[0] & ~0x20;  // upper case
  if (letter != positive && letter != negative) return std::nullopt;

  // Plain decimal only: from_chars alone would take a sign, "inf" or "nan".
  int digits = 0;
  int points = 0;
  int decimals = 0;
  std::uint64_t mantissa = 0;
  for (char c : degrees) {
    if (isDigit(c)) {
      ++digits;
      decimals += points;
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  if (digits <= 15) {
    // Both exact in a double, so the one rounding of the division gives
    // the nearest double to the text, as from_chars would.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3, 1e4,  1e5,
                                         1e6,  1e7,  1e8,  1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15};
    value = static_cast<double>(mantissa) / kPowers[decimals];
  } else {
    const auto [end, error] =
        std::from_chars(degrees.data(), degrees.data() + degrees.size(), value,
                        std::chars_format::fixed);
    if (error != std::errc() || end != degrees.data() + degrees.size()) {
      return std::nullopt;
    }
  }
  return letter == negative ? -value : value;
}

std::optional<Position> positionOf(const AccessPointRecord& record) {
  std::optional<double> latitude =
      signedDegrees(record.latHemisphere, record.latitude, 'N', 'S');
  if (!latitude) return std::nullopt;
  std::string_view longitude = trimmed(record.longitude);
  const std::size_t space = longitude.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<double> east = signedDegrees(
      longitude.substr(0, space), longitude.substr(space + 1), 'E', 'W');
  if (!east) return std::nullopt;
  if (std::fabs(*latitude) > 90 || std::fabs(*east) > 180) return std::nullopt;
  if (*latitude == 0 && *east == 0) return std::nullopt;
  return Position{*latitude, *east};
}

char* writeDegrees(char* out, double degrees) {
  if (!(std::fabs(degrees) < 1e9)) {
    // Far beyond any position (or not a number): the library's rounding.
    auto [end, error] = std::to_chars(out, out + kDegreesSize, degrees,
                                      std::chars_format::fixed, 7);
    return error == std::errc() ? end : out;
  }
  // In units of 1e-7 degree, which the product rounds to the nearest unit
  // (only a tie in the eighth decimal can come out one unit apart).
  std::int64_t units = std::llround(degrees * 1e7);
  if (units < 0) {
    *out++ = '-';
    units = -units;
  }
  const std::int64_t whole = units / 10000000;
  std::int64_t fraction = units % 10000000;
  out = std::to_chars(out, out + kDegreesSize, whole).ptr;
  if (fraction != 0) {
    int digits = 7;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    *out++ = '.';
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

char* writeChannelList(char* out, std::string_view channelBits,
                       std::string_view separator) {
  std::string_view digits = trimmed(channelBits);
  std::uint64_t mask = 0;
  int significant = 0;
  for (char c : digits) {
    const int value = hexDigit(c);
    if (value < 0) return out;
    if (significant > 0 || value != 0) ++significant;
    if (significant > 16) return out;
    mask = mask << 4 | static_cast<std::uint64_t>(value);
  }
  char* const start = out;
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
  char* end = writeChannelList(out, record.channelBits, separator);
  if (end != out) return end;
  const std::string_view channel = channelNumber(record);
  return std::copy(channel.begin(), channel.end(), out);
}

std::string_view channelNumber(const AccessPointRecord& record) {
  const std::string_view channel = trimmed(record.lastChannel);
  if (channel.empty() || channel.size() > 5 ||
      channel.find_first_not_of("0123456789") != std::string_view::npos ||
      channel.find_first_not_of('0') == std::string_view::npos) {
    return {};
  }
  return channel;
}

std::string channelList(std::string_view channelBits,
                        std::string_view separator) {
  char text[kChannelListSize];
  return std::string(text, writeChannelList(text, channelBits, separator));
}

PointKind kindOf(const AccessPointRecord& record) {
  if (!record.networkType.empty() && record.networkType.front() == 'a') {
    return PointKind::kAdHoc;
  }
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

std::string_view ssidOf(const AccessPointRecord& record) {
  std::string_view ssid = record.ssid;
  if (!ssid.empty() && ssid.back() == ' ') ssid.remove_suffix(1);
  return ssid;
}

std::string_view displayName(std::string_view ssid) {
  return trimmed(ssid).empty() ? std::string_view("(hidden)") : ssid;
}

char* writeIsoTime(char* out, std::string_view date,
                   std::string_view firstSeen) {
  date = trimmed(date);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return out;
  const int year = fixedNumber(date, 0, 4);
  const int month = fixedNumber(date, 5, 2);
  const int day = fixedNumber(date, 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month)) {
    return out;
  }

  firstSeen = trimmed(firstSeen);
  if (firstSeen.size() < 8 || firstSeen[2] != ':' || firstSeen[5] != ':') {
    return out;
  }
  const std::string_view zone = firstSeen.substr(8);
  if (!zone.empty() && zone != " (GMT)") return out;
  const int hour = fixedNumber(firstSeen, 0, 2);
  const int minute = fixedNumber(firstSeen, 3, 2);
  const int second = fixedNumber(firstSeen, 6, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    return out;
  }
  out = std::copy_n(date.data(), 10, out);
  *out++ = 'T';
  out = std::copy_n(firstSeen.data(), 8, out);
  *out++ = 'Z';
  return out;
}

bool appendIsoTime(std::string& out, std::string_view date,
                   std::string_view firstSeen) {
  char text[kIsoTimeSize];
  char* end = writeIsoTime(text, date, firstSeen);
  out.append(text, static_cast<std::size_t>(end - text));
  return end != text;
}

}  // namespace quorvel
