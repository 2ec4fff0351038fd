// Survey files named on the command line, run from the outside: WiGLE CSV
// beside the summary, the defaults taken from the first file's name, the
// options over quorvel.ini, folders created for --base, --merge and the
// exclusions, and the files that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "console_text.h"
#include "kismet_log_text.h"
#include "page_check.h"
#include "program_runner.h"
#include "sqlite_fixture.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

const std::string kWigleHead =
    "WigleWifi-1.6,appRelease=2.70,model=Pixel,release=14,device=x,"
    "display=y,board=z,brand=b,star=Sol,body=3,subBody=0\n"
    "MAC,SSID,AuthMode,FirstSeen,Channel,Frequency,RSSI,CurrentLatitude,"
    "CurrentLongitude,AltitudeMeters,AccuracyMeters,RCOIs,MfgrId,Type\n";

// Five networks, heard several times each, with a phone's Bluetooth among
// them; the comments give each network's record.
const std::string kWigle =
    kWigleHead +
    // 00:06:25:00:00:01 home, -50 at 47.1,-122.2, first 2025-03-21 23:00:00
    "00:06:25:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-3-21 23:8:20,6,2437,"
    "-70,47.2,-122.3,0,5,,,WIFI\n"
    "00:06:25:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-03-21 23:00:00,6,2437,"
    "-50,47.1,-122.2,0,5,,,WIFI\n"
    "AA:BB:CC:DD:EE:FF,phone,Misc [LE],2025-03-21 23:00:00,0,,-40,47,-122,0,"
    "5,,,BLE\n"
    // 00:09:5B:00:00:02 "cafe, bar" open ad-hoc, -80, no position
    "00:09:5B:00:00:02,\"cafe, bar\",[IBSS],2025-03-22 01:02:03,11,2462,-80,"
    ",,,,,,WIFI\n"
    // 00:0f:66:00:00:03 hidden, -20, south and west
    "00:0f:66:00:00:03,,[WEP][ESS],2025-03-22 01:02:04,1,2412,-20,-33.8600001,"
    "-70.5,0,5,,,WIFI\n"
    "00:06:25:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-03-22 00:00:00,6,2437,"
    "-90,0,0,0,5,,,WIFI\n";

// The summary of the same networks as the survey tool would write it.
std::string summaryOfTheSameNetworks() {
  SummaryLine home;
  home.latitude = "N 47.1000000";
  home.longitude = "W 122.2000000";
  home.ssid = "home";
  home.mac = "00:06:25:00:00:01";
  home.time = "23:00:00";
  home.snr = 45;
  home.flags = "0011";
  home.channelBits = "00000040";
  SummaryLine cafe = home;
  cafe.latitude = "N 0.0000000";
  cafe.longitude = "E 0.0000000";
  cafe.ssid = "cafe, bar";
  cafe.type = "ad-hoc";
  cafe.mac = "00:09:5b:00:00:02";
  cafe.time = "01:02:03";
  cafe.snr = 15;
  cafe.flags = "0002";
  cafe.channelBits = "00000800";
  SummaryLine hidden = home;
  hidden.latitude = "S 33.8600001";
  hidden.longitude = "W 70.5000000";
  hidden.ssid = "";
  hidden.mac = "00:0f:66:00:00:03";
  hidden.time = "01:02:04";
  hidden.snr = 75;
  hidden.channelBits = "00000002";
  return summaryHeader("2025-03-21") + summaryDataLine(home) + "\n" +
         summaryDateLine("2025-03-22") + "\n" + summaryDataLine(cafe) + "\n" +
         summaryDataLine(hidden) + "\n";
}

TEST(FilesTest, WigleFileGivesThePagesOfItsSummary) {
  ScopedTempDir fromWigle;
  ScopedTempDir fromSummary;
  writeFile(fromWigle.file("drive.csv"), kWigle);
  writeFile(fromSummary.file("drive.txt"), summaryOfTheSameNetworks());
  for (const ScopedTempDir* dir : {&fromWigle, &fromSummary}) {
    writeFile(dir->file("macs.dat"), manufacturerTable());
  }
  const ProgramResult wigle =
      runProgram(QUORVEL_BINARY, fromWigle.path(), "", {},
                 {"--no-wait", "--rows=2", "drive.csv"});
  const ProgramResult summary =
      runProgram(QUORVEL_BINARY, fromSummary.path(), "", {},
                 {"--no-wait", "--rows=2", "drive.txt"});
  ASSERT_EQ(0, wigle.status) << wigle.output << wigle.errors;
  ASSERT_EQ(0, summary.status) << summary.output << summary.errors;
  EXPECT_EQ(summary.output, wigle.output);
  for (const char* page : {"drive.html", "drive_2.html"}) {
    const std::string text = readFile(fromWigle.file(page));
    EXPECT_NE("<missing>", text) << page;
    EXPECT_EQ(readFile(fromSummary.file(page)), text) << page;
  }
  EXPECT_FALSE(fileExists(fromWigle.file("drive_3.html")));
}

// The same five networks as Kismet logs them, as the WiGLE app keeps them.
std::string kismetLogOfTheSameNetworks() {
  const int version = 9;
  std::string sql = kismetSchemaSql(version);
  const auto at = [](int day, int hour, int minute, int second) {
    // 2025-03-21 00:00:00 UTC and on.
    return std::int64_t{1742515200} + (day - 21) * 86400 + hour * 3600 +
           minute * 60 + second;
  };
  KismetDevice home;
  home.mac = "00:06:25:00:00:01";
  home.ssid = "home";
  home.cryptBitfield = (1ull << 1) | (1ull << 3) | (1ull << 26) | (1ull << 38);
  home.cryptString = "WPA2-PSK";
  home.firstTime = at(21, 23, 0, 0);
  home.lastTime = at(22, 0, 0, 0);
  KismetDevice cafe = home;
  cafe.mac = "00:09:5B:00:00:02";
  cafe.ssid = "cafe, bar";
  cafe.type = "Wi-Fi Ad-Hoc";
  cafe.cryptBitfield = 0;
  cafe.cryptString = "Open";
  cafe.ssidChannel = "";
  cafe.channel = "11";
  cafe.frequencyKhz = 2462000;
  cafe.firstTime = cafe.lastTime = at(22, 1, 2, 3);
  KismetDevice hidden = home;
  hidden.mac = "00:0F:66:00:00:03";
  hidden.ssid = "";
  hidden.cloaked = true;
  hidden.cryptBitfield = 1;
  hidden.cryptString = "WEP";
  hidden.ssidChannel = "1";
  hidden.frequencyKhz = 2412000;
  hidden.firstTime = hidden.lastTime = at(22, 1, 2, 4);
  KismetDevice phone;
  phone.mac = "AA:BB:CC:DD:EE:FF";
  phone.type = "BTLE";
  phone.firstTime = at(21, 23, 0, 0);
  sql += kismetDeviceSql(home, version, -50) +
         kismetDeviceSql(phone, version, -40, 0, 0, "BTLE") +
         kismetDeviceSql(cafe, version, -80) +
         kismetDeviceSql(hidden, version, -20);
  sql +=
      kismetPacketSql(version, home.mac, at(21, 23, 8, 20), 47.2, -122.3, -70);
  sql +=
      kismetPacketSql(version, home.mac, at(21, 23, 0, 0), 47.1, -122.2, -50);
  sql += kismetPacketSql(version, phone.mac, at(21, 23, 0, 0), 47, -122, -40,
                         "BTLE");
  sql += kismetPacketSql(version, cafe.mac, at(22, 1, 2, 3), 0, 0, -80);
  sql += kismetPacketSql(version, hidden.mac, at(22, 1, 2, 4), -33.8600001,
                         -70.5, -20);
  sql += kismetPacketSql(version, home.mac, at(22, 0, 0, 0), 0, 0, -90);
  return databaseBytes(sql);
}

std::string wigleAppDatabaseOfTheSameNetworks() {
  std::string sql =
      "CREATE TABLE network (bssid text primary key not null, ssid text not "
      "null, frequency int not null, capabilities text not null, lasttime "
      "long not null, lastlat double not null, lastlon double not null, type "
      "text not null default 'W', bestlevel integer not null default 0, "
      "bestlat double not null default 0, bestlon double not null default "
      "0, rcois text not null default '', mfgrid integer not null default 0, "
      "service text not null default '');\n"
      "CREATE TABLE location (_id integer primary key autoincrement, bssid "
      "text not null, level integer not null, lat double not null, lon "
      "double not null, altitude double not null, accuracy float not null, "
      "time long not null, external integer not null default 0, mfgrid "
      "integer not null default 0);\n"
      "PRAGMA user_version = 4;\n"
      "INSERT INTO network (bssid, ssid, frequency, capabilities, lasttime, "
      "lastlat, lastlon, type, bestlevel, bestlat, bestlon) VALUES "
      "('00:06:25:00:00:01', 'home', 2437, '[WPA2-PSK-CCMP][ESS]', "
      "1742601600000, 0, 0, 'W', -50, 47.1, -122.2), "
      "('AA:BB:CC:DD:EE:FF', 'phone', 0, 'Misc [LE]', 1742598000000, 47, "
      "-122, 'E', -40, 47, -122), "
      "('00:09:5B:00:00:02', 'cafe, bar', 2462, '[IBSS]', 1742605323000, 0, "
      "0, 'W', -80, 0, 0), "
      "('00:0f:66:00:00:03', '', 2412, '[WEP][ESS]', 1742605324000, "
      "-33.8600001, -70.5, 'W', -20, -33.8600001, -70.5);\n"
      "INSERT INTO location (bssid, level, lat, lon, altitude, accuracy, "
      "time) VALUES "
      "('00:06:25:00:00:01', -70, 47.2, -122.3, 0, 5, 1742598500000), "
      "('00:06:25:00:00:01', -50, 47.1, -122.2, 0, 5, 1742598000000), "
      "('AA:BB:CC:DD:EE:FF', -40, 47, -122, 0, 5, 1742598000000), "
      "('00:09:5B:00:00:02', -80, 0, 0, 0, 5, 1742605323000), "
      "('00:0f:66:00:00:03', -20, -33.8600001, -70.5, 0, 5, 1742605324000), "
      "('00:06:25:00:00:01', -90, 0, 0, 0, 5, 1742601600000);\n";
  return databaseBytes(sql);
}

// Every output of a whole run is the same from the Kismet log, the WiGLE
// app's database and the WiGLE file of the same networks, and the pages
// are those of their summary.
TEST(FilesTest, DatabasesGiveTheOutputsOfTheSameNetworks) {
  const std::vector<std::string> options = {"--no-wait",  "--rows=2",  "--kml",
                                            "--gpx",      "--geojson", "--csv",
                                            "--overview", "drive"};
  ScopedTempDir fromSummary;
  writeFile(fromSummary.file("drive"), summaryOfTheSameNetworks());
  ScopedTempDir fromWigle;
  writeFile(fromWigle.file("drive"), kWigle);
  ScopedTempDir fromKismet;
  writeFile(fromKismet.file("drive"), kismetLogOfTheSameNetworks());
  ScopedTempDir fromApp;
  writeFile(fromApp.file("drive"), wigleAppDatabaseOfTheSameNetworks());
  std::map<std::string, std::map<std::string, std::string>> outputs;
  for (const ScopedTempDir* dir :
       {&fromSummary, &fromWigle, &fromKismet, &fromApp}) {
    writeFile(dir->file("macs.dat"), manufacturerTable());
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir->path(), "", {}, options);
    ASSERT_EQ(0, result.status) << result.output << result.errors;
    EXPECT_EQ("", pageProblems(dir->path(), false));
    outputs[dir->path()] = snapshot(dir->path());
    outputs[dir->path()].erase("drive");
  }
  const auto& wigle = outputs[fromWigle.path()];
  for (const char* page : {"drive.html", "drive_2.html"}) {
    EXPECT_EQ(outputs[fromSummary.path()].at(page), wigle.at(page)) << page;
  }
  for (const ScopedTempDir* dir : {&fromKismet, &fromApp}) {
    const auto& made = outputs[dir->path()];
    for (const auto& [name, content] : wigle) {
      ASSERT_TRUE(made.count(name)) << dir->path() << " " << name;
      EXPECT_EQ(content, made.at(name)) << dir->path() << " " << name;
    }
    EXPECT_EQ(wigle.size(), made.size()) << dir->path();
  }
}

// One drive recorded by two tools, merged: one row per network, with the
// same SSID, encryption and channel from either.
TEST(FilesTest, MergedDriveOfTwoTools) {
  ScopedTempDir dir;
  writeFile(dir.file("Kismet-20250321-23-00-00-1.kismet"),
            kismetLogOfTheSameNetworks());
  writeFile(dir.file("phone.sqlite"), wigleAppDatabaseOfTheSameNetworks());
  writeFile(dir.file("wigle.csv"), kWigle);
  const ProgramResult result = runProgram(
      QUORVEL_BINARY, dir.path(), "", {},
      {"--no-wait", "--merge", "--csv=merged.csv", "-o", "merged",
       "Kismet-20250321-23-00-00-1.kismet", "phone.sqlite", "wigle.csv"});
  ASSERT_EQ(0, result.status) << result.output << result.errors;
  const std::string csv = readFile(dir.file("merged.csv"));
  EXPECT_EQ(4u, occurrences(csv, "\n")) << csv;
  for (const char* row :
       {"00:06:25:00:00:01,home,", "00:09:5b:00:00:02,\"cafe, bar\",",
        "00:0f:66:00:00:03,,"}) {
    EXPECT_EQ(1u, occurrences(csv, row)) << row << "\n" << csv;
  }
}

TEST(FilesTest, RunsOnFiles) {
  const std::string settings =
      "// settings\nnot-used.txt\nini-base\nhtm\n25\nFrom the ini\n";
  const std::string two = surveyText(2);
  const std::string three = surveyText(3);
  const struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> console;         // parts of the console text
    std::string errors;                       // standard error, whole
    std::map<std::string, std::size_t> rows;  // page: "<tr>" rows, header
                                              // included; 0 for no file
    std::string titled;  // a page and its title, "page|title"
  } kCases[] = {
      {"defaults from the first file's name, no quorvel.ini",
       {{"june/drive.v2.txt", three}, {"macs.dat", manufacturerTable()}},
       {"june/drive.v2.txt"},
       0,
       {"3 Access Points Processed"},
       "",
       {{"drive.v2.html", 4}, {"june/drive.v2.html", 0}},
       "drive.v2.html|drive.v2"},
      {"quorvel.ini's settings but its summary",
       {{"s.txt", two}, {"quorvel.ini", settings}},
       {"s.txt"},
       0,
       {"2 Access Points Processed"},
       "quorvel: macs.dat: No such file or directory: the Manufacturer cells "
       "are left empty (make one with: quorvel-macs "
       "/usr/share/ieee-data/oui.txt)\n",
       {{"ini-base.htm", 3}, {"s.htm", 0}},
       "ini-base.htm|From the ini"},
      {"options over quorvel.ini; files in order, twice",
       {{"s.txt", two}, {"quorvel.ini", settings}},
       {"--base=x", "--ext=html", "--rows", "3", "--title=Opt", "s.txt",
        "s.txt"},
       0,
       {"4 Access Points Processed"},
       "quorvel: macs.dat: No such file or directory: the Manufacturer cells "
       "are left empty (make one with: quorvel-macs "
       "/usr/share/ieee-data/oui.txt)\n",
       {{"x.html", 4}, {"x_2.html", 2}},
       "x_2.html|Opt"},
      {"the folders of --base created",
       {{"s.txt", two}, {"macs.dat", manufacturerTable()}},
       {"-o", "new/sub/drive", "s.txt"},
       0,
       {"Created the folder new\nCreated the folder new/sub\n"},
       "",
       {{"new/sub/drive.html", 3}},
       "new/sub/drive.html|s"},
      {"--merge: one row per network across files",
       {{"a.txt", two}, {"b.txt", three}, {"macs.dat", manufacturerTable()}},
       {"--merge", "a.txt", "b.txt", "a.txt"},
       0,
       {"3 Access Points Processed\n"},
       "",
       {{"a.html", 4}},
       ""},
      {"--merge never writes over an input",
       {{"a.txt", two}, {"macs.dat", manufacturerTable()}},
       {"--merge", "--base=a", "--ext=txt", "a.txt"},
       1,
       {"Error 2: Unable to open output file!\n"},
       "quorvel: a.txt: refused: it is an input file\n",
       {},
       ""},
      {"exclusions from the options and a file",
       {{"a.txt", three},
        {"rules", "# home\n\nssid linksys\n"},
        {"macs.dat", manufacturerTable()}},
       {"--exclude-from=rules", "--exclude-bssid=00:0F:66:0E:1A:02",
        "--exclude-near=40.1234598,-75.7654304,0.5", "a.txt"},
       0,
       {"3 networks left out by the exclusions\n"},
       "",
       {{"a.html", 1}},
       ""},
      {"exclusions that take nothing",
       {{"a.txt", three}, {"macs.dat", manufacturerTable()}},
       {"--exclude-ssid=nothing", "--exclude-near=0,0,100", "a.txt"},
       0,
       {"0 networks left out by the exclusions\n"},
       "",
       {{"a.html", 4}},
       ""},
      {"unreadable WiGLE rows counted",
       {{"w.csv", kWigleHead +
                      "00:11,x,[ESS],2025-01-01 00:00:00,1,,-50,,,,,,,"
                      "WIFI\n" +
                      "00:11:22:33:44:55,x,[ESS],2025-01-01 "
                      "00:00:00,1,,-50,,,,,,,WIFI\n" +
                      "00:11:22:33:44:56,\"cut"},
        {"macs.dat", manufacturerTable()}},
       {"w.csv"},
       0,
       {"2 rows of w.csv could not be read and were left out\n"},
       "quorvel: w.csv:3: the MAC is not six octets\n"
       "quorvel: w.csv:5: the row ends inside a quoted field\n",
       {{"w.html", 2}},
       ""},
      {"a map given as an input",
       {{"s.txt", two}, {"drive.kml", "<?xml version=\"1.0\"?>\n<kml/>\n"}},
       {"--kml", "drive.kml", "s.txt"},
       1,
       {"Error 1: Unable to open input file!\n"},
       "quorvel: drive.kml: not a survey file: no \"# $Creator:\" or \"# "
       "$Format:\" line before its first data line (to name the output, "
       "write --kml=drive.kml)\n",
       {{"drive.html", 0}},
       ""},
      {"a missing input",
       {{"s.txt", two}},
       {"--gpx", "drive.gpx"},
       1,
       {"Error 1: Unable to open input file!\n"},
       "quorvel: drive.gpx: No such file or directory (to name the output, "
       "write --gpx=drive.gpx)\n",
       {{"drive.html", 0}},
       ""},
      {"a WiGLE file without RSSI",
       {{"w.csv", "WigleWifi-1.4\nMAC,SSID,AuthMode,FirstSeen\n"}},
       {"w.csv"},
       1,
       {"Error 1: Unable to open input file!\n"},
       "quorvel: w.csv: line 2 names no \"RSSI\" column\n",
       {{"w.html", 0}},
       ""},
  };
  for (const Case& c : kCases) {
    ScopedTempDir dir;
    std::filesystem::create_directory(dir.file("june"));
    for (const auto& [name, content] : c.files) {
      writeFile(dir.file(name), content);
    }
    std::vector<std::string> args = {"--no-wait"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, args);
    EXPECT_EQ(c.status, result.status) << c.name << "\n" << result.errors;
    EXPECT_EQ(0u, result.output.find(kGreeting)) << c.name;
    for (const std::string& part : c.console) {
      EXPECT_NE(std::string::npos, result.output.find(part))
          << c.name << ": " << part << "\n"
          << result.output;
    }
    EXPECT_EQ(c.errors, result.errors) << c.name;
    for (const auto& [page, rows] : c.rows) {
      const std::string text = readFile(dir.file(page));
      if (rows == 0) {
        EXPECT_EQ("<missing>", text) << c.name << ": " << page;
      } else {
        EXPECT_EQ(rows, occurrences(text, "<tr>")) << c.name << ": " << page;
      }
    }
    if (!c.titled.empty()) {
      const std::string titled = c.titled;
      const std::string page = titled.substr(0, titled.find('|'));
      const std::string title = titled.substr(titled.find('|') + 1);
      EXPECT_NE(std::string::npos,
                readFile(dir.file(page)).find("<title>" + title + "</title>"))
          << c.name;
    }
    // The inputs are left as they were.
    const auto after = snapshot(dir.path());
    for (const auto& [name, content] : c.files) {
      EXPECT_EQ(content, after.at(name)) << c.name << ": " << name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
