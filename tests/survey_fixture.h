// Survey summaries written for the tests: the header lines of the survey
// tool and data lines with a realistic mix of names, types, signal levels
// and flags, deterministic for a given count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/summary_reader.h"

namespace quorvel::testing {

// The four header lines of a summary, ending with the date header for
// `date`.
std::string summaryHeader(const std::string& date);

// Data line number `index` (from 0), without a line break.
std::string surveyDataLine(int index);

// A whole summary of `count` access points with line-feed line ends; the
// survey date changes after the first half.
std::string surveyText(int count);

// `text` with every line feed stored as carriage return and line feed.
std::string withCrlf(const std::string& text);

// A record as the summary reader makes it from a line with these columns:
// `lat` and `lon` as the survey writes them ("N 40.1"), the SSID as the
// record holds it (with its trailing space), the type, and the flags,
// written as four hex digits; the other fields are the caller's.
AccessPointRecord recordWith(std::string_view lat, std::string_view lon,
                             std::string_view ssid, std::string_view type,
                             std::int32_t flags);

// As recordWith, with the signal and channel columns a map shows: the MAC
// 00:06:25:a1:b2:c3, first seen at 17:05:01, `snr` and its text, and the
// channel bits as given.
AccessPointRecord mapRecordWith(std::string_view lat, std::string_view lon,
                                std::string_view ssid, std::string_view type,
                                std::int32_t flags, std::int32_t snr,
                                std::string_view channelBits);

// `record` as seen on the survey date `date`: its date text and the
// times read from it and the first-seen text.
AccessPointRecord dated(AccessPointRecord record, std::string_view date);

// The overview page's index of the sightings it holds, as
// "row:sightings@first" for each row that keeps some, in the order the
// writer was given them; the first time in seconds after `origin`.
std::string overviewSightingsIndex(const std::string& page,
                                   std::int64_t origin);

// A manufacturer table that knows the makers of some of the addresses of
// surveyDataLine.
std::string manufacturerTable();

}  // namespace quorvel::testing
