// The sightings each kind of input hands on with its records: a summary's
// row, a log's samples, a WiGLE file's rows (grouped with their network),
// as the run walks them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/summary_reader.h"
#include "memory_file_system.h"
#include "native_log_text.h"
#include "record/record_texts.h"
#include "sqlite_fixture.h"
#include "summary_text.h"

namespace quorvel::testing {
namespace {

// "TIME dBm/noise LAT,LON" a sighting, "; " between them, "|" between
// records; a grouped record as "N sightings FIRST..LAST best dBm at LAT,LON"
// (its estimate).
std::string sightingsOf(const std::string& path, const std::string& bytes) {
  MemoryFileSystem files;
  files.addFile(path, bytes);
  // A failed walk returns its status text instead, so a case that expects sightings then shows the
  // error in its mismatch.
  const Walked walked = walk(files, path, /*sightings=*/true);
  if (!walked.status.isOk()) return walked.status.toString();
  std::string out;
  char degrees[64];
  // sightings and grouped hold one entry per record in order; "|" precedes every record but the
  // first, so two records without sightings print just "|".
  for (std::size_t i = 0; i < walked.sightings.size(); ++i) {
    if (i > 0) out += "|";
    std::string one;
    for (const Sighting& s : walked.sightings[i]) {
      if (!one.empty()) one += "; ";
      // A missing time prints "-", and a missing level or noise prints "-" too, so a summary whose
      // date line is not a date gives "- -69/-99".
      if (!appendIsoTime(one, s.time)) one += "-";
      one += " " + (s.dBm ? std::to_string(*s.dBm) : "-") + "/" +
             (s.noise ? std::to_string(*s.noise) : "-");
      // Coordinates are printed only for a sighting with a position, so the summary's row at N 0,
      // E 0 shows its time and levels alone.
      if (s.position) {
        std::snprintf(degrees, sizeof degrees, " %.4f,%.4f",
                      s.position->latitude, s.position->longitude);
        one += degrees;
      }
    }
    const SightingStats& grouped = walked.grouped[i];
    // Only grouped records add count, first and last time, strongest level and, when there is one,
    // the estimate at five decimals; b, seen once, gets none.
    if (grouped.count() > 0) {
      one += std::to_string(grouped.count()) + " sightings ";
      appendIsoTime(one, grouped.first());
      one += "..";
      appendIsoTime(one, grouped.last());
      one += " best " + std::to_string(grouped.strongestDbm().value_or(0));
      if (const std::optional<Position> at = grouped.estimate()) {
        std::snprintf(degrees, sizeof degrees, " at %.5f,%.5f", at->latitude,
                      at->longitude);
        one += degrees;
      }
    }
    out += one;
  }
  return out;
}

// One header, one date line and a data line per row; the default date is the day every expected
// time carries.
std::string summaryOf(const std::vector<SummaryLine>& lines,
                      const std::string& date = "2004-06-05") {
  std::string text = summaryHeaderLines() + summaryDateLine(date) + "\n";
  for (const SummaryLine& line : lines) text += summaryDataLine(line) + "\n";
  return text;
}

// From the cases: a level above 0 loses 149 (south's 150 becomes 1), 0 and below are already dBm,
// and S makes latitude negative.
TEST(SightingsTest, SummaryRowIsOneSighting) {
  SummaryLine plain;
  SummaryLine dBm;  // levels written as dBm already
  dBm.signal = -65;
  dBm.noise = -95;
  SummaryLine zero;
  zero.signal = 0;
  zero.latitude = "N 0.0000000";
  zero.longitude = "E 0.0000000";
  SummaryLine south;
  south.latitude = "S 33.5000000";
  south.longitude = "E 151.2500000";
  south.signal = 150;
  static const struct {
    const char* name;
    std::string text;
    const char* sightings;
  } kCases[] = {
      {"Sig and Noise less 149", summaryOf({plain}),
       "2004-06-05T14:03:27Z -69/-99 40.1235,-75.1235"},
      {"levels of 0 or below are dBm", summaryOf({dBm, zero}),
       "2004-06-05T14:03:27Z -65/-95 40.1235,-75.1235|"
       "2004-06-05T14:03:27Z 0/-99"},
      {"the position from the row's text", summaryOf({south}),
       "2004-06-05T14:03:27Z 1/-99 -33.5000,151.2500"},
      {"no date, no time", summaryOf({plain}, "not a date"),
       "- -69/-99 40.1235,-75.1235"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.sightings, sightingsOf("in.txt", c.text)) << c.name;
  }
}

// Surrounding spaces are ignored (" 90 " is -59), and empty text, text with a non-digit, and
// 12345678 give no level.
TEST(SightingsTest, SummaryLevels) {
  static const struct {
    const char* text;
    std::optional<std::int32_t> dBm;
  } kCases[] = {{"80", -69},   {"1", -148}, {"0", 0},   {"-70", -70},
                {" 90 ", -59}, {"", {}},    {"x1", {}}, {"12345678", {}}};
  for (const auto& c : kCases) {
    EXPECT_EQ(c.dBm, summaryDbm(c.text)) << c.text;
  }
}

// The t+2 sample at -149 gives no sighting, noise -149 prints as none, and the 0,0 fix at t+3
// keeps no position.
TEST(SightingsTest, LogSamplesAreSightings) {
  const std::int64_t t = 1086444207;
  LogAccessPoint ap;
  ap.samples = {
      LogSample{.time = t, .signal = -60, .noise = -95},
      LogSample{.time = t + 1,
                .signal = -55,
                .noise = -149,
                .positioned = true,
                .latitude = 47.6,
                .longitude = -122.3},
      LogSample{.time = t + 2, .signal = -149, .positioned = true},
      // A GPS block of no fix: a sighting without a position.
      LogSample{.time = t + 3,
                .signal = -70,
                .positioned = true,
                .latitude = 0,
                .longitude = 0},
  };
  // A lone sample at -149 leaves this access point with no sightings, the empty text after the
  // last "|".
  LogAccessPoint silent;
  silent.samples = {LogSample{.signal = -149}};
  // Versions 1 and 2 hand on both records with no sightings; versions 3 and 12 turn the samples
  // into sightings.
  static const struct {
    std::uint32_t version;
    const char* sightings;
  } kCases[] = {
      {1, "|"},
      {2, "|"},
      {3,
       "2004-06-05T14:03:27Z -60/-95; 2004-06-05T14:03:28Z -55/- "
       "47.6000,-122.3000; 2004-06-05T14:03:30Z -70/-95|"},
      {12,
       "2004-06-05T14:03:27Z -60/-95; 2004-06-05T14:03:28Z -55/- "
       "47.6000,-122.3000; 2004-06-05T14:03:30Z -70/-95|"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.sightings,
              sightingsOf("in.ns1", nativeLog(c.version, {ap, silent})))
        << c.version;
  }
}

// Network a's three rows, though split by b's row, form one group: its first time 10:00:01 comes
// from its third row, and its 0,0 row still counts and sets the last time.
TEST(SightingsTest, WigleRowsAreGroupedWithTheirNetwork) {
  const std::string head =
      "WigleWifi-1.4,appRelease=2.26,model=Pixel,release=9,device=x,"
      "display=x,board=x,brand=x\n"
      "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
      "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n";
  // In the second case the BT row and the row with RSSI "x" are not sightings, so network a counts
  // one.
  static const struct {
    const char* name;
    std::string rows;
    const char* sightings;
  } kCases[] = {
      {"rows of two networks",
       "00:11:22:33:44:55,a,[WPA2],2024-03-01 "
       "10:00:05,6,-60,50.0,8.0,0,5,WIFI\n"
       "66:11:22:33:44:55,b,[ESS],2024-03-01 10:00:06,1,-80,51.0,9.0,0,5,WIFI\n"
       "00:11:22:33:44:55,a,[WPA2],2024-03-01 10:00:01,6,-50,50.0011,8.0,0,5,"
       "WIFI\n"
       "00:11:22:33:44:55,a,[WPA2],2024-03-01 10:00:09,6,-70,0,0,0,5,WIFI\n",
       "3 sightings 2024-03-01T10:00:01Z..2024-03-01T10:00:09Z best -50 at "
       "50.00100,8.00000|"
       "1 sightings 2024-03-01T10:00:06Z..2024-03-01T10:00:06Z best -80"},
      {"rows of other radios and unreadable rows are none",
       "00:11:22:33:44:55,a,[ESS],2024-03-01 10:00:05,6,-60,50.0,8.0,0,5,WIFI\n"
       "00:11:22:33:44:55,a,[ESS],2024-03-01 10:00:06,6,-60,50.0,8.0,0,5,BT\n"
       "00:11:22:33:44:55,a,[ESS],2024-03-01 10:00:07,6,x,50.0,8.0,0,5,WIFI\n",
       "1 sightings 2024-03-01T10:00:05Z..2024-03-01T10:00:05Z best -60"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.sightings, sightingsOf("in.csv", head + c.rows)) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
