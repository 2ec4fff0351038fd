// Survey files named on the command line, run from the outside: WiGLE CSV
// beside the summary, the defaults taken from the first file's name, the
// options over quorvel.ini, folders created for --base, --merge and the
// exclusions, and the files that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "console_text.h"
#include "native_log_text.h"
#include "program_runner.h"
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

// The line of a page's footer that names the kind of input.
std::string sourceLineOf(const std::string& page) {
  const std::size_t at = page.find("Survey data from ");
  if (at == std::string::npos) return "<none>";
  return page.substr(at, page.find('\n', at) - at);
}

// The pages but for their footer's line naming the kind of input.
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
  // The WiGLE file's Bluetooth row is told before the farewell, and each
  // run names its own input's pages.
  std::string expected = summary.output;
  expected.insert(expected.find("Wrote "),
                  "1 row of other radios (Bluetooth) of drive.csv was left "
                  "out\n");
  EXPECT_EQ(expected, wigle.output);
  for (const char* page : {"drive.html", "drive_2.html"}) {
    std::string text = readFile(fromWigle.file(page));
    const std::string source = sourceLineOf(text);
    EXPECT_EQ("Survey data from a WiGLE CSV file<br>", source) << page;
    text.replace(text.find(source), source.size(),
                 "Survey data from a NetStumbler text summary<br>");
    EXPECT_EQ(readFile(fromSummary.file(page)), text) << page;
  }
  EXPECT_FALSE(fileExists(fromWigle.file("drive_3.html")));
}

// Every page's footer names the kinds of the run's inputs.
TEST(FilesTest, FooterNamesTheKindOfInput) {
  const std::string summary = surveyText(3);
  const std::string log = nativeLog(12, std::vector<LogAccessPoint>(3));
  std::string wigle = kWigleHead;
  for (const char* mac :
       {"00:06:25:00:00:01", "00:06:25:00:00:02", "00:06:25:00:00:03"}) {
    wigle += std::string(mac) +
             ",home,[ESS],2025-03-21 23:00:00,6,2437,-50,47.1,-122.2,0,5,,,"
             "WIFI\n";
  }
  static const struct {
    const char* name;
    std::vector<std::string> files;  // named by their kind
    const char* source;
  } kCases[] = {
      {"a summary", {"s.txt"}, "a NetStumbler text summary"},
      {"two summaries", {"s.txt", "s.txt"}, "a NetStumbler text summary"},
      // The log converts as its text export would.
      {"a log", {"l.ns1"}, "a NetStumbler text summary"},
      {"a WiGLE file", {"w.csv"}, "a WiGLE CSV file"},
      {"a WiGLE file and a summary",
       {"w.csv", "s.txt"},
       "a WiGLE CSV file and a NetStumbler text summary"},
      {"all three, the summary twice",
       {"s.txt", "l.ns1", "s.txt", "w.csv"},
       "a NetStumbler text summary and a WiGLE CSV file"},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeFile(dir.file("s.txt"), summary);
    writeFile(dir.file("l.ns1"), log);
    writeFile(dir.file("w.csv"), wigle);
    writeFile(dir.file("macs.dat"), manufacturerTable());
    std::vector<std::string> args = {"--no-wait", "--rows=2", "-o", "out"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, args);
    ASSERT_EQ(0, result.status) << c.name << "\n" << result.errors;
    const std::string expected =
        std::string("Survey data from ") + c.source + "<br>";
    // Page 1 ends at a page break, the last page with the closing block.
    EXPECT_EQ(expected, sourceLineOf(readFile(dir.file("out.html")))) << c.name;
    EXPECT_EQ(expected, sourceLineOf(readFile(dir.file("out_2.html"))))
        << c.name;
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
       "/usr/share/ieee-data/oui.txt)\n"
       "quorvel: 2 networks are in more than one file; --merge gives one row "
       "per network\n",
       {{"x.html", 4}, {"x_2.html", 2}},
       "x_2.html|Opt"},
      {"the folders of --base created",
       {{"s.txt", two}, {"macs.dat", manufacturerTable()}},
       {"-o", "new/sub/drive", "s.txt"},
       0,
       {"Created the folder new\nCreated the folder new/sub\n"},
       "",
       {{"new/sub/drive.html", 3}},
       "new/sub/drive.html|drive"},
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
      {"a network in two files without --merge is told once",
       {{"w.csv", kWigle},
        {"o.csv", kWigle},
        {"s.txt", three},
        {"macs.dat", manufacturerTable()}},
       {"w.csv", "s.txt", "o.csv", "w.csv"},
       0,
       {"12 Access Points Processed"},
       "quorvel: 3 networks are in more than one file; --merge gives one row "
       "per network\n",
       {{"w.html", 13}},
       ""},
      {"networks in one file each are not told",
       {{"w.csv", kWigle}, {"s.txt", three}, {"macs.dat", manufacturerTable()}},
       {"w.csv", "s.txt"},
       0,
       {"6 Access Points Processed"},
       "",
       {{"w.html", 7}},
       ""},
      {"WiGLE rows that are all unreadable",
       {{"w.csv", kWigleHead + "00:11,x,[ESS],2025-01-01 00:00:00,1,,-50,,,,,,,"
                               "WIFI\n"},
        {"macs.dat", manufacturerTable()}},
       {"--kml", "w.csv"},
       1,
       {"Error 6: Unable to read input file!\n"},
       "quorvel: w.csv:3: the MAC is not six octets\n"
       "quorvel: w.csv: no row could be read (1 row was left out as "
       "unreadable)\n",
       {{"w.html", 0}, {"w.kml", 0}},
       ""},
      {"WiGLE rows of other radios, and unreadable ones, in two files",
       {{"w.csv", kWigleHead + "00:11,x,[ESS],2025-01-01 00:00:00,1,,-50,,,,,,,"
                               "WIFI\n"},
        {"o.csv", kWigleHead +
                      "AA:BB:CC:DD:EE:FF,phone,Misc [LE],2025-03-21 "
                      "23:00:00,0,,-40,47,-122,0,5,,,BLE\n"
                      "310260_1,x,GSM,2025-03-21 23:00:00,0,,-40,47,-122,0,"
                      "5,,,GSM\n"},
        {"macs.dat", manufacturerTable()}},
       {"w.csv", "o.csv"},
       0,
       {"1 row of w.csv could not be read and was left out\n"
        "2 rows of other radios (Bluetooth, cell) of o.csv were left out\n"},
       "quorvel: w.csv:3: the MAC is not six octets\n",
       {{"w.html", 1}},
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
