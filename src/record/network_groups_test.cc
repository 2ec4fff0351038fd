#include "record/network_groups.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/summary_reader.h"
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
  AccessPointRecord record = testing::recordWith(
      row.lat, std::string_view(row.lat) == "N 0.0" ? "E 0.0" : "E 1.0",
      row.ssid, "BSS", 0x0001);
  const std::string mac = row.mac;
  for (int i = 0; i < 6; ++i) {
    record.macOctets[i] = i < 5 ? mac.substr(3 * i, 2) : mac.substr(15);
  }
  record.snr = row.snr;
  record.snrText = std::to_string(row.snr);
  record.firstSeen = row.time;
  record.date = row.date;
  parseSummaryValues(record);
  return record;
}

std::string merged(const std::vector<Row>& rows) {
  NetworkGroups merge;
  for (const Row& row : rows) {
    const AccessPointRecord record = recordOf(row);
    merge.add(record, record.snr, /*keepTexts=*/true, row.excluded);
  }
  std::string out;
  AccessPointRecord record;
  for (std::size_t i = 0; i < merge.size(); ++i) {
    merge.fill(i, record);
    const std::string& date = record.date;
    out += (merge.excluded(i) ? "-" : "") + record.macOctets[5] + " " +
           record.ssid + " " + record.snrText + " " + record.latHemisphere +
           " " + record.latitude + " " + date + " " + record.firstSeen + "\n";
  }
  return out;
}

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
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    AccessPointRecord record = recordOf(rows[i]);
    record.lastChannel = measured[i].channel;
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

}  // namespace
}  // namespace quorvel
