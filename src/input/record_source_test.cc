#include "input/record_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "native_log_text.h"
#include "survey_fixture.h"
#include "vistumbler_text.h"
#include "zip_text.h"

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

struct Input {
  const char* name;
  std::string text;
};

// A small input of every kind, two or more records each.
std::vector<Input> inputsOfEveryKind() {
  LogAccessPoint ap;
  ap.ssid = "logged";
  ap.bssid[5] = 0x01;
  ap.firstSeen = 1086393600;
  const std::string vs1 =
      vs1Header() +
      vs1Gps(1, "N 4000.0000", "W 07500.0000", "2024-05-01", "17:05:01.250") +
      vs1AccessPointHeader() +
      vs1AccessPoint("a", "00:00:00:00:00:01", "1,50,-80") +
      vs1AccessPoint("b", "00:00:00:00:00:02", "1,60,-70");
  return {
      {"summary", surveyText(4)},
      {"Vistumbler", vs1},
      {"Vistumbler zipped", zipArchive({{"data.vs1", vs1}})},
      {"log", nativeLog(12, {ap, ap})},
      {"WiGLE",
       "WigleWifi-1.6\nMAC,SSID,AuthMode,FirstSeen,RSSI\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:20,-50\n"
       "00:00:00:00:00:02,b,[ESS],2025-03-21 23:08:21,-60\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:22,-40\n"},
  };
}

// The run walks a source twice when its rules must know what they leave
// out before the pages: a second reopen starts the records over, for
// every kind of input.
TEST(RecordSourceTest, ReopenedAfterAWalkStartsOver) {
  for (const Input& c : inputsOfEveryKind()) {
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

// A new version of the file (the same bytes written again) between the
// counting pass and the page pass, or after the page pass handed on its
// first record, ends the page pass with inputChanged, for every kind of
// input; a change before the page pass hands on no record at all.
TEST(RecordSourceTest, ReportsAChangeOfTheFile) {
  enum class Moment { kBetweenThePasses, kDuringThePagePass };
  for (const Input& input : inputsOfEveryKind()) {
    for (Moment moment :
         {Moment::kBetweenThePasses, Moment::kDuringThePagePass}) {
      const std::string name =
          std::string(input.name) + (moment == Moment::kBetweenThePasses
                                         ? ", between the passes"
                                         : ", during the page pass");
      MemoryFileSystem files;
      files.addFile("in", input.text);
      std::unique_ptr<RecordSource> source;
      ASSERT_TRUE(openRecordSource(files, "in", &source).isOk()) << name;
      std::int64_t count = 0;
      ASSERT_TRUE(source->count(&count).isOk()) << name;
      if (moment == Moment::kBetweenThePasses) files.rewrite("in", input.text);
      FileIdentity identity;
      ASSERT_TRUE(source->reopen(&identity).isOk()) << name;
      AccessPointRecord record;
      std::int64_t handed = 0;
      if (moment == Moment::kDuringThePagePass) {
        ASSERT_TRUE(source->next(record)) << name;
        ++handed;
        files.rewrite("in", input.text);
      }
      while (source->next(record)) ++handed;
      EXPECT_EQ(inputChanged("in").toString(), source->status().toString())
          << name;
      EXPECT_LE(handed, count) << name;
      if (moment == Moment::kBetweenThePasses) {
        EXPECT_EQ(0, handed) << name;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
