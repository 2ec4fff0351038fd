#include "input/record_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kismet_log_text.h"
#include "memory_file_system.h"
#include "native_log_text.h"
#include "sqlite_fixture.h"
#include "survey_fixture.h"
#include "test_util.h"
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

// The fixes an input hands on during its counting pass, one a line:
// "40.1,-75.1 @1086444207" (no "@" without a time).
class FixLines : public DriveFixSink {
 public:
  void take(const DriveFix& fix) override {
    char line[80];
    std::snprintf(line, sizeof line, "%.4f,%.4f", fix.position.latitude,
                  fix.position.longitude);
    text += line;
    if (fix.time) text += " @" + std::to_string(fix.time->seconds);
    text += "\n";
  }
  std::string text;
};

// A WiGLE app database: two networks, their observations and, when given,
// the app's own track.
std::string wigleAppSql(const std::string& route) {
  return "CREATE TABLE network (bssid text, ssid text, frequency integer, "
         "capabilities text, lasttime long, lastlat double, lastlon double, "
         "type text);\n"
         "CREATE TABLE location (_id integer primary key, bssid text, level "
         "integer, lat double, lon double, altitude double, accuracy float, "
         "time long);\n"
         "CREATE TABLE route (_id integer primary key, run_id integer, lat "
         "double, lon double, altitude double, accuracy float, time long);\n"
         "INSERT INTO network VALUES ('00:11:22:33:44:55', 'a', 2412, "
         "'[ESS]', 1750000500000, 47.5, -122.5, 'W');\n"
         "INSERT INTO location (bssid, level, lat, lon, altitude, accuracy, "
         "time) VALUES ('00:11:22:33:44:55', -60, 47.6, -122.6, 0, 5, "
         "1750000009000), ('00:11:22:33:44:55', -50, 47.5, -122.5, 0, 5, "
         "1750000002500), ('00:11:22:33:44:55', -50, 0, 0, 0, 5, "
         "1750000003000);\n" +
         route;
}

// Every GPS fix an input holds, in drive order: the log's samples sorted
// by time (it keeps them by access point), the WiGLE rows in file order
// (without times where Kismet wrote them), Kismet's packets in stored
// order (the order heard, a late one too), the app's
// route else its observations, airodump-ng's log rows (a client's too),
// Vistumbler's GPS rows; a summary has none.  No fix at 0,0.
TEST(RecordSourceTest, HandsEveryFixInDriveOrder) {
  LogAccessPoint first;
  first.samples = {{1000000300, -60, -95, true, 40.3, -75.3},
                   {1000000100, -60, -95, true, 40.1, -75.1},
                   {1000000150, -60, -95, false, 0, 0}};
  LogAccessPoint second = first;
  second.bssid[5] = 0x01;
  second.samples = {{1000000200, -70, -95, true, 40.2, -75.2},
                    {1000000100, -70, -95, true, 40.9, -75.9},
                    {1000000400, -70, -95, true, 0, 0}};
  KismetDevice device;
  const std::string kismet =
      kismetSchemaSql(8) + kismetDeviceSql(device, 8) +
      kismetPacketSql(8, device.mac, 1750000010, 47.1, -122.1, -60) +
      kismetPacketSql(8, device.mac, 1750000020, 47.2, -122.2, -60) +
      kismetPacketSql(8, device.mac, 1750000030, 0, 0, -60) +
      kismetPacketSql(8, device.mac, 1750000029, 47.3, -122.3, -60);
  static const char* const kLog =
      "LocalTime, GPSTime, ESSID, BSSID, Power, Security, Latitude, "
      "Longitude, Latitude Error, Longitude Error, Type\r\n"
      "2025-03-29 14:00:00,2025-03-29 13:00:00,a,02:00:00:00:00:01,-60, WPA2 "
      ",51.500000,-0.100000,4.000,5.000,AP\r\n"
      "2025-03-29 14:00:01,2025-03-29 13:00:01,,02:00:00:00:00:09,-60,,"
      "51.600000,-0.200000,4.000,5.000,Client\r\n"
      "2025-03-29 14:00:02,1900-01-00 00:00:00,a,02:00:00:00:00:01,-60, "
      "WPA2 ,0.000000,0.000000,4.000,5.000,AP\r\n";
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    const char* fixes;
  } kCases[] = {
      {"summary", "drive.txt", surveyText(3), ""},
      {"log", "drive.ns1", nativeLog(12, {first, second}),
       "40.1000,-75.1000 @1000000100\n40.2000,-75.2000 @1000000200\n"
       "40.3000,-75.3000 @1000000300\n"},
      {"log of version 2, without samples", "old.ns1",
       nativeLog(2, {first, second}), ""},
      {"WiGLE", "drive.csv",
       "WigleWifi-1.4,appRelease=2.26\n"
       "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
       "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:22,6,-50,47.3,-122.3,0,5,"
       "WIFI\n"
       "00:00:00:00:00:02,b,[ESS],2025-03-21 23:08:20,6,-50,47.1,-122.1,0,5,"
       "WIFI\n"
       "00:00:00:00:00:02,b,[ESS],2025-03-21 23:08:21,6,-50,0,0,0,5,WIFI\n",
       "47.3000,-122.3000 @1742598502\n47.1000,-122.1000 @1742598500\n"},
      {"WiGLE by Kismet", "kismet.csv",
       "WigleWifi-1.4,appRelease=Kismet202301\n"
       "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
       "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n"
       "00:00:00:00:00:01,a,[ESS],2025-03-21 23:08:22,6,-50,47.3,-122.3,0,5,"
       "WIFI\n",
       "47.3000,-122.3000\n"},
      {"Kismet", "drive.kismet", databaseBytes(kismet),
       "47.1000,-122.1000 @1750000010\n47.2000,-122.2000 @1750000020\n"
       "47.3000,-122.3000 @1750000029\n"},
      {"WiGLE app with a route", "app.sqlite",
       databaseBytes(wigleAppSql(
           "INSERT INTO route (run_id, lat, lon, altitude, accuracy, time) "
           "VALUES (1, 47.9, -122.9, 0, 3, 1750000001000), (1, 47.8, -122.8, "
           "0, 3, 1750000000000);\n")),
       "47.8000,-122.8000 @1750000000\n47.9000,-122.9000 @1750000001\n"},
      {"WiGLE app without a route", "app.sqlite",
       databaseBytes(wigleAppSql("")),
       "47.5000,-122.5000 @1750000002\n47.6000,-122.6000 @1750000009\n"},
      {"airodump-ng log", "drive-01.log.csv", kLog,
       "51.5000,-0.1000 @1743253200\n51.6000,-0.2000 @1743253201\n"},
      {"Vistumbler", "drive.vs1",
       vs1Header() +
           vs1Gps(1, "N 4000.0000", "W 07500.0000", "2024-05-01",
                  "17:05:01.250") +
           vs1Gps(2, "N 0000.0000", "E 00000.0000", "2024-05-01",
                  "17:05:02.250") +
           vs1Gps(3, "N 4030.0000", "W 07530.0000", "2024-05-01",
                  "17:05:03.250") +
           vs1Gps(1, "N 4100.0000", "W 07600.0000", "2024-05-01",
                  "17:05:04.250") +
           vs1AccessPointHeader() +
           vs1AccessPoint("a", "00:00:00:00:00:01", "1,50,-80"),
       "40.0000,-75.0000 @1714583101\n40.5000,-75.5000 @1714583103\n"},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    const std::string path = dir.file(c.file);
    writeFile(path, c.bytes);
    SystemFileSystem files;
    RunInputs run(0, {path});
    std::unique_ptr<RecordSource> source;
    ASSERT_TRUE(openRecordSource(files, path, &source, true, &run).isOk())
        << c.name;
    FixLines fixes;
    source->handDriveFixesTo(&fixes);
    std::int64_t count = 0;
    ASSERT_TRUE(source->count(&count).isOk()) << c.name;
    EXPECT_EQ(c.fixes, fixes.text) << c.name;
    // The page pass hands on none again.
    fixes.text.clear();
    EXPECT_FALSE(walk(*source).empty()) << c.name;
    EXPECT_EQ("", fixes.text) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
