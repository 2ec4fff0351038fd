// Whole runs on the in-memory file system with --position: where each
// network is put on the pages and in the CSV by each rule, from every
// sighting of a WiGLE file, a log and merged summaries, and the networks
// the exclusions leave out by any sighting or by the estimate.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file_system.h"
#include "native_log_text.h"
#include "recording_console.h"
#include "run/conversion_run.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "vistumbler_text.h"

namespace quorvel::testing {
namespace {

// Network 00:11:22:33:44:55 is heard three times: at -60 and at -50 with fixes 0.0011 degrees
// apart, and strongest at -40 at 0,0. The cases show the strongest rule takes the -50 row, so the
// 0,0 row counts for neither rule. Network 66:11:22:33:44:55 is heard once.
const std::string kWigle =
    "WigleWifi-1.4,appRelease=2.26,model=Pixel,release=9,device=x,"
    "display=x,board=x,brand=x\n"
    "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
    "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n"
    "00:11:22:33:44:55,a,[WPA2],2024-03-01 10:00:05,6,-60,50.0,8.0,0,5,WIFI\n"
    "66:11:22:33:44:55,b,[ESS],2024-03-01 10:00:06,1,-80,51.0,9.0,0,5,WIFI\n"
    "00:11:22:33:44:55,a,[WPA2],2024-03-01 10:00:07,6,-50,50.0011,8.0,0,5,"
    "WIFI\n"
    "00:11:22:33:44:55,a,[WPA2],2024-03-01 10:00:09,6,-40,0,0,0,5,WIFI\n";

// One network whose two positioned samples lie 0.0011 degrees of latitude apart, the first 10 dB
// stronger; its best position is the first sample's.
std::string logOfOneNetwork() {
  LogAccessPoint ap;
  ap.bestLatitude = 47.6;
  ap.bestLongitude = -122.3;
  ap.samples = {LogSample{.signal = -50,
                          .positioned = true,
                          .latitude = 47.6,
                          .longitude = -122.3},
                LogSample{.time = 1086444210,
                          .signal = -60,
                          .positioned = true,
                          .latitude = 47.6011,
                          .longitude = -122.3}};
  return nativeLog(12, {ap});
}

// One network in each summary, the first heard 10 dB stronger.
std::string summaryAt(const char* latitude, int snr, int signal) {
  SummaryLine line;
  line.latitude = latitude;
  line.longitude = "W 75.1000000";
  line.snr = snr;
  line.signal = signal;
  return summaryHeaderLines() + summaryDateLine("2004-06-05") + "\n" +
         summaryDataLine(line) + "\n";
}

// What a run leaves to compare: the errors and transcript when it did not complete, or else the
// position texts of the pages and three CSV fields.
struct Ran {
  std::string errors;
  std::string pages;  // each row's position texts, a line each
  std::string csv;    // each row's MAC, latitude and longitude
};

// Each call puts all five inputs and the maker table on a fresh file system but passes only those
// named. The pages go to base out and the CSV to out.csv, and merge and near choose merging and
// one exclusion place.
Ran run(const std::vector<std::string>& inputs, PositionRule rule,
        bool merge = false, const char* near = nullptr) {
  MemoryFileSystem files;
  files.addFile("macs.dat", manufacturerTable());
  files.addFile("w.csv", kWigle);
  files.addFile("l.ns1", logOfOneNetwork());
  // s1 lies at 40.1 with SNR 30 and signal 80; s2 lies 0.0011 degrees further north and is 10
  // lower in both.
  files.addFile("s1.txt", summaryAt("N 40.1000000", 30, 80));
  files.addFile("s2.txt", summaryAt("N 40.1011000", 20, 70));
  // Heard at two fixes 122 m apart, 10 dB stronger at the first.
  files.addFile("v.vs1", vs1Header() +
                             vs1Gps(1, "N 4736.0000", "W 12218.0000",
                                    "2025-03-29", "13:00:00.000") +
                             vs1Gps(2, "N 4736.0660", "W 12218.0000",
                                    "2025-03-29", "13:00:01.000") +
                             vs1AccessPointHeader() +
                             vs1AccessPoint("cafe", "00:06:25:a1:b2:c3",
                                            "1,80,-50\\2,60,-60"));
  RunOptions options;
  options.waitForKey = false;
  for (const std::string& input : inputs) options.inputs.push_back({input, ""});
  options.outputBase = "out";
  options.outputs["csv"] = "out.csv";
  options.position = rule;
  options.merge = merge;
  if (near != nullptr) {
    // A place that fails to parse marks the test as failed, but the run still goes on without that
    // place.
    EXPECT_TRUE(options.exclusions.addNear(near).isOk());
  }
  RecordingConsole console;
  Ran ran;
  // Any other exit status puts the console's errors and transcript into errors and leaves pages
  // and CSV empty, so the case's failure shows why.
  if (runConversion(files, console, options) != ExitStatus::kComplete) {
    return {console.errors() + console.transcript(), {}, {}};
  }
  // The cells of the pages, one a line: a latitude's is followed by its
  // longitude's.
  const std::string page = files.content("out.html");
  constexpr std::string_view kCell = "<td><div align=\"center\">";
  std::vector<std::string> cells;
  // Each centered cell's text runs from the marker to the next '<'. The search resumes from the
  // text's start, so each cell is taken once.
  for (std::size_t at = page.find(kCell); at != std::string::npos;
       at = page.find(kCell, at)) {
    at += kCell.size();
    cells.push_back(page.substr(at, page.find('<', at) - at));
  }
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    const std::string& cell = cells[i];
    // A latitude cell is known by N or S, a space and a digit, and the cell after it is taken as
    // its longitude. This is why the loop stops one cell short of the end.
    if (cell.size() > 2 && (cell[0] == 'N' || cell[0] == 'S') &&
        cell[1] == ' ' && std::isdigit(static_cast<unsigned char>(cell[2]))) {
      ran.pages += cell + " " + cells[i + 1] + "\n";
    }
  }
  // The MAC, Latitude and Longitude of each row but the header.
  const std::string csv = files.content("out.csv");
  std::vector<std::string> fields(1);
  bool quoted = false;
  // Reads the CSV from the line after the header. Each quote toggles quoting, an unquoted comma
  // starts a new field, an unquoted newline ends the row, and carriage returns are dropped.
  for (std::size_t i = csv.find('\n') + 1; i < csv.size(); ++i) {
    const char c = csv[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else if (c == '\n' && !quoted) {
      // A row is recorded only at its newline, and the fields then restart as one empty field for
      // the next row.
      ran.csv += fields[0] + " " + fields[6] + " " + fields[7] + "\n";
      fields.assign(1, "");
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return ran;
}

// Worked: the WiGLE sightings at 50.0 (-60) and 50.0011 (-50) are estimated at 50.001, nearer the
// stronger one. The merged summaries at 40.1 (SNR 30) and 40.1011 (SNR 20) give 40.1001, again
// nearer the stronger. A network with one fix, such as 66:11:22:33:44:55, gets that fix by both
// rules.
TEST(PositionRunTest, EachRuleOnEachInput) {
  constexpr PositionRule kStrongest = PositionRule::kStrongest;
  constexpr PositionRule kEstimated = PositionRule::kEstimated;
  static const struct {
    const char* name;
    std::vector<std::string> inputs;
    PositionRule rule;
    bool merge;
    const char* pages;
    const char* csv;
  } kCases[] = {
      {"WiGLE, strongest: its strongest row with a fix",
       {"w.csv"},
       kStrongest,
       false,
       "N 50.0011000 E 8.0000000\nN 51.0000000 E 9.0000000\n",
       "00:11:22:33:44:55 50.0011 8\n"
       "66:11:22:33:44:55 51 9\n"},
      {"WiGLE, estimated; one fix keeps its own",
       {"w.csv"},
       kEstimated,
       false,
       "N 50.0010000 E 8.0000000\nN 51.0000000 E 9.0000000\n",
       "00:11:22:33:44:55 50.001 8\n"
       "66:11:22:33:44:55 51 9\n"},
      {"log, strongest: its best position",
       {"l.ns1"},
       kStrongest,
       false,
       "N 47.6000000 W 122.3000000\n",
       "00:06:25:a1:b2:c3 47.6 -122.3\n"},
      {"log, estimated from its samples",
       {"l.ns1"},
       kEstimated,
       false,
       "N 47.6001000 W 122.3000000\n",
       "00:06:25:a1:b2:c3 47.6001 -122.3\n"},
      {"Vistumbler, strongest",
       {"v.vs1"},
       kStrongest,
       false,
       "N 47.6000000 W 122.3000000\n",
       "00:06:25:a1:b2:c3 47.6 -122.3\n"},
      {"Vistumbler, estimated from its history",
       {"v.vs1"},
       kEstimated,
       false,
       "N 47.6001000 W 122.3000000\n",
       "00:06:25:a1:b2:c3 47.6001 -122.3\n"},
      {"a summary row keeps its own text",
       {"s2.txt"},
       kEstimated,
       false,
       "N 40.1011000 W 75.1000000\n",
       "00:06:25:a1:b2:c3 40.1011 -75.1\n"},
      {"merged summaries, strongest",
       {"s1.txt", "s2.txt"},
       kStrongest,
       true,
       "N 40.1000000 W 75.1000000\n",
       "00:06:25:a1:b2:c3 40.1 -75.1\n"},
      {"merged summaries, estimated from both",
       {"s1.txt", "s2.txt"},
       kEstimated,
       true,
       "N 40.1001000 W 75.1000000\n",
       "00:06:25:a1:b2:c3 40.1001 -75.1\n"},
  };
  for (const auto& c : kCases) {
    const Ran ran = run(c.inputs, c.rule, c.merge);
    // An empty errors string means the run completed, so a failed run shows its messages here
    // rather than as mismatched positions.
    EXPECT_EQ("", ran.errors) << c.name;
    EXPECT_EQ(c.pages, ran.pages) << c.name;
    EXPECT_EQ(c.csv, ran.csv) << c.name;
  }
}

// A place around a weaker sighting leaves the network out by either rule;
// a place around the estimate alone only by the estimate.
TEST(PositionRunTest, ExclusionsTestEverySightingAndTheEstimate) {
  constexpr PositionRule kStrongest = PositionRule::kStrongest;
  constexpr PositionRule kEstimated = PositionRule::kEstimated;
  // Worked: a place around 50.0 holds the -60 sighting of 00:11:22:33:44:55, so by either rule
  // only 66:11:22:33:44:55 stays. A place around 50.001 holds only the estimate, so the strongest
  // rule keeps the network at 50.0011.
  static const struct {
    const char* name;
    std::vector<std::string> inputs;
    bool merge;
    const char* near;
    PositionRule rule;
    const char* csv;
  } kCases[] = {
      {"a weaker row, strongest",
       {"w.csv"},
       false,
       "50.0,8.0,5",
       kStrongest,
       "66:11:22:33:44:55 51 9\n"},
      {"a weaker row, estimated",
       {"w.csv"},
       false,
       "50.0,8.0,5",
       kEstimated,
       "66:11:22:33:44:55 51 9\n"},
      {"the estimate alone, strongest",
       {"w.csv"},
       false,
       "50.001,8.0,3",
       kStrongest,
       "00:11:22:33:44:55 50.0011 8\n"
       "66:11:22:33:44:55 51 9\n"},
      {"the estimate alone, estimated",
       {"w.csv"},
       false,
       "50.001,8.0,3",
       kEstimated,
       "66:11:22:33:44:55 51 9\n"},
      {"a weaker sample of the log",
       {"l.ns1"},
       false,
       "47.6011,-122.3,5",
       kStrongest,
       ""},
      {"a weaker merged summary",
       {"s1.txt", "s2.txt"},
       true,
       "40.1011,-75.1,5",
       kStrongest,
       ""},
      {"the merged estimate alone, strongest",
       {"s1.txt", "s2.txt"},
       true,
       "40.1001,-75.1,3",
       kStrongest,
       "00:06:25:a1:b2:c3 40.1 -75.1\n"},
      {"the merged estimate alone, estimated",
       {"s1.txt", "s2.txt"},
       true,
       "40.1001,-75.1,3",
       kEstimated,
       ""},
  };
  // Only errors and the CSV are compared here; the pages are not checked for what the exclusions
  // leave out.
  for (const auto& c : kCases) {
    const Ran ran = run(c.inputs, c.rule, c.merge, c.near);
    EXPECT_EQ("", ran.errors) << c.name;
    EXPECT_EQ(c.csv, ran.csv) << c.name;
  }
}

// With one sighting a network, the estimate changes nothing: the pages
// of a summary are those of the default run, byte for byte.
TEST(PositionRunTest, SummaryPagesUnchangedByTheEstimate) {
  // pages[0] holds the strongest run's pages and pages[1] the estimated run's, indexed by the
  // comparison's bool.
  std::string pages[2];
  for (const PositionRule rule :
       {PositionRule::kStrongest, PositionRule::kEstimated}) {
    MemoryFileSystem files;
    files.addFile("macs.dat", manufacturerTable());
    // Both files, s.html and s_2.html, are joined, so a difference on either one shows.
    files.addFile("s.txt", surveyText(30));
    RunOptions options;
    options.waitForKey = false;
    options.inputs = {{"s.txt", ""}};
    options.position = rule;
    RecordingConsole console;
    ASSERT_EQ(ExitStatus::kComplete, runConversion(files, console, options));
    pages[rule == PositionRule::kEstimated] =
        files.content("s.html") + files.content("s_2.html");
  }
  // Without this check, two empty results would compare equal and the test would pass with no
  // pages written.
  EXPECT_FALSE(pages[0].empty());
  EXPECT_EQ(pages[0], pages[1]);
}

}  // namespace
}  // namespace quorvel::testing
