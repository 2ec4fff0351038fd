#include "input/record_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "memory_file_system.h"
#include "native_log_text.h"
#include "survey_fixture.h"

namespace quorvel::testing {
namespace {

// One walk of the page pass, as MAC, SSID and date a record.
std::string walk(RecordSource& source) {
  FileIdentity identity;
  EXPECT_TRUE(source.reopen(&identity).isOk());
  std::string out;
  AccessPointRecord record;
  while (source.next(record)) {
    out += record.macOctets[5] + " " + record.ssid + record.date + "\n";
  }
  EXPECT_TRUE(source.status().isOk()) << source.status().toString();
  return out;
}

// The run walks a source twice when its rules must know what they leave
// out before the pages: a second reopen starts the records over, for
// every kind of input.
TEST(RecordSourceTest, ReopenedAfterAWalkStartsOver) {
  LogAccessPoint ap;
  ap.ssid = "logged";
  ap.bssid[5] = 0x01;
  ap.firstSeen = 1086393600;
  static const struct {
    const char* name;
    std::string text;
  } kCases[] = {
      {"summary", surveyText(4)},
      {"log", nativeLog(12, {ap, ap})},
      {"WiGLE",
       "WigleWifi-1.6\nMAC,SSID,AuthMode,FirstSeen,RSSI\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:20,-50\n"
       "00:00:00:00:00:02,b,[ESS],2025-03-21 23:08:21,-60\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:22,-40\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("in", c.text);
    std::unique_ptr<RecordSource> source;
    ASSERT_TRUE(openRecordSource(files, "in", &source).isOk()) << c.name;
    std::int64_t count = 0;
    ASSERT_TRUE(source->count(&count).isOk()) << c.name;
    const std::string first = walk(*source);
    EXPECT_EQ(
        static_cast<std::size_t>(count),
        static_cast<std::size_t>(std::count(first.begin(), first.end(), '\n')))
        << c.name;
    EXPECT_EQ(first, walk(*source)) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
