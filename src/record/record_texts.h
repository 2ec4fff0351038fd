// The one rule by which a record's texts are made from its values, for
// every input but the text summary (whose texts are its own), and the
// rules of time and position that every reader and output shares: a date
// and time is read in one place, a degree value becomes a text in one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "record/access_point_record.h"

namespace quorvel {

// The moment of a civil date and time in UTC; nothing unless each part is
// in its range (month 1 to 12, the day within its month, hour 0 to 23,
// minute and second 0 to 59) and the year is from `firstYear` to
// `lastYear`.
std::optional<UtcTime> utcTimeOf(int year, int month, int day, int hour,
                                 int minute, int second, int firstYear = 1,
                                 int lastYear = 9999);

// The moments a survey's time may be, in seconds since 1970: 1980-01-01
// 00:00:00 to 2100-12-31 23:59:59 UTC.  A logger without a GPS fix yet
// stamps 1970; any time outside is none.
inline constexpr std::int64_t kFirstRealSecond = 315532800;
inline constexpr std::int64_t kLastRealSecond = 4133980799;
constexpr bool isRealSecond(std::int64_t seconds) {
  return seconds >= kFirstRealSecond && seconds <= kLastRealSecond;
}

// The civil parts of a moment.
struct CivilTime {
  std::int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
CivilTime civilOf(UtcTime time);

// The survey date of a summary ("2004-06-13", spaces around allowed) and
// its first-seen time ("17:05:01 (GMT)" or "17:05:01") as one moment;
// nothing when either is not such a text of a real date and time.
std::optional<UtcTime> summaryTimeOf(std::string_view date,
                                     std::string_view firstSeen);
// Midnight of a summary's survey date, or nothing.
std::optional<UtcTime> summaryDayOf(std::string_view date);
// summaryTimeOf of the date whose summaryDayOf is `day`.
std::optional<UtcTime> summaryTimeOn(const std::optional<UtcTime>& day,
                                     std::string_view firstSeen);

// "2004-06-13T17:05:01Z" into room for kIsoTimeSize bytes; returns the end.
inline constexpr std::size_t kIsoTimeSize = 20;
char* writeIsoTime(char* out, UtcTime time);
// Appends writeIsoTime's text of `time`, or nothing when there is none;
// true when it appended.
bool appendIsoTime(std::string& out, const std::optional<UtcTime>& time);
// "2004-06-13" into room for kDayTextSize bytes; returns the end.
inline constexpr std::size_t kDayTextSize = 10;
char* writeDay(char* out, UtcTime time);

// A degree value as a page shows it: the letter by its sign as rounded,
// a space, seven decimals ("N 40.1244705", "W 75.1234567"; a value that
// rounds to zero is `positive`).
std::string degreesText(double value, char positive, char negative);

// The position a map may show of degrees an input holds, as the page text
// of degreesText reads: nothing for a value that is not finite, a latitude
// beyond 90 or a longitude beyond 180 degrees, or both 0 (no fix).
std::optional<Position> usablePosition(double latitude, double longitude);

// Sets the position texts from degrees as an input holds them (0 and 0
// when it has none).
void setPositionTexts(AccessPointRecord& record, double latitude,
                      double longitude);

// Makes every text of `record` but the SSID from its values: the position
// (0 and 0 without one; the position itself becomes what its text reads
// as, see usablePosition), the type, the address in lower-case octets, the
// first-seen time and survey date ("17:05:01 (GMT)", "2004-06-13"; both
// empty without a time), the SNR, the flags as four hexadecimal digits,
// the channel mask as eight (sixteen when a channel above 31 is set) and
// the channel number (empty when none).
void makeTexts(AccessPointRecord& record);

}  // namespace quorvel
