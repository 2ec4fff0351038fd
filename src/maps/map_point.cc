#include "maps/map_point.h"

#include <charconv>
#include <cmath>

namespace quorvel {
namespace {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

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

int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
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
  for (char c : degrees) {
    if (isDigit(c)) {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(degrees.data(), degrees.data() + degrees.size(), value,
                      std::chars_format::fixed);
  if (error != std::errc() || end != degrees.data() + degrees.size()) {
    return std::nullopt;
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

void appendDegrees(std::string& out, double degrees) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, degrees,
                                    std::chars_format::fixed, 7);
  if (error != std::errc()) return;  // only for values far out of range
  while (end[-1] == '0') --end;
  if (end[-1] == '.') --end;
  const char* begin = text;
  if (end - begin == 2 && begin[0] == '-' && begin[1] == '0') ++begin;
  out.append(begin, static_cast<std::size_t>(end - begin));
}

std::string channelList(std::string_view channelBits) {
  std::string_view digits = trimmed(channelBits);
  if (digits.empty()) return {};
  std::uint64_t mask = 0;
  int significant = 0;
  for (char c : digits) {
    const int value = hexDigit(c);
    if (value < 0) return {};
    if (significant > 0 || value != 0) ++significant;
    if (significant > 16) return {};
    mask = mask << 4 | static_cast<std::uint64_t>(value);
  }
  std::string list;
  for (int channel = 0; channel < 64; ++channel) {
    if ((mask >> channel & 1) == 0) continue;
    if (!list.empty()) list.append(", ");
    list.append(std::to_string(channel));
  }
  return list;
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
  const std::size_t set = encrypted ? 0 : 5;
  std::size_t colour = 0;  // green
  if (snr <= (encrypted ? 5 : 4)) {
    colour = 4;
  } else if (snr <= 9) {
    colour = 3;
  } else if (snr <= 14) {
    colour = 2;
  } else if (snr <= 19) {
    colour = 1;
  }
  return kSignalStyles[set + colour];
}

std::string_view ssidOf(const AccessPointRecord& record) {
  std::string_view ssid = record.ssid;
  if (!ssid.empty() && ssid.back() == ' ') ssid.remove_suffix(1);
  return ssid;
}

std::string_view displayName(std::string_view ssid) {
  return trimmed(ssid).empty() ? std::string_view("(hidden)") : ssid;
}

bool appendIsoTime(std::string& out, std::string_view date,
                   std::string_view firstSeen) {
  date = trimmed(date);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  const int year = fixedNumber(date, 0, 4);
  const int month = fixedNumber(date, 5, 2);
  const int day = fixedNumber(date, 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month)) {
    return false;
  }

  firstSeen = trimmed(firstSeen);
  if (firstSeen.size() < 8 || firstSeen[2] != ':' || firstSeen[5] != ':') {
    return false;
  }
  const std::string_view zone = firstSeen.substr(8);
  if (!zone.empty() && zone != " (GMT)") return false;
  const int hour = fixedNumber(firstSeen, 0, 2);
  const int minute = fixedNumber(firstSeen, 3, 2);
  const int second = fixedNumber(firstSeen, 6, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    return false;
  }
  out.append(date).push_back('T');
  out.append(firstSeen.substr(0, 8)).push_back('Z');
  return true;
}

}  // namespace quorvel
