/*
 * Checks the reader of the WiGLE app's SQLite backups against databases built by hand for each
 * schema user_version from 0 to 4, and checks how capability texts map to a security and an ad-hoc
 * mark. wigleAppSchema, networkSql and locationSql build SQL text whose columns grow with the
 * version. testing::runSql writes that SQL to a file in a fresh temporary directory, and
 * testing::walk reads the file back as records and, here, sightings. Each version must give the
 * same two Wi-Fi records, other radios and single unreadable row, except where a version lacks the
 * columns a value needs.
 */
#include "input/wigle_app_reader.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sqlite_fixture.h"
#include "test_util.h"

namespace quorvel {
namespace {

// The tables of each user_version as the app creates or upgrades them.
std::string wigleAppSchema(int version) {
  // Version 0 holds only the base network columns, and each later version appends its columns
  // after those of the versions below it, so a version's table is version 0's plus every step up
  // to it.
  std::string sql =
      "CREATE TABLE android_metadata (locale TEXT);\n"
      "CREATE TABLE network (bssid text primary key not null, ssid text not "
      "null, frequency int not null, capabilities text not null, lasttime "
      "long not null, lastlat double not null, lastlon double not null";
  if (version >= 1) sql += ", type text not null default 'W'";
  if (version >= 2) {
    sql +=
        ", bestlevel integer not null default 0, bestlat double not null "
        "default 0, bestlon double not null default 0";
  }
  if (version >= 4) {
    sql +=
        ", rcois text not null default '', mfgrid integer not null default "
        "0, service text not null default ''";
  }
  sql +=
      ");\nCREATE TABLE location (_id integer primary key autoincrement, "
      "bssid text not null, level integer not null, lat double not null, "
      "lon double not null, altitude double not null, accuracy float not "
      "null, time long not null";
  if (version >= 3) sql += ", external integer not null default 0";
  if (version >= 4) sql += ", mfgrid integer not null default 0";
  sql +=
      ");\nCREATE TABLE route (_id integer primary key autoincrement, "
      "run_id integer not null, wifi_visible integer not null default 0, "
      "cell_visible integer not null default 0, bt_visible integer not "
      "null default 0, lat double not null, lon double not null, altitude "
      "double not null, accuracy float not null, time long not null);\n";
  return sql + "PRAGMA user_version = " + std::to_string(version) + ";\n";
}

// Lists only the columns the version's schema has, so `type` is dropped below version 1 and the
// best level and position below version 2; lasttime, lastlat and lastlon are fixed, giving every
// network a last time of 1750000500000 ms and a last position of 10.5, 20.5.
std::string networkSql(int version, const std::string& bssid,
                       const std::string& ssid, int frequency,
                       const std::string& capabilities, const std::string& type,
                       int bestLevel, double bestLat, double bestLon) {
  std::string sql =
      "INSERT INTO network (bssid, ssid, frequency, capabilities, "
      "lasttime, lastlat, lastlon";
  if (version >= 1) sql += ", type";
  if (version >= 2) sql += ", bestlevel, bestlat, bestlon";
  sql += ") VALUES ('" + bssid + "', '" + ssid + "', " +
         std::to_string(frequency) + ", '" + capabilities +
         "', 1750000500000, 10.5, 20.5";
  if (version >= 1) sql += ", '" + type + "'";
  if (version >= 2) {
    // std::to_string prints six decimals, so 1.5 is written as 1.500000, which SQLite reads back
    // as the same double.
    sql += ", " + std::to_string(bestLevel) + ", " + std::to_string(bestLat) +
           ", " + std::to_string(bestLon);
  }
  return sql + ");\n";
}

// Every observation gets a fixed altitude of 100 and accuracy of 4.5, the accuracy the sighting
// check below expects; `ms` is the observation time in milliseconds.
std::string locationSql(const std::string& bssid, int level, double lat,
                        double lon, long long ms) {
  return "INSERT INTO location (bssid, level, lat, lon, altitude, accuracy, "
         "time) VALUES ('" +
         bssid + "', " + std::to_string(level) + ", " + std::to_string(lat) +
         ", " + std::to_string(lon) + ", 100, 4.5, " + std::to_string(ms) +
         ");\n";
}

// Observation times are offsets from this in milliseconds; the records' times are whole seconds,
// so kStartMs + 2000 is expected back as 1750000002.
constexpr long long kStartMs = 1750000000000;  // 2025-06-15 15:06:40 UTC

TEST(WigleAppReaderTest, VersionsAndFields) {
  // Each pass builds its own database in its own temporary directory, so no version sees another
  // version's rows.
  for (int version = 0; version <= 4; ++version) {
    testing::ScopedTempDir dir;
    const std::string path = dir.file("backup-1750000000000.sqlite");
    std::string sql = wigleAppSchema(version);
    sql += networkSql(version, "00:11:22:33:44:55", "home", 5180,
                      "[WPA2-PSK-CCMP][RSN-SAE-CCMP][ESS]", "W", -41, 1.5, 2.5);
    sql += networkSql(version, "00:11:22:33:44:66", "", 2412, "[IBSS]", "W",
                      -60, 0, 0);
    // The E and L rows need the type column, so they exist only from version 1; they must count as
    // other radios, never as records or unreadable rows.
    if (version >= 1) {
      sql += networkSql(version, "00:11:22:33:44:77", "phone", 0, "Misc;", "E",
                        -70, 0, 0);
      sql += networkSql(version, "310260_123", "T-Mobile", 0, "LTE;", "L", -90,
                        0, 0);
    }
    // This bssid fails the MAC check; it is the 5th network row from version 1 and the 3rd before,
    // which the reason checked at the end names.
    sql += networkSql(version, "not a mac", "x", 2412, "[ESS]", "W", -60, 0, 0);
    // Three observations of home, out of time order: the earliest, at +2000 ms, must become the
    // first seen time and the first sighting, and the -45 observation lies at 0, 0.
    sql += locationSql("00:11:22:33:44:55", -70, 47.5, -122.5, kStartMs + 9000);
    sql +=
        locationSql("00:11:22:33:44:55", -50, 47.25, -122.25, kStartMs + 2000);
    sql += locationSql("00:11:22:33:44:55", -45, 0, 0, kStartMs + 4000);
    testing::runSql(path, sql);
    SystemFileSystem files;
    testing::Walked walked = testing::walk(files, path, /*sightings=*/true);
    ASSERT_TRUE(walked.status.isOk()) << version << walked.status.toString();
    // Two records, home and the [IBSS] row; the E row, the L row and the bad bssid yield none.
    ASSERT_EQ(2u, walked.records.size()) << version;
    const AccessPointRecord& home = walked.records[0];
    // The SSID is expected with one trailing space appended, as the CSV reader in wigle_reader.cc
    // stores it too.
    EXPECT_EQ("home ", home.ssid) << version;
    EXPECT_EQ(Security::kWpa2Wpa3, home.security) << version;
    // 0x0011 is the infrastructure bit with the privacy bit, the values flagsOf in wigle_reader.cc
    // builds; 0x0002 below is the ad-hoc bit alone.
    EXPECT_EQ(0x0011, home.flags) << version;
    // A frequency of 5180 must come back as channel 36.
    EXPECT_EQ(36, home.channel) << version;
    EXPECT_EQ(5180, home.frequency) << version;
    // The app's best level where it kept one, if stronger.
    EXPECT_EQ(version >= 2 ? -41 : -45, home.rssi.value_or(0)) << version;
    // The position expected is 47.25, the -50 observation's, not that of the stronger -45 one at
    // 0, 0.
    EXPECT_NEAR(47.25, home.position->latitude, 1e-9) << version;
    EXPECT_EQ(UtcTime{1750000002}, home.firstSeenTime.value_or(UtcTime{}))
        << version;
    // The last seen time is the network row's lasttime, 1750000500000 ms, in seconds.
    EXPECT_EQ(UtcTime{1750000500}, home.lastSeenTime.value_or(UtcTime{}))
        << version;
    // All three observations are sightings, the one at 0, 0 included, and the first one handed out
    // is the earliest.
    ASSERT_EQ(3u, walked.sightings[0].size()) << version;
    EXPECT_EQ(UtcTime{1750000002}, *walked.sightings[0][0].time) << version;
    EXPECT_NEAR(4.5, walked.sightings[0][0].accuracy.value_or(0), 1e-6)
        << version;
    // Without observations: no first seen; the best position, else the last.
    const AccessPointRecord& adHoc = walked.records[1];
    EXPECT_TRUE(adHoc.adHoc) << version;
    EXPECT_EQ(0x0002, adHoc.flags) << version;
    EXPECT_EQ(" ", adHoc.ssid) << version;
    EXPECT_FALSE(adHoc.firstSeenTime.has_value()) << version;
    EXPECT_NEAR(10.5, adHoc.position->latitude, 1e-9) << version;
    // Before version 1 there is no type column and no E or L row, so no other radios are counted.
    EXPECT_EQ(version >= 1 ? 2 : 0, walked.source->otherRows().otherRadios)
        << version;
    if (version >= 1) {
      EXPECT_EQ((std::vector<std::string>{"Bluetooth", "cell"}),
                walked.source->otherRows().radios);
    }
    // Only the row with the bad bssid is unreadable.
    ASSERT_EQ(1, walked.source->unreadableCount()) << version;
    EXPECT_EQ("network table row " + std::to_string(version >= 1 ? 5 : 3) +
                  ": the bssid is not a MAC address",
              walked.source->unreadable()[0].reason);
  }
}

TEST(WigleAppReaderTest, Capabilities) {
  // The cases cover an empty text as open, RSN as WPA2, PSK+SAE as the mixed WPA2/WPA3 value, an
  // EAP key as WPA2-EAP, and an extra [WPS] tag that changes nothing.
  static const struct {
    const char* text;
    Security security;
    bool adHoc;
  } kCases[] = {
      {"[ESS]", Security::kOpen, false},
      {"", Security::kOpen, false},
      {"[WEP][ESS]", Security::kWep, false},
      {"[WPA-PSK-TKIP][ESS]", Security::kWpa, false},
      {"[WPA-PSK-CCMP+TKIP][WPA2-PSK-CCMP+TKIP][ESS]", Security::kWpaWpa2,
       false},
      {"[WPA2-PSK-CCMP][ESS][WPS]", Security::kWpa2, false},
      {"[RSN-PSK-CCMP][ESS]", Security::kWpa2, false},
      {"[WPA3-SAE-CCMP][ESS]", Security::kWpa3, false},
      {"[WPA2-PSK+SAE-CCMP][ESS]", Security::kWpa2Wpa3, false},
      {"[WPA2-EAP/SHA1-CCMP][RSN-EAP/SHA1-CCMP][ESS]", Security::kWpa2Eap,
       false},
      {"[RSN-OWE-CCMP][ESS]", Security::kOwe, false},
      {"[IBSS]", Security::kOpen, true},
  };
  for (const auto& c : kCases) {
    // adHoc is reset for each case, so one case's value cannot carry into the next.
    bool adHoc = false;
    EXPECT_EQ(c.security, securityOfCapabilities(c.text, &adHoc)) << c.text;
    EXPECT_EQ(c.adHoc, adHoc) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
