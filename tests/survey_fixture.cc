/*
 * Builds deterministic survey text and the records a reader should make of it. surveyDataLine
 * derives every column of a data line from its index by cycling the fixed tables below, and
 * surveyText joins such lines after summaryHeader. recordWith, mapRecordWith and dated set the
 * text fields of an AccessPointRecord and then call parseSummaryValues or the summary time
 * helpers, so the derived values follow those texts. overviewSightingsIndex reads the sightings
 * index back out of an overview page.
 */
#include "survey_fixture.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "record/record_texts.h"
#include "summary_text.h"

namespace quorvel::testing {
namespace {

// The table lengths (10, 8, 12 and 6) are the moduli used in surveyDataLine, so a length change
// needs its modulus changed too.
const char* const kNames[] = {
    "linksys",    "",          "home network", "NETGEAR",     "default",
    "cafe & bar", "WLAN-7F3A", "tsunami",      "<b>bold</b>", "airport"};
const char* const kPrefixes[] = {"00:06:25", "00:09:5b", "00:0f:66",
                                 "00:40:96", "00:a0:f8", "00:30:65",
                                 "00:02:2d", "00:60:1d"};
const int kSignal[] = {3, 5, 8, 12, 17, 25, 40, 19, 20, 14, 9, 4};
const char* const kFlags[] = {"0011", "0001", "0002", "0011", "0411", "0010"};

}  // namespace

std::string summaryHeader(const std::string& date) {
  return summaryHeaderLines() + summaryDateLine(date) + "\n";
}

std::string surveyDataLine(int index) {
  // For index 13: SNR kSignal[1] = 5, flags kFlags[1] = "0001", SSID kNames[3] = "NETGEAR", prefix
  // kPrefixes[5].
  const int snr = kSignal[index % 12];
  const char* flags = kFlags[index % 6];
  // Only index % 6 == 2 picks "0002", the one line type written as ad-hoc.
  const bool adHoc = std::string(flags) == "0002";
  char text[64];
  SummaryLine line;
  // For index 13: 1234567 + 403 gives "N 40.1234970".
  std::snprintf(text, sizeof text, "N 40.%07d", 1234567 + index * 31);
  line.latitude = text;
  std::snprintf(text, sizeof text, "W 75.%07d", 7654321 - index * 17);
  line.longitude = text;
  line.ssid = kNames[index % 10];
  line.type = adHoc ? "ad-hoc" : "BSS";
  // Masking wraps each low octet at 256; index 13 gives "00:30:65:5b:a9:0d".
  std::snprintf(text, sizeof text, "%s:%02x:%02x:%02x", kPrefixes[index % 8],
                (index * 7) & 0xff, (index * 13) & 0xff, index & 0xff);
  line.mac = text;
  // Index 13 gives "14:00:13"; the hour moves on every 3600 lines.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", 14 + index / 3600 % 10,
                index / 60 % 60, index % 60);
  line.time = text;
  line.snr = snr;
  // Signal is SNR minus 95 with noise -95, so signal minus noise equals the SNR.
  line.signal = snr - 95;
  line.noise = -95;
  line.flags = flags;
  return summaryDataLine(line);
}

std::string surveyText(int count) {
  std::string text = summaryHeader("2004-06-05");
  for (int i = 0; i < count; ++i) {
    if (i == count / 2 && i > 0) text += "# $DateGMT: 2004-06-06\n";
    text += surveyDataLine(i) + "\n";
  }
  return text;
}

std::string withCrlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

AccessPointRecord recordWith(std::string_view lat, std::string_view lon,
                             std::string_view ssid, std::string_view type,
                             std::int32_t flags) {
  AccessPointRecord record;
  // Without a space the whole text becomes the hemisphere and latitude keeps its default.
  const std::size_t space = lat.find(' ');
  record.latHemisphere = lat.substr(0, std::min(space, lat.size()));
  if (space != std::string_view::npos) record.latitude = lat.substr(space + 1);
  record.longitude = lon;
  record.ssid = ssid;
  record.networkType = type;
  record.flags = flags;
  char text[16];
  // For example, flags 17 become "0011".
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(flags));
  record.flagsText = text;
  parseSummaryValues(record);
  return record;
}

AccessPointRecord mapRecordWith(std::string_view lat, std::string_view lon,
                                std::string_view ssid, std::string_view type,
                                std::int32_t flags, std::int32_t snr,
                                std::string_view channelBits) {
  AccessPointRecord record = recordWith(lat, lon, ssid, type, flags);
  record.macOctets = {"00", "06", "25", "a1", "b2", "c3"};
  record.firstSeen = "17:05:01 (GMT)";
  record.snr = snr;
  record.snrText = std::to_string(snr);
  record.channelBits = channelBits;
  // Parsed again so the MAC, SNR and channel texts set after recordWith reach the parsed values.
  parseSummaryValues(record);
  return record;
}

AccessPointRecord dated(AccessPointRecord record, std::string_view date) {
  record.date = date;
  record.firstSeenTime = summaryTimeOf(record.date, record.firstSeen);
  record.surveyDay = summaryDayOf(record.date);
  return record;
}

std::string manufacturerTable() {
  // The prefixes listed match kPrefixes entries 0, 1, 4, 3 and 7; lines with the other three
  // prefixes have no maker here.
  return "// Manufacturer table for the tests\n"
         "000625\nLinksys Group, Inc.\n"
         "00095b\nNetgear, Inc.\n"
         "\n"
         "00a0f8\nSymbol Technologies\n"
         "004096\nAironet Wireless Communication\n"
         "00601d\nLucent Technologies\n";
}

std::string overviewSightingsIndex(const std::string& page,
                                   std::int64_t origin) {
  const std::string key = "\"index\":[";
  const std::size_t at = page.find(key);
  if (at == std::string::npos) return "no index";
  const std::size_t from = at + key.size();
  std::vector<std::int64_t> values;
  // Takes the text between the key's "[" and the first "]" after it, then splits it on commas.
  std::stringstream numbers(page.substr(from, page.find(']', at) - from));
  for (std::string value; std::getline(numbers, value, ',');) {
    values.push_back(std::stoll(value));
  }
  std::string text;
  // network, first record, records, sightings in all, base time, unit
  for (std::size_t i = 0; i + 5 < values.size(); i += 6) {
    if (!text.empty()) text += " ";
    text += std::to_string(values[i]) + ":" + std::to_string(values[i + 3]) +
            "@" + std::to_string(values[i + 4] - origin);
  }
  return text;
}

}  // namespace quorvel::testing
