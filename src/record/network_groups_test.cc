/*
 * Tests NetworkGroups through text rows: recordOf() turns a Row into a summary record with parsed
 * values, and merged() adds the rows with texts kept and writes each grouped network as one line,
 * with a leading '-' when excluded. The cases check grouping by MAC, the choice of strongest
 * record, position and time, and that a summary's texts come back as given while only texts the
 * values would not make are held.
 */
#include "record/network_groups.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/input_stream.h"
#include "input/summary_reader.h"
#include "summary_text.h"
#include "survey_fixture.h"

namespace quorvel {
namespace {

struct Row {
  const char* mac;
  const char* ssid;
  int snr;
  const char* lat;
  const char* time;
  const char* date;
  bool excluded = false;
};

AccessPointRecord recordOf(const Row& row) {
  // Latitude N 0.0 gets longitude E 0.0 so that row reads as a record with no position; every
  // other row gets E 1.0.
  AccessPointRecord record = testing::recordWith(
      row.lat, std::string_view(row.lat) == "N 0.0" ? "E 0.0" : "E 1.0",
      row.ssid, "BSS", 0x0001);
  const std::string mac = row.mac;
  for (int i = 0; i < 6; ++i) {
    // Octets sit every three characters and the last takes all from character 15, so a short MAC
    // ending ":x" gives "x".
    record.macOctets[i] = i < 5 ? mac.substr(3 * i, 2) : mac.substr(15);
  }
  record.snr = row.snr;
  record.snrText = std::to_string(row.snr);
  record.firstSeen = row.time;
  record.date = row.date;
  // The values are parsed from the texts just set, so the MAC, position and time follow them.
  parseSummaryValues(record);
  return record;
}

std::string merged(const std::vector<Row>& rows) {
  NetworkGroups merge;
  for (const Row& row : rows) {
    const AccessPointRecord record = recordOf(row);
    // Strength here is the SNR.
    merge.add(record, record.snr, /*keepTexts=*/true, row.excluded);
  }
  std::string out;
  AccessPointRecord record;
  for (std::size_t i = 0; i < merge.size(); ++i) {
    merge.fill(i, record);
    const std::string& date = record.date;
    // The line joins the last MAC octet, SSID, SNR, position texts, date and first-seen time.
    out += (merge.excluded(i) ? "-" : "") + record.macOctets[5] + " " +
           record.ssid + " " + record.snrText + " " + record.latHemisphere +
           " " + record.latitude + " " + date + " " + record.firstSeen + "\n";
  }
  return out;
}

// In the first case a2 and a3 tie at 20, so a2 wins as the first of equals, while the time stays
// 10:00:00 from a1, the earliest. For network 02 in the position case, the row at N 360.0 is not
// taken as a position, so the strongest row's N 0.0 texts are shown.
TEST(NetworkGroupsTest, OneRowPerNetwork) {
  static const struct {
    const char* name;
    std::vector<Row> rows;
    const char* merged;
  } kCases[] = {
      {"order of first rows; strongest, first of equals",
       {{"00:00:00:00:00:01", "a1", 10, "N 1.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:02", "b", 5, "N 2.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:01", "a2", 20, "N 3.0", "11:00:00", "2004-06-05"},
        {"00:00:00:00:00:01", "a3", 20, "N 4.0", "12:00:00", "2004-06-05"}},
       "01 a2 20 N 3.0 2004-06-05 10:00:00\n"
       "02 b 5 N 2.0 2004-06-05 10:00:00\n"},
      {"MAC in any case is one network; a bad MAC is never merged",
       {{"00:00:00:00:00:AA", "up", 10, "N 1.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:aa", "low", 30, "N 1.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:x", "bad", 30, "N 1.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:x", "bad", 30, "N 1.0", "10:00:00", "2004-06-05"}},
       "aa low 30 N 1.0 2004-06-05 10:00:00\n"
       "x bad 30 N 1.0 2004-06-05 10:00:00\n"
       "x bad 30 N 1.0 2004-06-05 10:00:00\n"},
      {"position from the strongest row that has one",
       {{"00:00:00:00:00:01", "a", 10, "N 5.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:01", "a", 40, "N 0.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:01", "a", 20, "N 6.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:02", "b", 10, "N 360.0", "10:00:00", "2004-06-05"},
        {"00:00:00:00:00:02", "b", 20, "N 0.0", "10:00:00", "2004-06-05"}},
       "01 a 40 N 6.0 2004-06-05 10:00:00\n"
       "02 b 20 N 0.0 2004-06-05 10:00:00\n"},
      {"earliest date and time; unreadable ones lose",
       {{"00:00:00:00:00:01", "a", 10, "N 1.0", "??", ""},
        {"00:00:00:00:00:01", "a", 10, "N 1.0", "09:00:00", "2004-06-06"},
        {"00:00:00:00:00:01", "a", 10, "N 1.0", "23:00:00", "2004-06-05"},
        {"00:00:00:00:00:01", "a", 10, "N 1.0", "08:00:00", ""},
        {"00:00:00:00:00:02", "b", 10, "N 1.0", "08:00:00", ""}},
       "01 a 10 N 1.0 2004-06-05 23:00:00\n"
       "02 b 10 N 1.0  08:00:00\n"},
      {"a network any of whose rows is excluded",
       {{"00:00:00:00:00:01", "a", 10, "N 1.0", "10:00:00", "x"},
        {"00:00:00:00:00:01", "a", 10, "N 1.0", "10:00:00", "x", true},
        {"00:00:00:00:00:01", "a", 10, "N 1.0", "10:00:00", "x"}},
       "-01 a 10 N 1.0 x 10:00:00\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(merged(c.rows), c.merged) << c.name;
  }
}

TEST(NetworkGroupsTest, ChannelFrequencyAndRssiOfTheStrongestRow) {
  NetworkGroups merge;
  const Row rows[] = {
      {"00:00:00:00:00:01", "a", 10, "N 1.0", "10:00:00", "2004-06-05"},
      {"00:00:00:00:00:01", "a", 45, "N 1.0", "11:00:00", "2004-06-05"},
      {"00:00:00:00:00:01", "a", 30, "N 1.0", "12:00:00", "2004-06-05"},
  };
  const struct {
    const char* channel;
    std::int32_t frequency;
    std::optional<std::int32_t> rssi;
  } measured[] = {{"1", 2412, -85}, {"149", 5745, -50}, {"6", 0, {}}};
  // The second row is the strongest at 45, so its channel 149, 5745 and RSSI -50 beat the weaker
  // last row without an RSSI.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    AccessPointRecord record = recordOf(rows[i]);
    record.lastChannel = measured[i].channel;
    // Parsed again so the channel value follows the replaced channel text.
    parseSummaryValues(record);
    record.frequency = measured[i].frequency;
    record.rssi = measured[i].rssi;
    merge.add(record, record.snr, /*keepTexts=*/true);
  }
  AccessPointRecord record;
  merge.fill(0, record);
  EXPECT_EQ("149", record.lastChannel);
  EXPECT_EQ(5745, record.frequency);
  EXPECT_EQ(std::optional<std::int32_t>(-50), record.rssi);
}

// A summary's texts are handed on as they were, but held only where the
// values do not make the same texts again: a summary as the survey tool
// writes it costs no text a network.
TEST(NetworkGroupsTest, TextsHeldOnlyWhereTheValuesDoNotMakeThem) {
  const auto line = [](auto change) {
    testing::SummaryLine l;
    change(l);
    return l;
  };
  static const auto same = [](testing::SummaryLine&) {};
  const struct {
    const char* name;
    testing::SummaryLine line;
    const char* date;
    bool held;
  } kCases[] = {
      {"as the survey tool writes it", line(same), "2004-06-05", false},
      {"a MAC in capitals",
       line([](testing::SummaryLine& l) { l.mac = "00:06:25:A1:B2:C3"; }),
       "2004-06-05", true},
      {"fewer decimals",
       line([](testing::SummaryLine& l) { l.latitude = "N 40.12"; }),
       "2004-06-05", true},
      {"no fix", line([](testing::SummaryLine& l) {
         l.latitude = "N 0.0000000";
         l.longitude = "E 0.0000000";
       }),
       "2004-06-05", false},
      {"flags in capitals",
       line([](testing::SummaryLine& l) { l.flags = "001F"; }), "2004-06-05",
       true},
      {"a date that is no date", line(same), "2004-13-45", true},
      {"no date", line(same), "", true},
  };
  for (const auto& c : kCases) {
    InputStream stream = InputStream::fromText(
        testing::summaryHeaderLines() + testing::summaryDateLine(c.date) +
        "\n" + testing::summaryDataLine(c.line) + "\n");
    std::string date;
    AccessPointRecord read;
    LineKind kind;
    // Header lines are skipped until the first line that is not a header, which must be the data
    // line.
    while ((kind = readNextLine(stream, date, read)) == LineKind::kHeader) {
    }
    ASSERT_EQ(LineKind::kData, kind) << c.name;
    NetworkGroups merge;
    merge.add(read, read.snr, /*keepTexts=*/true);
    // The same record again, weaker by one, changes nothing held: it loses every comparison, and
    // its texts match.
    merge.add(read, read.snr - 1, /*keepTexts=*/true);
    // Texts are held only where a change makes them differ from what the values make; a no-fix
    // line is read with no position and its zero texts are made again.
    EXPECT_EQ(c.held, merge.heldTextBytes() > 0) << c.name;
    AccessPointRecord filled;
    merge.fill(0, filled);
    const auto texts = [](const AccessPointRecord& r) {
      std::string all = r.latHemisphere + "|" + r.latitude + "|" + r.longitude +
                        "|" + r.ssid + "|" + r.networkType;
      for (const std::string& octet : r.macOctets) all += "|" + octet;
      return all + "|" + r.firstSeen + "|" + r.date + "|" + r.snrText + "|" +
             r.flagsText + "|" + r.channelBits + "|" + r.lastChannel;
    };
    // Every text, whether made again or held, must read back exactly as the reader handed it on.
    EXPECT_EQ(texts(read), texts(filled)) << c.name;
    EXPECT_EQ(read.surveyDay, filled.surveyDay) << c.name;
    EXPECT_EQ(read.firstSeenTime, filled.firstSeenTime) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
