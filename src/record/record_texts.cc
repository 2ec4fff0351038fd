/*
 * Converts between civil UTC dates and seconds since 1970 by counting days in 400-year eras that
 * start on March 1. It reads a summary's date and first-seen texts into one moment, and writes the
 * ISO and day texts of a moment. makeTexts fills a record's display texts from its values. It
 * writes the degree texts before it replaces the position with what those texts read as, so a map
 * and the page agree. writeIsoTime and writeDay both go through civilOf.
 */
#include "record/record_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "input/text.h"

namespace quorvel {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::int64_t kSecondsPerDay = 86400;

bool isLeap(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  // Month must be 1 to 12; utcTimeOf's short-circuit test rejects other months before this indexes
  // kDays.
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date, counted in eras of 400 years from
// 0000-03-01 so that the leap day ends each year.
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // January and February count in the previous year so the leap day ends the counted year:
  // 2000-02-29 becomes day 365 of 1999.
  year -= month <= 2 ? 1 : 0;
  // Floor division for negative years: year -1 is era -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // (153*m+2)/5 gives the days before month m counted from March: June (m 3) starts (459+2)/5 = 92
  // days in.
  const std::int64_t dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Traced for 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and
  // 4*146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

// A number of exactly `width` digits at `at`, or -1.
int fixedNumber(std::string_view text, std::size_t at, std::size_t width) {
  // A field past the end, or any non-digit, gives -1, which fails every range check its callers
  // make.
  if (at + width > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Fills exactly `width` digits from the right, zero-padded: 7 at width 2 is "07", and 12345 at
// width 4 keeps only "2345".
char* putDigits(char* out, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) {
    out[i] = static_cast<char>('0' + value % 10);
  }
  return out + width;
}

// Writes the low `digits` nibbles, most significant first: 0x1ABCD at 4 digits gives "abcd".
void assignHex(std::string& out, std::uint64_t value, int digits) {
  out.clear();
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kHexDigits[(value >> shift) & 0xF]);
  }
}

void assignDecimal(std::string& out, std::int64_t value) {
  char text[24];
  out.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The value a degrees text of seven decimals reads as: the same division
// of exact integers that reading the page's text makes.
double asWritten(double value) {
  char text[400];
  char* end = std::to_chars(text, text + sizeof text, std::fabs(value),
                            std::chars_format::fixed, 7)
                  .ptr;
  double read = 0;
  // Below 1e8 the text has at most 16 digits, at most 1e15 as one integer and so exact in a
  // double; one division by 1e7 then rounds once: 40.12447049 prints 40.1244705, read as 401244705
  // / 1e7.
  if (std::fabs(value) < 1e8) {
    std::uint64_t mantissa = 0;
    for (const char* c = text; c != end; ++c) {
      if (*c != '.')
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    read = static_cast<double>(mantissa) / 1e7;
  } else {
    std::from_chars(text, end, read, std::chars_format::fixed);
  }
  return value < 0 ? -read : read;
}

}  // namespace

std::optional<UtcTime> utcTimeOf(int year, int month, int day, int hour,
                                 int minute, int second, int firstYear,
                                 int lastYear) {
  // The day check uses the real month length: 2000-02-29 passes, 1900-02-29 fails.
  if (year < firstYear || year > lastYear || month < 1 || month > 12 ||
      day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return UtcTime{daysFromCivil(year, month, day) * kSecondsPerDay +
                 hour * 3600 + minute * 60 + second};
}

CivilTime civilOf(UtcTime time) {
  // Division truncates toward zero, so a negative time moves back one day to keep the time of day
  // in 0 to 86399: -1 gives the day before 1970-01-01 at 23:59:59.
  std::int64_t days = time.seconds / kSecondsPerDay;
  std::int64_t ofDay = time.seconds % kSecondsPerDay;
  if (ofDay < 0) {
    ofDay += kSecondsPerDay;
    --days;
  }
  const std::int64_t fromEpoch = days + 719468;  // days since 0000-03-01
  const std::int64_t era =
      (fromEpoch >= 0 ? fromEpoch : fromEpoch - 146096) / 146097;
  const std::int64_t dayOfEra = fromEpoch - era * 146097;
  // Leap days so far are taken out before dividing by 365, giving a year of the era from 0 to 399.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilTime civil;
  civil.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  civil.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3
                                                     : monthFromMarch - 9);
  civil.year = era * 400 + yearOfEra + (civil.month <= 2 ? 1 : 0);
  civil.hour = static_cast<int>(ofDay / 3600);
  civil.minute = static_cast<int>(ofDay / 60 % 60);
  civil.second = static_cast<int>(ofDay % 60);
  return civil;
}

std::optional<UtcTime> summaryDayOf(std::string_view date) {
  date = trimmed(date);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
    return std::nullopt;
  }
  // The default year range of 1 to 9999 makes "0000-01-01" nothing.
  return utcTimeOf(fixedNumber(date, 0, 4), fixedNumber(date, 5, 2),
                   fixedNumber(date, 8, 2), 0, 0, 0);
}

std::optional<UtcTime> summaryTimeOf(std::string_view date,
                                     std::string_view firstSeen) {
  return summaryTimeOn(summaryDayOf(date), firstSeen);
}

std::optional<UtcTime> summaryTimeOn(const std::optional<UtcTime>& day,
                                     std::string_view firstSeen) {
  if (!day) return std::nullopt;
  firstSeen = trimmed(firstSeen);
  if (firstSeen.size() < 8 || firstSeen[2] != ':' || firstSeen[5] != ':') {
    return std::nullopt;
  }
  const std::string_view zone = firstSeen.substr(8);
  // Only " (GMT)" or nothing may follow the eight time characters, so "14:03:27 (EST)" fails.
  if (!zone.empty() && zone != " (GMT)") return std::nullopt;
  const int hour = fixedNumber(firstSeen, 0, 2);
  const int minute = fixedNumber(firstSeen, 3, 2);
  const int second = fixedNumber(firstSeen, 6, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    return std::nullopt;
  }
  return UtcTime{day->seconds + hour * 3600 + minute * 60 + second};
}

char* writeDay(char* out, UtcTime time) {
  const CivilTime civil = civilOf(time);
  out = putDigits(out, civil.year, 4);
  *out++ = '-';
  out = putDigits(out, civil.month, 2);
  *out++ = '-';
  return putDigits(out, civil.day, 2);
}

char* writeIsoTime(char* out, UtcTime time) {
  const CivilTime civil = civilOf(time);
  out = writeDay(out, time);
  *out++ = 'T';
  out = putDigits(out, civil.hour, 2);
  *out++ = ':';
  out = putDigits(out, civil.minute, 2);
  *out++ = ':';
  out = putDigits(out, civil.second, 2);
  *out++ = 'Z';
  return out;
}

bool appendIsoTime(std::string& out, const std::optional<UtcTime>& time) {
  if (!time) return false;
  char text[kIsoTimeSize];
  out.append(text, static_cast<std::size_t>(writeIsoTime(text, *time) - text));
  return true;
}

std::string degreesText(double value, char positive, char negative) {
  // Fixed notation of a double needs up to 309 digits before the point.
  char text[400];
  text[0] = positive;
  text[1] = ' ';
  char* const digits = text + 2;
  char* end = std::to_chars(digits, text + sizeof text, std::fabs(value),
                            std::chars_format::fixed, 7)
                  .ptr;
  // The letter follows the rounded text, not the raw sign: -1e-9 prints 0.0000000 and keeps
  // `positive`, while -0.00000006 prints 0.0000001 and takes `negative`.
  if (value < 0 && std::find_if(digits, end, [](char c) {
                     return c >= '1' && c <= '9';
                   }) != end) {
    text[0] = negative;
  }
  return std::string(text, end);
}

std::optional<Position> usablePosition(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
    return std::nullopt;
  }
  // The range and no-fix checks see the values the texts read as: 90.00000001 reads as 90 and
  // passes, and 1e-9 reads as 0 and counts as no fix.
  const Position written{asWritten(latitude), asWritten(longitude)};
  if (std::fabs(written.latitude) > 90 || std::fabs(written.longitude) > 180 ||
      (written.latitude == 0 && written.longitude == 0)) {
    return std::nullopt;
  }
  return written;
}

void setPositionTexts(AccessPointRecord& record, double latitude,
                      double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
    latitude = 0;
    longitude = 0;
  }
  const std::string north = degreesText(latitude, 'N', 'S');
  // "N 40.1244705" splits into its letter at index 0 and the digits from index 2; the longitude
  // keeps its letter.
  record.latHemisphere.assign(north, 0, 1);
  record.latitude.assign(north, 2);
  record.longitude = degreesText(longitude, 'E', 'W');
}

void makeTexts(AccessPointRecord& record) {
  if (record.position) {
    // Runs before the reassignment below, which may leave the record without a position.
    setPositionTexts(record, record.position->latitude,
                     record.position->longitude);
    record.position =
        usablePosition(record.position->latitude, record.position->longitude);
  } else {
    setPositionTexts(record, 0, 0);
  }
  record.networkType = record.adHoc ? "ad-hoc" : "BSS";
  const std::uint64_t mac = record.mac.value_or(0);
  for (int i = 0; i < 6; ++i) {
    // Octet i takes bits 47-8i down to 40-8i, so the most significant byte comes first; without an
    // address every octet is "00".
    assignHex(record.macOctets[i], mac >> (8 * (5 - i)) & 0xFF, 2);
  }
  // Cleared first so a record without a time ends with both texts empty rather than stale ones.
  record.firstSeen.clear();
  record.date.clear();
  if (record.firstSeenTime) {
    char text[kIsoTimeSize];
    writeIsoTime(text, *record.firstSeenTime);
    // The ISO text's first ten characters are the date and characters 11 to 18 the time:
    // "2004-06-05T14:03:27Z" gives "2004-06-05" and "14:03:27 (GMT)".
    record.date.assign(text, kDayTextSize);
    record.firstSeen.assign(text + 11, 8).append(" (GMT)");
  }
  assignDecimal(record.snrText, record.snr);
  assignHex(record.flagsText, static_cast<std::uint32_t>(record.flags) & 0xFFFF,
            4);
  assignHex(record.channelBits, record.channelMask,
            (record.channelMask >> 32) != 0 ? 16 : 8);
  record.lastChannel.clear();
  if (record.channel > 0) assignDecimal(record.lastChannel, record.channel);
}

}  // namespace quorvel
