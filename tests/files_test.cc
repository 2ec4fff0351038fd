// Survey files named on the command line, run from the outside: WiGLE CSV
// beside the summary, the defaults taken from the first file's name, the
// options over quorvel.ini, folders created for --base, --merge and the
// exclusions, and the files that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#include "console_text.h"
#include "input/record_source.h"
#include "kismet_log_text.h"
#include "native_log_text.h"
#include "page_check.h"
#include "program_runner.h"
#include "sqlite_fixture.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "test_util.h"
#include "vistumbler_text.h"
#include "zip_text.h"

namespace quorvel::testing {
namespace {

// Two header lines that every WiGLE CSV in these tests starts with. The first line carries device
// fields that the run must accept whatever they hold. The second names the columns the reader
// looks up, and the last case of RunsOnFiles shows a file without an RSSI column is refused. Data
// rows are appended directly after these lines.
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
  // Each SummaryLine mirrors the record noted in kWigle's comments. The cafe and hidden lines
  // start as copies of home and override only what differs, so anything not set again, such as the
  // flags of hidden, stays as home's.
  SummaryLine home;
  home.latitude = "N 47.1000000";
  home.longitude = "W 122.2000000";
  home.ssid = "home";
  home.mac = "00:06:25:00:00:01";
  home.time = "23:00:00";
  home.snr = 45;
  home.flags = "0011";
  home.channelBits = "00000040";
  // The cafe row has empty coordinates in the WiGLE file, and the summary writes that as N 0 / E
  // 0. It is also the only ad-hoc network, so type is set here and nowhere else.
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
  // The hidden network's SSID is empty, matching the empty SSID field of its WiGLE row. Its record
  // keeps home's flags and type.
  SummaryLine hidden = home;
  hidden.latitude = "S 33.8600001";
  hidden.longitude = "W 70.5000000";
  hidden.ssid = "";
  hidden.mac = "00:0f:66:00:00:03";
  hidden.time = "01:02:04";
  hidden.snr = 75;
  hidden.channelBits = "00000002";
  // Home is dated by the header. Cafe and hidden come after a date line for the next day, because
  // their times in the WiGLE rows fall after midnight. Lines are joined with bare line feeds.
  return summaryHeader("2025-03-21") + summaryDataLine(home) + "\n" +
         summaryDateLine("2025-03-22") + "\n" + summaryDataLine(cafe) + "\n" +
         summaryDataLine(hidden) + "\n";
}

// The line of a page's footer that names the kind of input.
std::string sourceLineOf(const std::string& page) {
  // The marker is searched for in the whole page, so its first occurrence is the one taken.
  const std::size_t at = page.find("Survey data from ");
  if (at == std::string::npos) return "<none>";
  // The result runs up to, but not including, the next line feed. If none follows, find gives npos
  // and substr takes the rest of the page.
  return page.substr(at, page.find('\n', at) - at);
}

// The pages but for their footer's line naming the kind of input.
TEST(FilesTest, WigleFileGivesThePagesOfItsSummary) {
  // Separate folders let both runs write drive.html and drive_2.html under the same names, so the
  // pages can be compared name by name.
  ScopedTempDir fromWigle;
  ScopedTempDir fromSummary;
  writeFile(fromWigle.file("drive.csv"), kWigle);
  writeFile(fromSummary.file("drive.txt"), summaryOfTheSameNetworks());
  for (const ScopedTempDir* dir : {&fromWigle, &fromSummary}) {
    // Both folders get the same maker table, so the Manufacturer cells cannot be a source of
    // difference.
    writeFile(dir->file("macs.dat"), manufacturerTable());
  }
  // With --rows=2, the three networks left after the Bluetooth row is dropped fill exactly two
  // pages.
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
  // The only console difference is one notice about the Bluetooth row, placed before the first
  // "Wrote " line. If that line were absent, find would give npos and insert would throw.
  expected.insert(expected.find("Wrote "),
                  "1 row of other radios (Bluetooth) of drive.csv was left "
                  "out\n");
  EXPECT_EQ(expected, wigle.output);
  // After the footer's source line is swapped for the summary's wording, each WiGLE page must
  // equal the summary run's page byte for byte.
  for (const char* page : {"drive.html", "drive_2.html"}) {
    std::string text = readFile(fromWigle.file(page));
    const std::string source = sourceLineOf(text);
    EXPECT_EQ("Survey data from a WiGLE CSV file<br>", source) << page;
    text.replace(text.find(source), source.size(),
                 "Survey data from a NetStumbler text summary<br>");
    EXPECT_EQ(readFile(fromSummary.file(page)), text) << page;
  }
  // Three networks at two rows a page give exactly two pages. A third page would mean the
  // Bluetooth row was counted.
  EXPECT_FALSE(fileExists(fromWigle.file("drive_3.html")));
}

// Every page's footer names the kinds of the run's inputs.
TEST(FilesTest, FooterNamesTheKindOfInput) {
  // The summary, the log and the WiGLE file each hold three networks. Every case therefore yields
  // at least out.html and out_2.html under --rows=2.
  const std::string summary = surveyText(3);
  const std::string log = nativeLog(12, std::vector<LogAccessPoint>(3));
  std::string wigle = kWigleHead;
  for (const char* mac :
       {"00:06:25:00:00:01", "00:06:25:00:00:02", "00:06:25:00:00:03"}) {
    wigle += std::string(mac) +
             ",home,[ESS],2025-03-21 23:00:00,6,2437,-50,47.1,-122.2,0,5,,,"
             "WIFI\n";
  }
  // The table shows three rules. The footer names each kind once. Kinds appear in the order their
  // first file is named. A native log is named as a text summary, so the log and the summary
  // together give one name.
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
  // Each case gets a fresh folder holding all three inputs, so only the arguments differ between
  // cases.
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeFile(dir.file("s.txt"), summary);
    writeFile(dir.file("l.ns1"), log);
    writeFile(dir.file("w.csv"), wigle);
    writeFile(dir.file("macs.dat"), manufacturerTable());
    // -o out fixes the base name, so the page names do not depend on which file comes first.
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

// The same networks as Vistumbler saves them: heard in several scans, one
// BSSID on two rows, the summary's positions to Vistumbler's four decimals
// of a minute.
std::string vistumblerOfTheSameNetworks() {
  // Each vs1Gps line is a numbered fix in degrees and minutes. For example, N 4712.0000 is 47
  // degrees 12 minutes, which is 47.2. Every group in an access point's signal string begins with
  // one of these fix numbers, and a backslash separates groups. Home is listed on two rows and
  // must still become one network.
  return vs1Header() +
         vs1Gps(1, "N 4712.0000", "W 12218.0000", "2025-03-21",
                "23:08:20.500") +
         vs1Gps(2, "N 4706.0000", "W 12212.0000", "2025-03-21",
                "23:00:00.000") +
         vs1Gps(3, "N 0000.0000", "E 0000.0000", "2025-03-22", "01:02:03.250") +
         vs1Gps(4, "S 3351.6000", "W 07030.0000", "2025-03-22",
                "01:02:04.000") +
         vs1Gps(5, "N 0000.0000", "E 0000.0000", "2025-03-22", "00:00:00.000") +
         vs1AccessPointHeader() +
         vs1AccessPoint("home", "00:06:25:00:00:01", "1,60,-70\\2,80,-50") +
         vs1AccessPoint("cafe, bar", "00:09:5B:00:00:02", "3,30,-80", "11",
                        "Open", "None", "Adhoc") +
         vs1AccessPoint("", "00:0f:66:00:00:03", "4,95,-20", "1", "Open",
                        "WEP") +
         vs1AccessPoint("home", "00:06:25:00:00:01", "5,20,-90", "6",
                        "WPA2-Personal", "CCMP");
}

// Vistumbler keeps four decimals of a minute. S 3351.6000 is 33 degrees plus 51.6/60, which is
// exactly 33.86. The reference summary is therefore rounded to 33.8600000 before it is converted.
TEST(FilesTest, VistumblerFilesGiveThePagesOfTheirSummary) {
  std::string summary = summaryOfTheSameNetworks();
  summary.replace(summary.find("S 33.8600001"), 12, "S 33.8600000");
  const std::string vs1 = vistumblerOfTheSameNetworks();
  ScopedTempDir fromSummary;
  writeFile(fromSummary.file("drive.txt"), summary);
  writeFile(fromSummary.file("macs.dat"), manufacturerTable());
  // The summary run is the reference. The plain .vs1 file and a zip holding it as data.vs1 must
  // both reproduce its console output exactly.
  const ProgramResult expected =
      runProgram(QUORVEL_BINARY, fromSummary.path(), "", {},
                 {"--no-wait", "--rows=2", "drive.txt"});
  ASSERT_EQ(0, expected.status) << expected.output << expected.errors;
  // The name is copied per iteration because writeFile and the runner take it as a string and it
  // is compared with "drive.vs1".
  for (const std::string name : {"drive.vs1", "drive.vsz"}) {
    ScopedTempDir dir;
    writeFile(dir.file(name),
              name == "drive.vs1" ? vs1 : zipArchive({{"data.vs1", vs1}}));
    writeFile(dir.file("macs.dat"), manufacturerTable());
    const ProgramResult run = runProgram(QUORVEL_BINARY, dir.path(), "", {},
                                         {"--no-wait", "--rows=2", name});
    ASSERT_EQ(0, run.status) << name << run.output << run.errors;
    EXPECT_EQ(expected.output, run.output) << name;
    // The same pages but for the footer's line naming the input.
    for (const char* page : {"drive.html", "drive_2.html"}) {
      std::string text = readFile(dir.file(page));
      const std::string source = sourceLineOf(text);
      EXPECT_EQ("Survey data from a Vistumbler file<br>", source) << page;
      // The replace is guarded, so a page without a footer fails on the comparison below rather
      // than throwing.
      if (const std::size_t at = text.find(source); at != std::string::npos) {
        text.replace(at, source.size(),
                     "Survey data from a NetStumbler text summary<br>");
      }
      EXPECT_EQ(readFile(fromSummary.file(page)), text) << name << " " << page;
    }
  }
}

// A whole run from a .vsz: the pages, every map, the CSV and the overview,
// each with its networks.
TEST(FilesTest, VistumblerArchiveToEveryOutput) {
  ScopedTempDir dir;
  writeFile(dir.file("drive.vsz"),
            zipArchive({{"data.vs1", vistumblerOfTheSameNetworks()}}));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  const ProgramResult run =
      runProgram(QUORVEL_BINARY, dir.path(), "", {},
                 {"--no-wait", "--kml", "--gpx", "--geojson", "--csv",
                  "--overview", "drive.vsz"});
  ASSERT_EQ(0, run.status) << run.output << run.errors;
  // Three networks: home's two rows in the .vs1 count once.
  EXPECT_NE(std::string::npos, run.output.find("3 Access Points Processed"));
  // The maps show the two networks with a position; the ad-hoc one has
  // none.
  for (const char* output :
       {"drive.html", "drive.kml", "drive.gpx", "drive.geojson",
        "drive-networks.csv", "drive-overview.html"}) {
    // Home and the hidden network both have positions, so every output, maps included, must
    // mention them. The hidden one is matched by its lower-case address.
    const std::string text = readFile(dir.file(output));
    EXPECT_NE(std::string::npos, text.find("home")) << output;
    EXPECT_NE(std::string::npos, text.find("00:0f:66:00:00:03")) << output;
  }
  // Only the CSV is checked for the ad-hoc network, since it has no position for the maps. The
  // -33.86 is the hidden network's latitude converted from minutes.
  const std::string csv = readFile(dir.file("drive-networks.csv"));
  EXPECT_NE(std::string::npos, csv.find("cafe, bar")) << csv;
  EXPECT_NE(std::string::npos, csv.find("-33.86")) << csv;
}

TEST(FilesTest, RunsOnFiles) {
  // The quorvel.ini lines after the comment are read in order: summary name, base, extension, rows
  // per page and title. The cases below show that a file named on the command line replaces the
  // ini's summary, while the other settings still apply unless an option overrides them.
  const std::string settings =
      "// settings\nnot-used.txt\nini-base\nhtm\n25\nFrom the ini\n";
  const std::string two = surveyText(2);
  const std::string three = surveyText(3);
  // Without macs.dat the run reads the system's IEEE registry where it is
  // installed, and warns of no makers only where it is not.
  const bool haveRegistry = fileExists("/usr/share/ieee-data/oui.txt");
  // An empty string is found at offset 0, so on machines without the registry this console part
  // always passes.
  const std::string noTableConsole =
      haveRegistry ? "Makers from /usr/share/ieee-data/oui.txt (the IEEE "
                     "registry)\n"
                   : "";
  const std::string noTableWarning =
      haveRegistry ? ""
                   : "quorvel: macs.dat: No such file or directory: the "
                     "Manufacturer cells are left empty (make one with: "
                     "quorvel-macs /usr/share/ieee-data/oui.txt)\n";
  // Each case names its input files and arguments, then the exit status, console fragments, the
  // whole standard error, the expected pages with their row counts, and one page title to check.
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
       {"2 Access Points Processed", noTableConsole},
       noTableWarning,
       {{"ini-base.htm", 3}, {"s.htm", 0}},
       "ini-base.htm|From the ini"},
      {"options over quorvel.ini; files in order, twice",
       {{"s.txt", two}, {"quorvel.ini", settings}},
       {"--base=x", "--ext=html", "--rows", "3", "--title=Opt", "s.txt",
        "s.txt"},
       0,
       {"4 Access Points Processed", noTableConsole},
       noTableWarning +
           "quorvel: 2 networks are in more than one file; --merge gives one "
           "row per network\n",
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
       "quorvel: drive.kml: " + notASurveyFile() +
           " (to name the output, write --kml=drive.kml)\n",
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
      {"airodump-ng's files renamed, each alone",
       {{"x.txt",
         readFile(std::string(QUORVEL_TEST_DATA) + "/airodump/drive-01.csv")},
        {"y.dat", readFile(std::string(QUORVEL_TEST_DATA) +
                           "/airodump/drive-01.log.csv")},
        {"macs.dat", manufacturerTable()}},
       {"--input-utc-offset=+01:00", "x.txt", "y.dat"},
       0,
       {"18 Access Points Processed\n"},
       "quorvel: 9 networks are in more than one file; --merge gives one row "
       "per network\n",
       {{"x.html", 19}},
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
  // Each case starts in a fresh folder that has an empty june subfolder. The first case can then
  // name june/drive.v2.txt, and its expected pages show that the output is written to the working
  // folder, not beside the input.
  for (const Case& c : kCases) {
    ScopedTempDir dir;
    std::filesystem::create_directory(dir.file("june"));
    for (const auto& [name, content] : c.files) {
      writeFile(dir.file(name), content);
    }
    // --no-wait always comes first, so no run waits for a key whatever the case adds.
    std::vector<std::string> args = {"--no-wait"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, args);
    EXPECT_EQ(c.status, result.status) << c.name << "\n" << result.errors;
    // The greeting must open the console text on failing runs too.
    EXPECT_EQ(0u, result.output.find(kGreeting)) << c.name;
    for (const std::string& part : c.console) {
      EXPECT_NE(std::string::npos, result.output.find(part))
          << c.name << ": " << part << "\n"
          << result.output;
    }
    EXPECT_EQ(c.errors, result.errors) << c.name;
    for (const auto& [page, rows] : c.rows) {
      const std::string text = readFile(dir.file(page));
      // A count of 0 means the page must not exist. This relies on readFile giving "<missing>" for
      // an absent file.
      if (rows == 0) {
        EXPECT_EQ("<missing>", text) << c.name << ": " << page;
      } else {
        // The count includes the header row, so 4 means three networks.
        EXPECT_EQ(rows, occurrences(text, "<tr>")) << c.name << ": " << page;
      }
    }
    if (!c.titled.empty()) {
      const std::string titled = c.titled;
      // "page|title" is split at the first bar, so a title may itself contain bars but a page name
      // may not.
      const std::string page = titled.substr(0, titled.find('|'));
      const std::string title = titled.substr(titled.find('|') + 1);
      EXPECT_NE(std::string::npos,
                readFile(dir.file(page)).find("<title>" + title + "</title>"))
          << c.name;
    }
    // The inputs are left as they were.
    const auto after = snapshot(dir.path());
    // Every file written before the run, quorvel.ini and macs.dat included, must keep its exact
    // bytes. The case that aims --merge's output at a.txt depends on this to show the refusal
    // wrote nothing.
    for (const auto& [name, content] : c.files) {
      EXPECT_EQ(content, after.at(name)) << c.name << ": " << name;
    }
  }
}

// The three files of one airodump-ng capture, as airodump-ng wrote them,
// converted whole: one input, whose networks come from the .csv and their
// positions and times from the log; local times in the machine's zone or
// in the offset given.
TEST(FilesTest, AirodumpCaptureConvertsWhole) {
  // The capture's three files are copied from the test data, so the run reads them under their own
  // names.
  const std::string data = std::string(QUORVEL_TEST_DATA) + "/airodump/";
  // The whole table expected from both cases. Times are written in UTC with a trailing Z, so the
  // same table must come from the machine's zone and from an explicit +01:00 offset. Quoted fields
  // keep their doubled quotes.
  const std::string csv =
      "MAC,SSID,Maker,Type,Encrypted,FirstSeen,Latitude,Longitude,SNR,Flags,"
      "Channels,Security,LastSeen,Sightings,RSSI,PositionRule\r\n"
      "02:00:00:00:00:01,HomeNet,,BSS,yes,2025-03-29T13:00:00Z,48.138254,"
      "11.578324,48,0011,6,WPA2,"
      "2025-03-29T13:00:22Z,3,-47,strongest\r\n"
      "02:00:00:00:00:02,\"Cafe, Free WiFi\",,BSS,no,2025-03-29T13:00:01Z,"
      "48.138354,11.578524,30,0001,1,Open,"
      "2025-03-29T13:00:12Z,2,-65,strongest\r\n"
      "02:00:00:00:00:03,,,BSS,yes,2025-03-29T13:00:02Z,48.138454,11.578724,"
      "19,0011,11,WPA2,"
      "2025-03-29T13:00:13Z,2,-76,strongest\r\n"
      "02:00:00:00:00:04,B\xc3\xbcro,,BSS,yes,2025-03-29T13:00:03Z,48.138554,"
      "11.578924,44,0011,36,WPA3,"
      "2025-03-29T13:00:14Z,2,-51,strongest\r\n"
      "02:00:00:00:00:05,caf\xc3\xa9.,,BSS,yes,2025-03-29T13:00:04Z,48.138654,"
      "11.579124,23,0011,3,WEP,"
      "2025-03-29T13:00:15Z,2,-72,strongest\r\n"
      "02:00:00:00:00:06, tab.here ,,BSS,yes,2025-03-29T13:00:05Z,48.138754,"
      "11.579324,32,0011,9,WPA2/WPA3,"
      "2025-03-29T13:00:16Z,2,-63,strongest\r\n"
      "02:00:00:00:00:07,Corp,,BSS,yes,2025-03-29T13:00:06Z,48.138854,"
      "11.579524,17,0011,149,WPA2-EAP,"
      "2025-03-29T13:00:17Z,2,-78,strongest\r\n"
      "02:00:00:00:00:08,Enhanced Open,,BSS,yes,2025-03-29T13:00:07Z,"
      "48.138954,11.579724,27,0011,157,OWE,"
      "2025-03-29T13:00:18Z,2,-68,strongest\r\n"
      "02:00:00:00:00:09,\"Say \"\"hi\"\", \\o/\",,BSS,yes,"
      "2025-03-29T13:00:08Z,48.139054,11.579924,36,0011,4,WPA2,"
      "2025-03-29T13:00:19Z,2,-59,strongest\r\n";
  // TZ is changed for this test process, and the program run here takes its zone from it. The old
  // value, or its absence, is put back at the end.
  const char* const was = std::getenv("TZ");
  const std::string saved = was ? was : "";
  static const struct {
    const char* name;
    const char* zone;
    std::vector<std::string> args;
  } kCases[] = {
      {"in the machine's zone", "Europe/Berlin", {}},
      {"in the offset given",
       "America/New_York",
       {"--input-utc-offset=+01:00"}},
  };
  // In the second case the machine's zone differs from the offset, so a matching table shows that
  // --input-utc-offset takes precedence over TZ.
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    for (const char* name :
         {"drive-01.csv", "drive-01.log.csv", "drive-01.kismet.csv"}) {
      writeFile(dir.file(name), readFile(data + name));
    }
    writeFile(dir.file("macs.dat"), manufacturerTable());
    ::setenv("TZ", c.zone, 1);
    std::vector<std::string> args = {"--no-wait", "--csv",     "--kml",
                                     "--gpx",     "--geojson", "--overview"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // All three files of the capture are named, and together they must convert as one input.
    for (const char* name :
         {"drive-01.csv", "drive-01.log.csv", "drive-01.kismet.csv"}) {
      args.push_back(name);
    }
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, args);
    EXPECT_EQ(0, result.status) << c.name << "\n" << result.errors;
    // Ten rows: nine networks plus the header row.
    EXPECT_EQ(10u, occurrences(readFile(dir.file("drive-01.html")), "<tr>"))
        << c.name;
    EXPECT_EQ(csv, readFile(dir.file("drive-01-networks.csv"))) << c.name;
    // Nine points, one per network. Every network gets a position from the log.
    EXPECT_EQ(9u, occurrences(readFile(dir.file("drive-01.kml")), "<Point>"))
        << c.name;
    // The log's fixes draw the drive.
    EXPECT_EQ(1u,
              occurrences(readFile(dir.file("drive-01.kml")), "<LineString>"))
        << c.name;
    EXPECT_EQ(9u, occurrences(readFile(dir.file("drive-01.gpx")), "<wpt "))
        << c.name;
    EXPECT_EQ(
        9u, occurrences(readFile(dir.file("drive-01.geojson")), "\"Feature\""))
        << c.name;
    EXPECT_NE(
        std::string::npos,
        readFile(dir.file("drive-01-overview.html")).find("Enhanced Open"))
        << c.name;
  }
  // A file not named is not read: without the log, no positions.
  ScopedTempDir dir;
  // The log is present in the folder but not named, so it must not be read. The row must show
  // empty Latitude and Longitude, and an SNR of 42 instead of 48.
  for (const char* name : {"drive-01.csv", "drive-01.log.csv"}) {
    writeFile(dir.file(name), readFile(data + name));
  }
  ::setenv("TZ", "Europe/Berlin", 1);
  const ProgramResult alone =
      runProgram(QUORVEL_BINARY, dir.path(), "", {},
                 {"--no-wait", "--csv", "drive-01.csv"});
  EXPECT_EQ(0, alone.status) << alone.errors;
  EXPECT_NE(std::string::npos,
            readFile(dir.file("drive-01-networks.csv"))
                .find("02:00:00:00:00:01,HomeNet,,BSS,yes,2025-03-29T13:00:00Z,"
                      ",,42,0011,6,WPA2,"));
  // TZ is restored exactly as found: unset if it was unset, otherwise set back to its saved value.
  if (was) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
}

// One drive recorded by two tools, airodump-ng and a phone's WiGLE app:
// merged, each network is one row with the same SSID, security and channel
// as either source gives it alone.
TEST(FilesTest, OneDriveOfTwoToolsMergesToOneRowANetwork) {
  // The capture files come from the same test data as the previous test.
  const std::string data = std::string(QUORVEL_TEST_DATA) + "/airodump/";
  // The networks of the capture as the phone heard them, weaker.
  static const struct {
    const char* mac;
    const char* ssid;  // as a CSV field
    const char* authMode;
    int channel;
    int frequency;
  } kPhone[] = {
      {"02:00:00:00:00:01", "HomeNet", "[WPA2-PSK-CCMP][ESS]", 6, 2437},
      {"02:00:00:00:00:02", "\"Cafe, Free WiFi\"", "[ESS]", 1, 2412},
      {"02:00:00:00:00:03", "", "[WPA2-PSK-CCMP][ESS]", 11, 2462},
      {"02:00:00:00:00:04", "B\xc3\xbcro", "[RSN-SAE-CCMP][ESS]", 36, 5180},
      {"02:00:00:00:00:05", "caf\xc3\xa9.", "[WEP][ESS]", 3, 2422},
      {"02:00:00:00:00:06", " tab.here ",
       "[WPA2-PSK-CCMP][RSN-PSK+SAE-CCMP][ESS]", 9, 2452},
      {"02:00:00:00:00:07", "Corp", "[WPA2-EAP-CCMP][ESS]", 149, 5745},
      {"02:00:00:00:00:08", "Enhanced Open", "[RSN-OWE-CCMP][ESS]", 157, 5785},
      {"02:00:00:00:00:09", "\"Say \"\"hi\"\", \\o/\"", "[WPA2-PSK-CCMP][ESS]",
       4, 2427},
  };
  // Every phone row has the same time, position and level of -88, weaker than any capture row.
  // Only SSID, channel and authentication vary per network.
  std::string phone = kWigleHead;
  for (const auto& n : kPhone) {
    phone += std::string(n.mac) + "," + n.ssid + "," + n.authMode +
             ",2025-03-29 13:30:00," + std::to_string(n.channel) + "," +
             std::to_string(n.frequency) +
             ",-88,48.1384,11.5786,500,8,,,WIFI\n";
  }
  ScopedTempDir dir;
  for (const char* name : {"drive-01.csv", "drive-01.log.csv"}) {
    writeFile(dir.file(name), readFile(data + name));
  }
  writeFile(dir.file("phone.csv"), phone);
  // SSID, channels and security of each row of a CSV table, by MAC.
  const auto networksOf = [&](const std::string& table) {
    std::map<std::string, std::vector<std::string>> rows;
    // Parsing starts after the header's CR LF, so the header row is never stored.
    std::size_t at = table.find("\r\n") + 2;
    while (at < table.size()) {
      const std::size_t end = table.find("\r\n", at);
      const std::string row = table.substr(at, end - at);
      at = end + 2;
      // A MAC is always 17 characters, and the SSID starts at offset 18, after its comma.
      const std::string mac = row.substr(0, 17);
      // The SSID is the second field, Flags, Channels and Security the
      // three before the four added after them: enough to compare without
      // a CSV parser.
      std::size_t last = row.size();
      // For example, on the HomeNet row this loop stops at the comma before LastSeen. The next two
      // rfind calls land on the commas before Security and Channels.
      for (int added = 0; added < 4; ++added) last = row.rfind(',', last - 1);
      last = row.rfind(',', last - 1);
      const std::size_t channels = row.rfind(',', last - 1);
      // The SSID ends at the ",," where the empty Maker field begins. For HomeNet this gives
      // "HomeNet", and the quoted café name keeps its quotes.
      const std::string ssid = row.substr(18, row.find(",,", 18) - 18);
      // This loop lands on the same comma before LastSeen, so the slice taken below is
      // "Channels,Security". For HomeNet the stored entry is "HomeNet|6,WPA2".
      std::size_t security = row.size();
      for (int added = 0; added < 4; ++added) {
        security = row.rfind(',', security - 1);
      }
      rows[mac].push_back(ssid + "|" +
                          row.substr(channels + 1, security - channels - 1));
    }
    return rows;
  };
  ::setenv("TZ", "UTC", 1);
  // The capture alone and the phone file alone are each compared with the merge of all three
  // files. A merged row must equal each source's own row, so both sources must agree on every
  // network.
  for (const std::vector<std::string>& inputs :
       {std::vector<std::string>{"drive-01.csv", "drive-01.log.csv"},
        std::vector<std::string>{"phone.csv"}}) {
    std::vector<std::string> args = {"--no-wait", "--csv", "-o", "alone"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ProgramResult alone =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, args);
    ASSERT_EQ(0, alone.status) << alone.errors;
    const ProgramResult merged =
        runProgram(QUORVEL_BINARY, dir.path(), "", {},
                   {"--no-wait", "--merge", "--csv", "-o", "both",
                    "drive-01.csv", "drive-01.log.csv", "phone.csv"});
    ASSERT_EQ(0, merged.status) << merged.errors;
    const auto one = networksOf(readFile(dir.file("alone-networks.csv")));
    const auto both = networksOf(readFile(dir.file("both-networks.csv")));
    // Nine networks per source, one row each. The merge must have the same nine with no
    // duplicates.
    ASSERT_EQ(9u, one.size()) << inputs[0];
    ASSERT_EQ(9u, both.size());
    for (const auto& [mac, rows] : both) {
      ASSERT_EQ(1u, rows.size()) << mac;
      ASSERT_EQ(1u, one.count(mac)) << mac;
      EXPECT_EQ(one.at(mac), rows) << inputs[0] << " " << mac;
    }
  }
}

// The same five networks as Kismet logs them, as the WiGLE app keeps them.
std::string kismetLogOfTheSameNetworks() {
  const int version = 9;
  std::string sql = kismetSchemaSql(version);
  // Seconds after the base instant. For example, at(22, 1, 2, 3) is the base plus 86400 + 3600 +
  // 120 + 3, which is the base plus 90123.
  const auto at = [](int day, int hour, int minute, int second) {
    // 2025-03-21 00:00:00 UTC and on.
    return std::int64_t{1742515200} + (day - 21) * 86400 + hour * 3600 +
           minute * 60 + second;
  };
  // The cafe and hidden devices start as copies of home and change only what differs, so fields
  // not set again keep home's values.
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
  // The Bluetooth device is stored among the Wi-Fi ones with its own type, so the reader has to
  // leave it out itself.
  sql += kismetDeviceSql(home, version, -50) +
         kismetDeviceSql(phone, version, -40, 0, 0, "BTLE") +
         kismetDeviceSql(cafe, version, -80) +
         kismetDeviceSql(hidden, version, -20);
  // One packet per WiGLE row, with the same times, positions and levels, including home's last
  // sighting at position 0,0.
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

// Times are in milliseconds. For example, 1742598000000 is at(21, 23, 0, 0) times 1000, and
// 1742605323000 is at(22, 1, 2, 3) times 1000. The rows mirror kWigle, the Bluetooth entry
// included.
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
  // The database file is built from the SQL, like the other log, and written under the name drive.
  return databaseBytes(sql);
}

// A CSV table without its LastSeen column, the fourth from the end.
std::string withoutLastSeen(const std::string& table) {
  // The header row is treated like the others, so its LastSeen name is removed too.
  std::string kept;
  for (std::size_t at = 0; at < table.size();) {
    std::size_t end = table.find("\r\n", at);
    // A last row without CR LF is kept whole and given one.
    if (end == std::string::npos) end = table.size();
    std::string row = table.substr(at, end - at);
    std::size_t cut = row.size();
    // For example, on the table's rows three rfind calls from the end land on the comma before
    // Sightings, and the next lands on the comma before LastSeen. Erasing between them drops
    // ",LastSeen".
    for (int field = 0; field < 3; ++field) cut = row.rfind(',', cut - 1);
    const std::size_t from = row.rfind(',', cut - 1);
    row.erase(from, cut - from);
    kept += row + "\r\n";
    at = end + 2;
  }
  return kept;
}

// A KML document without its placemarks' times.
std::string withoutTimes(std::string kml) {
  // Each element is removed with its opening and closing tags. The search resumes at the same
  // offset, so adjacent elements are all removed.
  for (const auto& [open, close] :
       {std::pair<std::string_view, std::string_view>{"<TimeSpan>",
                                                      "</TimeSpan>"},
        {"<TimeStamp>", "</TimeStamp>"}}) {
    for (std::size_t at = kml.find(open); at != std::string::npos;
         at = kml.find(open, at)) {
      const std::size_t end = kml.find(close, at);
      // An element that is never closed ends the search for that tag and is left in place.
      if (end == std::string::npos) break;
      kml.erase(at, end + close.size() - at);
    }
  }
  return kml;
}

// Every output of a whole run is the same from the Kismet log, the WiGLE
// app's database and the WiGLE file of the same networks, and the pages
// are those of their summary.
TEST(FilesTest, DatabasesGiveTheOutputsOfTheSameNetworks) {
  // Each kind records the drive its own way: the track is left out.
  const std::vector<std::string> options = {
      "--no-wait", "--rows=2",   "--kml",      "--gpx", "--geojson",
      "--csv",     "--overview", "--no-track", "drive"};
  // Each folder's input is named drive with no extension, so the program must tell the kinds apart
  // by their contents.
  ScopedTempDir fromSummary;
  writeFile(fromSummary.file("drive"), summaryOfTheSameNetworks());
  ScopedTempDir fromWigle;
  writeFile(fromWigle.file("drive"), kWigle);
  ScopedTempDir fromKismet;
  writeFile(fromKismet.file("drive"), kismetLogOfTheSameNetworks());
  ScopedTempDir fromApp;
  writeFile(fromApp.file("drive"), wigleAppDatabaseOfTheSameNetworks());
  // Outputs are keyed by folder path and then by file name, with the file's content as the value.
  std::map<std::string, std::map<std::string, std::string>> outputs;
  for (const ScopedTempDir* dir :
       {&fromSummary, &fromWigle, &fromKismet, &fromApp}) {
    writeFile(dir->file("macs.dat"), manufacturerTable());
    const ProgramResult result =
        runProgram(QUORVEL_BINARY, dir->path(), "", {}, options);
    ASSERT_EQ(0, result.status) << result.output << result.errors;
    EXPECT_EQ("", pageProblems(dir->path(), false));
    outputs[dir->path()] = snapshot(dir->path());
    // The input is dropped so that only the outputs are compared.
    outputs[dir->path()].erase("drive");
    // Each page's footer names its kind of input; the rest is the same.
    for (auto& [name, content] : outputs[dir->path()]) {
      // Every output file, not only the pages, has its footer line replaced. Files without one are
      // left untouched.
      const std::string source = sourceLineOf(content);
      if (const std::size_t at = content.find(source);
          source != "<none>" && at != std::string::npos) {
        content.replace(at, source.size(), "Survey data from ...");
      }
    }
  }
  // The WiGLE run is the reference. Against the summary, only the two pages are compared.
  const auto& wigle = outputs[fromWigle.path()];
  for (const char* page : {"drive.html", "drive_2.html"}) {
    EXPECT_EQ(outputs[fromSummary.path()].at(page), wigle.at(page)) << page;
  }
  // Every file the WiGLE run wrote must exist in each database run, and the counts must match, so
  // no output is missing or extra.
  for (const ScopedTempDir* dir : {&fromKismet, &fromApp}) {
    const auto& made = outputs[dir->path()];
    for (const auto& [name, content] : wigle) {
      ASSERT_TRUE(made.count(name)) << dir->path() << " " << name;
      // The overview shows more of each network than the other outputs
      // (its last seen among them), which the kinds of input differ in.
      if (name.ends_with("-overview.html")) continue;
      // So do the KML's time span, to its last seen, and the CSV's last
      // seen.
      if (name.ends_with(".kml")) {
        // Only the placemarks' times are removed, so positions and descriptions must still match.
        EXPECT_EQ(withoutTimes(content), withoutTimes(made.at(name)))
            << dir->path() << " " << name;
        continue;
      }
      if (name.ends_with(".csv")) {
        // With LastSeen removed, all other columns of every row must match.
        EXPECT_EQ(withoutLastSeen(content), withoutLastSeen(made.at(name)))
            << dir->path() << " " << name;
        continue;
      }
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
  // --csv=merged.csv names the table file directly instead of deriving it from the base.
  const ProgramResult result = runProgram(
      QUORVEL_BINARY, dir.path(), "", {},
      {"--no-wait", "--merge", "--csv=merged.csv", "-o", "merged",
       "Kismet-20250321-23-00-00-1.kismet", "phone.sqlite", "wigle.csv"});
  ASSERT_EQ(0, result.status) << result.output << result.errors;
  const std::string csv = readFile(dir.file("merged.csv"));
  // Four line feeds: the header plus three networks. The Bluetooth device in each source is left
  // out, and each network's sightings across the three files merge into one row.
  EXPECT_EQ(4u, occurrences(csv, "\n")) << csv;
  // The ad-hoc address is expected in lower case, although every source writes it in capitals.
  for (const char* row :
       {"00:06:25:00:00:01,home,", "00:09:5b:00:00:02,\"cafe, bar\",",
        "00:0f:66:00:00:03,,"}) {
    EXPECT_EQ(1u, occurrences(csv, row)) << row << "\n" << csv;
  }
}

}  // namespace
}  // namespace quorvel::testing
