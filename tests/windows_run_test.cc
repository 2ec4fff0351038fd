// The Windows build, run under Wine on the build machine: the same pages as
// the native build with every line feed stored as CR LF, the same console
// transcript with CR LF line ends, and the same exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "console_text.h"
#include "kismet_log_text.h"
#include "program_runner.h"
#include "sqlite_fixture.h"
#include "survey_fixture.h"
#include "test_util.h"
#include "vistumbler_text.h"
#include "zip_text.h"

namespace quorvel::testing {
namespace {

ProgramResult runWindows(const ScopedTempDir& dir) {
  ::setenv("WINEDEBUG", "-all", 1);
  return runProgram(QUORVEL_WINE, dir.path(), "", {}, {QUORVEL_WINDOWS_BINARY});
}

TEST(WindowsRunTest, SixtyAccessPointsAsOnLinuxWithCrlf) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(60)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(
      dir.file("quorvel.ini"),
      "// quorvel settings\nsurvey.txt\nout\nhtm\n25\nWardrive Results\n");
  ProgramResult result = runWindows(dir);
  EXPECT_EQ(0, result.status);
  const std::string data = std::string(QUORVEL_TEST_DATA) + "/";
  EXPECT_EQ(withCrlf(readFile(data + "console_60.txt")), result.output);
  for (const char* page : {"out.htm", "out_2.htm", "out_3.htm"}) {
    EXPECT_EQ(withCrlf(readFile(data + "pages_60/" + page)),
              readFile(dir.file(page)))
        << page;
  }
}

TEST(WindowsRunTest, ErrorsAndStatuses) {
  static const struct {
    const char* name;
    std::function<void(const ScopedTempDir&)> setUp;
    std::string transcript;
    int status;
  } kCases[] = {
      {"no settings", [](const ScopedTempDir&) {},
       kGreeting + "Error 0: Unable to open quorvel.ini!\n", 1},
      {"missing summary",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"), "none.txt\nout\nhtm\n25\nT\n");
       },
       kGreeting + "Error 1: Unable to open input file!\n", 1},
      {"first page in a missing folder",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(2));
         writeFile(d.file("quorvel.ini"), "survey.txt\nno/out\nhtm\n25\nT\n");
       },
       kGreeting + "Error 2: Unable to open output file!\n", 1},
      {"no table",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(2));
         writeFile(d.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nT\n");
       },
       kGreeting + "Error 3: Unable to open macs.dat!\n", 1},
      {"records per page 0",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"), "survey.txt\nout\nhtm\n0\nT\n");
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n", 1},
      {"first page would replace the summary",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(2));
         writeFile(d.file("quorvel.ini"), "survey.txt\nSURVEY\ntxt\n25\nT\n");
       },
       kGreeting + "Error 2: Unable to open output file!\n", 1},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    ProgramResult result = runWindows(dir);
    EXPECT_EQ(withCrlf(c.transcript), result.output) << c.name;
    EXPECT_EQ(c.status, result.status) << c.name;
  }
}

// The C runtime's text mode takes 0x1A for the end of a file; the survey
// is read past it.
TEST(WindowsRunTest, ControlZDoesNotEndTheSurvey) {
  ScopedTempDir dir;
  std::string survey = surveyText(3);
  survey.insert(survey.find("( linksys )") + 2, "\x1a");
  writeFile(dir.file("survey.txt"), withCrlf(survey));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nT\n");
  ProgramResult result = runWindows(dir);
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos,
            result.output.find("3 Access Points Processed\r\n"));
  EXPECT_NE(std::string::npos,
            readFile(dir.file("out.htm")).find("\x1alinksys "));
}

// Windows' rename does not replace an existing file; quorvel-macs must
// still put a new table in the place of the old one.
TEST(WindowsRunTest, MacsReplacesAnExistingTable) {
  ScopedTempDir dir;
  writeFile(dir.file("oui.csv"),
            "Registry,Assignment,Organization Name,Organization Address\r\n"
            "MA-L,000625,New Maker,1 Road\r\n");
  writeFile(dir.file("macs.dat"), "000625\r\nOld Maker\r\n");
  ::setenv("WINEDEBUG", "-all", 1);
  ProgramResult result = runProgram(QUORVEL_WINE, dir.path(), "", {},
                                    {QUORVEL_WINDOWS_MACS_BINARY, "oui.csv"});
  EXPECT_EQ(0, result.status) << result.errors;
  const std::string table = readFile(dir.file("macs.dat"));
  EXPECT_NE(std::string::npos, table.find("000625\nNew Maker\n")) << table;
  EXPECT_EQ(std::string::npos, table.find("Old Maker"));
}

// The reports of the Windows build: the icons as the files of assets/,
// beside page 1 only, which a KML map in a folder named with a backslash
// names from there;
// the CSV with CR LF line ends, as on every platform; the overview whole,
// its rows and dots gone with the temporary files that held them; the
// GeoJSON whole.
TEST(WindowsRunTest, Reports) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(3)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nT\n");
  std::filesystem::create_directory(dir.file("maps"));
  ::setenv("WINEDEBUG", "-all", 1);
  ProgramResult result =
      runProgram(QUORVEL_WINE, dir.path(), "", {},
                 {QUORVEL_WINDOWS_BINARY, "--icons", "--kml=maps\\m.kml",
                  "--csv", "--overview", "--geojson", "--no-wait"});
  ASSERT_EQ(0, result.status) << result.errors;
  EXPECT_EQ("", result.errors);
  for (const auto& asset : std::filesystem::directory_iterator(
           std::string(QUORVEL_SOURCE_DIR) + "/assets")) {
    const std::string name = asset.path().filename().string();
    const std::string bytes = readFile(asset.path().string());
    EXPECT_EQ(bytes, readFile(dir.file(name))) << name;
  }
  EXPECT_EQ(std::vector<std::string>{"m.kml"}, fileNames(dir.file("maps")));
  EXPECT_NE(std::string::npos,
            readFile(dir.file("maps/m.kml")).find("<href>../red.gif<"));
  const std::string csv = readFile(dir.file("out-networks.csv"));
  std::size_t lineFeeds = 0;
  std::size_t crLfs = 0;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    if (csv[i] != '\n') continue;
    ++lineFeeds;
    if (i > 0 && csv[i - 1] == '\r') ++crLfs;
  }
  EXPECT_EQ(4u, lineFeeds) << csv;
  EXPECT_EQ(lineFeeds, crLfs) << csv;
  const std::string overview = readFile(dir.file("out-overview.html"));
  EXPECT_TRUE(overview.ends_with("</html>\n")) << overview.size();
  EXPECT_NE(std::string::npos,
            overview.find("<b data-total=\"networks\">3</b>"));
  EXPECT_TRUE(readFile(dir.file("out.geojson")).ends_with("\n]}\n"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".gif") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::vector<std::string>({"macs.dat", "maps", "out-networks.csv",
                                      "out-overview.html", "out.geojson",
                                      "out.htm", "quorvel.ini", "survey.txt"}),
            names);
}

// An airodump-ng capture's files named together, as on Linux: the networks
// of the .csv with the positions and UTC times of the log, local times in
// the offset given and, without it, in the zone TZ names.
TEST(WindowsRunTest, AirodumpCapture) {
  const std::string data = std::string(QUORVEL_TEST_DATA) + "/airodump/";
  static const struct {
    const char* name;
    const char* zone;  // TZ, as the C library of the Windows build reads it
    std::vector<std::string> options;
  } kCases[] = {
      {"an offset", "EST5EDT", {"--input-utc-offset=+01:00"}},
      {"the zone", "CET-1", {}},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    for (const char* name : {"drive-01.csv", "drive-01.log.csv"}) {
      writeFile(dir.file(name), readFile(data + name));
    }
    writeFile(dir.file("macs.dat"), manufacturerTable());
    ::setenv("WINEDEBUG", "-all", 1);
    ::setenv("TZ", c.zone, 1);
    std::vector<std::string> args = {QUORVEL_WINDOWS_BINARY, "--csv",
                                     "--no-wait"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("drive-01.csv");
    args.push_back("drive-01.log.csv");
    ProgramResult result = runProgram(QUORVEL_WINE, dir.path(), "", {}, args);
    ::unsetenv("TZ");
    ASSERT_EQ(0, result.status) << c.name << "\n" << result.errors;
    const std::string csv = readFile(dir.file("drive-01-networks.csv"));
    EXPECT_NE(
        std::string::npos,
        csv.find("02:00:00:00:00:01,HomeNet,,BSS,yes,"
                 "2025-03-29T13:00:00Z,48.138254,11.578324,48,0011,6,WPA2,"
                 "2025-03-29T13:00:22Z,3,-47,strongest\r\n"))
        << c.name << "\n"
        << csv;
    EXPECT_NE(std::string::npos,
              csv.find("02:00:00:00:00:09,\"Say \"\"hi\"\", \\o/\",,BSS,yes,"
                       "2025-03-29T13:00:08Z"))
        << c.name << "\n"
        << csv;
  }
}

// The KML's folders wait in files the system deletes on close: the run
// leaves the map and the pages beside its inputs, and nothing else, also
// where a file stands at a name a folder could have taken.
TEST(WindowsRunTest, KmlLeavesNoOtherFile) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(60)));
  writeFile(dir.file("out.kml.open.part"), "kept");
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nTitle\n");
  ::setenv("WINEDEBUG", "-all", 1);
  ProgramResult result = runProgram(QUORVEL_WINE, dir.path(), "", {},
                                    {QUORVEL_WINDOWS_BINARY, "--kml"});
  EXPECT_EQ(0, result.status) << result.errors;
  EXPECT_NE(std::string::npos, readFile(dir.file("out.kml")).find("</kml>"));
  EXPECT_EQ("kept", readFile(dir.file("out.kml.open.part")));
  const std::vector<std::string> names = fileNames(dir.path());
  EXPECT_EQ(std::vector<std::string>(
                {"macs.dat", "out.htm", "out.kml", "out.kml.open.part",
                 "out_2.htm", "out_3.htm", "quorvel.ini", "survey.txt"}),
            names);
}

// Files named on the command line: a WiGLE file and a summary merged into
// one report, in folders the run makes (named with backslashes), without
// a maker table.
TEST(WindowsRunTest, FilesMergedIntoFoldersItMakes) {
  ScopedTempDir dir;
  writeFile(dir.file("drive.csv"),
            "WigleWifi-1.6,appRelease=2.70\r\n"
            "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
            "CurrentLongitude,Type\r\n"
            "00:06:25:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-03-21 23:08:20,6,"
            "-70,47.1,-122.2,WIFI\r\n"
            "00:06:25:00:00:02,cafe,[ESS],2025-03-21 23:09:00,1,-80,,,WIFI\r\n"
            "00:06:25:00:00:01,home,[WPA2-PSK-CCMP][ESS],2025-03-21 23:10:00,6,"
            "-50,47.2,-122.3,WIFI\r\n");
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(2)));
  ::setenv("WINEDEBUG", "-all", 1);
  ProgramResult result =
      runProgram(QUORVEL_WINE, dir.path(), "", {},
                 {QUORVEL_WINDOWS_BINARY, "--no-wait", "--merge", "-o",
                  "report\\week\\all", "drive.csv", "survey.txt"});
  EXPECT_EQ(0, result.status) << result.errors;
  EXPECT_NE(std::string::npos,
            result.output.find("Created the folder report\r\n"
                               "Created the folder report\\week\r\n"))
      << result.output;
  EXPECT_NE(std::string::npos, result.errors.find("macs.dat")) << result.errors;
  const std::string page = readFile(dir.file("report/week/all.html"));
  EXPECT_EQ(4u, occurrences(page, "<tr>\r\n")) << page;
  EXPECT_EQ(1u, occurrences(page, "home ")) << page;
}

// A Kismet log with the hot journal of a write in progress, and the WiGLE
// app's database: the build's own SQLite reads them, the log from a copy
// in the temporary folder, nothing beside them.
TEST(WindowsRunTest, SurveyDatabases) {
  ScopedTempDir dir;
  KismetDevice home;
  home.mac = "00:06:25:00:00:01";
  home.ssid = "home";
  KismetDevice uncommitted = home;
  uncommitted.ssid = "uncommitted";
  const std::string many = kismetManyDevicesSql(uncommitted, 9);
  const CrashedDatabase crashed = crashedDatabase(
      kismetSchemaSql(9) + kismetDeviceSql(home, 9) +
          kismetPacketSql(9, home.mac, 1750000000, 47.1, -122.2, -50),
      many);
  writeFile(dir.file("drive.kismet"), crashed.database);
  writeFile(dir.file("drive.kismet-journal"), crashed.journal);
  writeFile(dir.file("phone.sqlite"),
            databaseBytes("CREATE TABLE network (bssid, ssid, frequency, "
                          "capabilities, lasttime, lastlat, lastlon, type);"
                          "CREATE TABLE location (bssid, level, lat, lon, "
                          "altitude, accuracy, time);"
                          "INSERT INTO network VALUES ('00:06:25:00:00:02', "
                          "'cafe', 2412, '[ESS]', 1750000000000, 47.3, -122.4, "
                          "'W');"));
  ::setenv("WINEDEBUG", "-all", 1);
  ProgramResult version = runProgram(QUORVEL_WINE, dir.path(), "", {},
                                     {QUORVEL_WINDOWS_BINARY, "--version"});
  EXPECT_NE(std::string::npos, version.output.find("\r\nSQLite 3."))
      << version.output;
  ProgramResult result = runProgram(
      QUORVEL_WINE, dir.path(), "", {},
      {QUORVEL_WINDOWS_BINARY, "--no-wait", "--no-icons", "--csv=all.csv", "-o",
       "all", "drive.kismet", "phone.sqlite"});
  EXPECT_EQ(0, result.status) << result.errors;
  EXPECT_NE(std::string::npos,
            result.output.find("drive.kismet has a journal of a write in "
                               "progress"))
      << result.output;
  const std::string csv = readFile(dir.file("all.csv"));
  EXPECT_NE(std::string::npos, csv.find("00:06:25:00:00:01,home,")) << csv;
  EXPECT_NE(std::string::npos, csv.find("00:06:25:00:00:02,cafe,")) << csv;
  EXPECT_EQ(std::string::npos, csv.find("uncommitted")) << csv;
  EXPECT_EQ(crashed.database, readFile(dir.file("drive.kismet")));
  EXPECT_EQ(crashed.journal, readFile(dir.file("drive.kismet-journal")));
  EXPECT_EQ((std::vector<std::string>{"all.csv", "all.html", "drive.kismet",
                                      "drive.kismet-journal", "phone.sqlite"}),
            fileNames(dir.path()));
}

// A Vistumbler .vsz, inflated by the zlib the Windows build carries, and
// the same survey as a .vs1: the same page.
TEST(WindowsRunTest, VistumblerArchiveAndText) {
  const std::string vs1 =
      vs1Header() +
      vs1Gps(1, "N 4706.0000", "W 12212.0000", "2025-03-21", "23:00:00.000") +
      vs1AccessPointHeader() +
      vs1AccessPoint("home", "00:06:25:00:00:01", "1,80,-50") +
      vs1AccessPoint("cafe", "00:06:25:00:00:02", "1,30,-80", "1", "Open",
                     "None");
  ::setenv("WINEDEBUG", "-all", 1);
  std::string pages[2];
  for (int zipped = 0; zipped < 2; ++zipped) {
    ScopedTempDir dir;
    writeFile(dir.file("drive"),
              zipped ? zipArchive({{"data.vs1", vs1}}) : vs1);
    ProgramResult result =
        runProgram(QUORVEL_WINE, dir.path(), "", {},
                   {QUORVEL_WINDOWS_BINARY, "--no-wait", "-o", "out", "drive"});
    EXPECT_EQ(0, result.status) << result.errors;
    pages[zipped] = readFile(dir.file("out.html"));
    EXPECT_EQ(2u, occurrences(pages[zipped], "  <tr>\r\n")) << pages[zipped];
    EXPECT_NE(std::string::npos, pages[zipped].find("home ")) << zipped;
  }
  EXPECT_EQ(pages[0], pages[1]);
}

// quorvel-macs never writes its table over its source, however named.
TEST(WindowsRunTest, MacsRefusesItsSource) {
  const std::string registry =
      "Registry,Assignment,Organization Name,Organization Address\r\n"
      "MA-L,000625,New Maker,1 Road\r\n";
  for (const char* output : {"oui.csv", ".\\oui.csv", "OUI.CSV"}) {
    ScopedTempDir dir;
    writeFile(dir.file("oui.csv"), registry);
    ::setenv("WINEDEBUG", "-all", 1);
    ProgramResult result =
        runProgram(QUORVEL_WINE, dir.path(), "", {},
                   {QUORVEL_WINDOWS_MACS_BINARY, "oui.csv", output});
    EXPECT_EQ(1, result.status) << output;
    EXPECT_NE(std::string::npos,
              result.errors.find("refused: it is the source"))
        << output << ": " << result.errors;
    EXPECT_EQ(registry, readFile(dir.file("oui.csv"))) << output;
  }
}

}  // namespace
}  // namespace quorvel::testing
