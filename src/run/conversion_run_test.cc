// Whole conversions on the in-memory file system: the console transcript,
// the lines on standard error, the exit status and the files afterwards,
// with faults injected where the disk cannot be made to fail on demand.
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <thread>

#include "console_text.h"
#include "csv/network_csv.h"
#include "input/input_stream.h"
#include "input/manufacturer_table.h"
#include "memory_file_system.h"
#include "native_log_text.h"
#include "pages/page_icons.h"
#include "platform/paths.h"
#include "recording_console.h"
#include "run/output_table.h"
#include "summary_text.h"
#include "survey_fixture.h"
#include "test_util.h"
#include "vistumbler_text.h"

namespace quorvel::testing {
namespace {

struct RunResult {
  ExitStatus status;
  std::string transcript;
  std::string errors;
};

RunResult convert(MemoryFileSystem& files, const RunOptions& options = {}) {
  RecordingConsole console;
  ExitStatus status = runConversion(files, console, options);
  return {status, console.transcript(), console.errors()};
}

// `transcript` without its "Wrote ..." lines.
std::string withoutWroteLines(const std::string& transcript) {
  std::string kept;
  for (std::size_t at = 0; at < transcript.size();) {
    std::size_t end = transcript.find('\n', at);
    end = end == std::string::npos ? transcript.size() : end + 1;
    if (transcript.compare(at, 6, "Wrote ") != 0) {
      kept.append(transcript, at, end - at);
    }
    at = end;
  }
  return kept;
}

// The summary and the table as they stood before a run.
struct RunInputs {
  std::string summary;
  std::string table;
};

RunInputs inputsOf(const MemoryFileSystem& files) {
  return {files.content("survey.txt"), files.content("macs.dat")};
}

// What a run that ended early, or went on without an output, must show
// and leave: its status, the message that ends its transcript, its lines
// on standard error, the inputs as they were `before` it (the table unless
// the run saw it go), no temporary file held and no file left open.
void expectRunEnd(const MemoryFileSystem& files, const RunInputs& before,
                  const RunResult& result, ExitStatus status,
                  const std::string& message, const std::string& errors,
                  const std::string& name) {
  EXPECT_EQ(status, result.status) << name;
  const std::string& t = result.transcript;
  ASSERT_GE(t.size(), message.size()) << name;
  EXPECT_EQ(message, t.substr(t.size() - message.size()))
      << name << ":\n"
      << t.substr(t.size() > 300 ? t.size() - 300 : 0);
  EXPECT_EQ(errors, result.errors) << name;
  EXPECT_EQ(before.summary, files.content("survey.txt")) << name;
  if (files.exists("macs.dat")) {
    EXPECT_EQ(before.table, files.content("macs.dat")) << name;
  }
  EXPECT_EQ(0u, files.temporariesHeld()) << name;
  EXPECT_TRUE(files.openForWriting().empty()) << name;
}

// The run options of `--kml[=FILE] --gpx[=FILE]`; null: no such option.
RunOptions mapOptions(const char* kml, const char* gpx) {
  RunOptions options;
  if (kml != nullptr) options.outputs["kml"] = kml;
  if (gpx != nullptr) options.outputs["gpx"] = gpx;
  return options;
}

void addSurvey(MemoryFileSystem& files, int accessPoints,
               const std::string& rowsPerPage = "25") {
  files.addFile("survey.txt", withCrlf(surveyText(accessPoints)));
  files.addFile("macs.dat", manufacturerTable());
  files.addFile("quorvel.ini",
                "survey.txt\nout\nhtm\n" + rowsPerPage + "\nTitle\n");
}

// One line longer than any input may hold.
std::string overlong() { return std::string(InputStream::kLineLimit + 1, 'x'); }

TEST(ConversionRunTest, WholeRunInMemory) {
  MemoryFileSystem files;
  addSurvey(files, 30);
  RunResult result = convert(files);
  EXPECT_EQ(ExitStatus::kComplete, result.status);
  EXPECT_EQ("", result.errors);
  EXPECT_NE(std::string::npos,
            result.transcript.find("25 Access Points Processed Next File\n"));
  EXPECT_NE(std::string::npos, result.transcript.find("Log Parcing Complete!"));
  const std::string first = files.content("out.htm");
  const std::string second = files.content("out_2.htm");
  EXPECT_NE(std::string::npos, first.find("<a href=\"out_2.htm\">Next &gt;"));
  EXPECT_NE(std::string::npos, second.find(">Netgear, Inc.<"));
  EXPECT_EQ("</html>", second.substr(second.size() - 7));
  EXPECT_EQ(std::vector<std::string>({"macs.dat", "out.htm", "out_2.htm",
                                      "quorvel.ini", "survey.txt"}),
            files.names());
}

// Failures of the file system end the run with their message and the
// reason on standard error; none is reported as success.
TEST(ConversionRunTest, FailuresAreReported) {
  static const struct {
    const char* name;
    std::function<void(MemoryFileSystem&)> fault;
    ExitStatus status;
    const char* message;  // the last console line
    const char* errors;
  } kCases[] = {
      {"no settings file",
       [](MemoryFileSystem& f) { f.removeName("quorvel.ini"); },
       ExitStatus::kFailed, "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: No such file or directory\n"
       "quorvel: give a survey file (quorvel survey.txt) or write quorvel.ini "
       "(see man quorvel)\n"},
      {"settings file unreadable",
       [](MemoryFileSystem& f) { f.failReadsAfter("quorvel.ini", 3); },
       ExitStatus::kFailed, "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: Input/output error\n"},
      {"summary missing",
       [](MemoryFileSystem& f) { f.removeName("survey.txt"); },
       ExitStatus::kFailed, "Error 1: Unable to open input file!\n",
       "quorvel: survey.txt: No such file or directory\n"},
      {"summary is a device",
       [](MemoryFileSystem& f) { f.addSpecial("survey.txt"); },
       ExitStatus::kFailed, "Error 1: Unable to open input file!\n",
       "quorvel: survey.txt: not a regular file\n"},
      {"summary read fails part way",
       [](MemoryFileSystem& f) {
         f.setReadChunk(512);
         f.failReadsAfter("survey.txt", 2048);
       },
       ExitStatus::kFailed, "Error 6: Unable to read input file!\n",
       "quorvel: survey.txt: Input/output error\n"},
      {"first page cannot be created",
       [](MemoryFileSystem& f) { f.failCreate("out.htm"); },
       ExitStatus::kFailed, "Error 2: Unable to open output file!\n",
       "quorvel: out.htm: Permission denied\n"},
      {"first page is the summary",
       [](MemoryFileSystem& f) { f.link("out.htm", "survey.txt"); },
       ExitStatus::kFailed, "Error 2: Unable to open output file!\n",
       "quorvel: out.htm: refused: it is the summary file\n"},
      {"first page is the table",
       [](MemoryFileSystem& f) { f.link("out.htm", "macs.dat"); },
       ExitStatus::kFailed, "Error 2: Unable to open output file!\n",
       "quorvel: out.htm: refused: it is the manufacturer table\n"},
      {"disk full while writing a page",
       [](MemoryFileSystem& f) { f.failWritesAfter("out.htm", 4096); },
       ExitStatus::kFailed, "Error 5: Unable to write output file!\n",
       "quorvel: out.htm: No space left on device\n"},
      {"closing a page fails",
       [](MemoryFileSystem& f) { f.failClose("out_2.htm"); },
       ExitStatus::kFailed, "Error 5: Unable to write output file!\n",
       "quorvel: out_2.htm: Input/output error\n"},
      {"no table", [](MemoryFileSystem& f) { f.removeName("macs.dat"); },
       ExitStatus::kFailed, "Error 3: Unable to open macs.dat!\n",
       "quorvel: macs.dat: No such file or directory (make one with: "
       "quorvel-macs /usr/share/ieee-data/oui.txt)\n"},
      {"settings file is a device",
       [](MemoryFileSystem& f) { f.addSpecial("quorvel.ini"); },
       ExitStatus::kFailed, "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: not a regular file\n"},
      {"settings line over 1 MiB",
       [](MemoryFileSystem& f) {
         f.addFile("quorvel.ini", "survey.txt\nout\nhtm\n25\n" + overlong());
       },
       ExitStatus::kFailed, "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: line longer than 1 MiB\n"},
      {"summary line over 1 MiB",
       [](MemoryFileSystem& f) {
         f.addFile("survey.txt", surveyText(3) + overlong() + "\n");
       },
       ExitStatus::kFailed, "Error 6: Unable to read input file!\n",
       "quorvel: survey.txt: line longer than 1 MiB\n"},
      {"summary record over 1 MiB",
       [](MemoryFileSystem& f) {
         std::string text = surveyText(3) + "N 1\t";
         while (text.size() < 3 * InputStream::kLineLimit) text += "abc\n";
         f.addFile("survey.txt", text);
       },
       ExitStatus::kFailed, "Error 6: Unable to read input file!\n",
       "quorvel: survey.txt: record longer than 1 MiB\n"},
      {"table is a device",
       [](MemoryFileSystem& f) { f.addSpecial("macs.dat"); },
       ExitStatus::kFailed, "Error 3: Unable to open macs.dat!\n",
       "quorvel: macs.dat: not a regular file\n"},
      {"table read fails",
       [](MemoryFileSystem& f) { f.failReadsAfter("macs.dat", 10); },
       ExitStatus::kFailed, "Error 3: Unable to open macs.dat!\n",
       "quorvel: macs.dat: Input/output error\n"},
      {"table line over 1 MiB",
       [](MemoryFileSystem& f) {
         f.addFile("macs.dat", manufacturerTable() + overlong());
       },
       ExitStatus::kFailed, "Error 3: Unable to open macs.dat!\n",
       "quorvel: macs.dat: line longer than 1 MiB\n"},
      {"second page cannot be created",
       [](MemoryFileSystem& f) { f.failCreate("out_2.htm"); },
       ExitStatus::kPagesMissing, "Press any key to continue.\n",
       "quorvel: out_2.htm: Permission denied\n"},
      {"second page is the first page",
       [](MemoryFileSystem& f) {
         f.addFile("out.htm", "");
         f.link("out_2.htm", "out.htm");
       },
       ExitStatus::kPagesMissing, "Press any key to continue.\n",
       "quorvel: out_2.htm: refused: it is page 1 of this run\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    c.fault(files);
    const RunInputs before = inputsOf(files);
    RunResult result = convert(files);
    expectRunEnd(files, before, result, c.status, c.message, c.errors, c.name);
  }
}

// Inputs saved with a byte order mark, as UTF-8 or as UTF-16 in either
// byte order, give the pages and the console of the same text without one;
// a UTF-8 name then shows as references in both.
TEST(ConversionRunTest, MarkedInputsConvertLikeTheirTwins) {
  const std::string summary =
      withCrlf(surveyText(30) +
               "N 1\tW 2\t( Caf\xC3\xA9 \xF0\x9F\x93\xB6 )\tBSS\t"
               "( 00:06:25:00:00:01 )\t14:00:00 (GMT)\t[ 9 1 1 ]\t# (  )\t"
               "0011\t00000040\t100\t110\t6\n");
  const std::string settings =
      "// \xC3\xBC"
      "bersicht\r\nsurvey.txt\r\nout\r\nhtm\r\n25\r\n"
      "Title \xC3\xA9\r\n";
  const std::string table = manufacturerTable();
  const auto run = [&](const std::function<std::string(std::string)>& onIni,
                       const std::function<std::string(std::string)>& onSummary,
                       const std::function<std::string(std::string)>& onTable,
                       std::string* pages) {
    MemoryFileSystem files;
    files.addFile("quorvel.ini", onIni(settings));
    files.addFile("survey.txt", onSummary(summary));
    files.addFile("macs.dat", onTable(table));
    RunResult result = convert(files);
    *pages = files.content("out.htm") + files.content("out_2.htm");
    return result;
  };
  const auto same = [](std::string text) { return text; };
  std::string expectedPages;
  RunResult expected = run(same, same, same, &expectedPages);
  ASSERT_EQ(ExitStatus::kComplete, expected.status);
  ASSERT_NE(std::string::npos, expectedPages.find(">Caf&#233; &#128246; <"));
  ASSERT_NE(std::string::npos, expectedPages.find("Title &#233;"));

  static const struct {
    const char* name;
    std::function<std::string(std::string)> encode;
  } kMarks[] = {
      {"utf-8 mark", [](std::string t) { return "\xEF\xBB\xBF" + t; }},
      {"utf-16le", [](std::string t) { return utf16WithMark(t, false); }},
      {"utf-16be", [](std::string t) { return utf16WithMark(t, true); }},
  };
  for (const auto& mark : kMarks) {
    const auto& m = mark.encode;
    const struct {
      const char* file;
      std::function<std::string(std::string)> ini, summary, table;
    } kFiles[] = {
        {"settings", m, same, same},
        {"summary", same, m, same},
        {"table", same, same, m},
        {"all three", m, m, m},
    };
    for (const auto& f : kFiles) {
      std::string pages;
      RunResult result = run(f.ini, f.summary, f.table, &pages);
      EXPECT_EQ(expected.status, result.status) << mark.name << ", " << f.file;
      EXPECT_EQ(expected.transcript, result.transcript)
          << mark.name << ", " << f.file;
      EXPECT_TRUE(expectedPages == pages) << mark.name << ", " << f.file;
    }
  }
}

// A WiGLE file with a byte order mark (a spreadsheet's "CSV UTF-8", or
// UTF-16) is a WiGLE file, on the command line and through quorvel.ini.
TEST(ConversionRunTest, MarkedWigleFilesAreWigleFiles) {
  const std::string wigle =
      "WigleWifi-1.6,appRelease=2.70\r\n"
      "MAC,SSID,AuthMode,FirstSeen,RSSI,Type\r\n"
      "00:06:25:00:00:01,Caf\xC3\xA9,[WPA2][ESS],2025-03-21 23:00:00,-50,"
      "WIFI\r\n"
      "00:06:25:00:00:02,two,[ESS],2025-03-21 23:00:01,-60,WIFI\r\n";
  static const struct {
    const char* name;
    std::string (*encode)(std::string);
  } kMarks[] = {
      {"utf-8 mark", [](std::string t) { return "\xEF\xBB\xBF" + t; }},
      {"utf-16le", [](std::string t) { return utf16WithMark(t, false); }},
      {"utf-16be", [](std::string t) { return utf16WithMark(t, true); }},
  };
  for (const bool named : {true, false}) {
    const auto run = [&](const std::string& text, std::string* page) {
      MemoryFileSystem files;
      files.addFile("drive.csv", text);
      files.addFile("macs.dat", manufacturerTable());
      RunOptions options;
      options.waitForKey = false;
      if (named) {
        options.inputs.push_back({"drive.csv", ""});
      } else {
        files.addFile("quorvel.ini", "drive.csv\ndrive\nhtml\n25\nT\n");
      }
      RunResult result = convert(files, options);
      *page = files.content("drive.html");
      return result;
    };
    std::string expectedPage;
    const RunResult expected = run(wigle, &expectedPage);
    ASSERT_EQ(ExitStatus::kComplete, expected.status) << expected.errors;
    ASSERT_NE(std::string::npos,
              expected.transcript.find("2 Access Points Processed"));
    for (const auto& mark : kMarks) {
      std::string page;
      const RunResult result = run(mark.encode(wigle), &page);
      EXPECT_EQ(expected.status, result.status) << mark.name << result.errors;
      EXPECT_EQ(expected.transcript, result.transcript) << mark.name;
      EXPECT_TRUE(expectedPage == page) << mark.name << ", named " << named;
    }
  }
}

// A run given options or files says before the farewell what it wrote,
// one line an output; a run of quorvel.ini alone says what it always did.
TEST(ConversionRunTest, TellsWhatItWrote) {
  static const struct {
    const char* name;
    std::vector<std::string> inputs;
    std::map<std::string, std::string, std::less<>> outputs;
    std::optional<std::string> rows;
    const char* told;  // the lines before "Log Parcing Complete!"
  } kCases[] = {
      {"quorvel.ini alone", {}, {}, std::nullopt, ""},
      {"one page", {}, {}, "40", "Wrote 1 page: out.htm\n"},
      {"pages and outputs",
       {},
       {{"overview", ""}, {"kml", "drive.kml"}},
       std::nullopt,
       "Wrote 2 pages: out.htm to out_2.htm\n"
       "Wrote the KML map: drive.kml\n"
       "Wrote the overview: out-overview.html\n"},
      {"a file on the command line",
       {"survey.txt"},
       {},
       "10",
       "Wrote 4 pages: out.htm to out_4.htm\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    RunOptions options;
    for (const std::string& input : c.inputs) {
      options.inputs.push_back({input, ""});
    }
    options.outputs = c.outputs;
    options.recordsPerPage = c.rows;
    const RunResult result = convert(files, options);
    ASSERT_EQ(ExitStatus::kComplete, result.status) << c.name << result.errors;
    const std::size_t farewell = result.transcript.find("Log Parcing");
    const std::size_t last = result.transcript.rfind("Processed", farewell);
    ASSERT_NE(std::string::npos, last) << c.name;
    const std::size_t from = result.transcript.find('\n', last) + 1;
    EXPECT_EQ(c.told, result.transcript.substr(from, farewell - from))
        << c.name;
  }
}

// A title or a row far longer than the page text's usual room is sent out
// in parts; the pages read exactly as with short texts in their place.
TEST(ConversionRunTest, LongTitleAndRowReadTheSame) {
  const std::string shortTitle = "TITLE-MARK";
  const std::string shortSsid = "SSID-MARK";
  std::string longTitle;
  for (int i = 0; i < 100000; ++i) longTitle += "\xC3\xA9";  // é
  const std::string longSsid(300000, '"');
  const auto run = [](const std::string& title, const std::string& ssid) {
    MemoryFileSystem files;
    files.addFile("quorvel.ini", "survey.txt\nout\nhtm\n2\n" + title + "\n");
    files.addFile("survey.txt",
                  surveyText(1) + "N 1\tW 2\t( " + ssid +
                      " )\tBSS\t( 00:06:25:00:00:01 )\tt\t[ 5 1 1 ]\t#\t1\t\n" +
                      surveyDataLine(2) + "\n");
    files.addFile("macs.dat", manufacturerTable());
    EXPECT_EQ(ExitStatus::kComplete, convert(files).status);
    return files.content("out.htm") + files.content("out_2.htm");
  };
  const auto replaced = [](std::string text, const std::string& from,
                           const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  std::string titleReferences;
  for (int i = 0; i < 100000; ++i) titleReferences += "&#233;";
  std::string ssidReferences;
  for (int i = 0; i < 300000; ++i) ssidReferences += "&quot;";
  const std::string shortPages = run(shortTitle, shortSsid);
  ASSERT_EQ(4u, occurrences(shortPages, shortTitle));  // twice on two pages
  const std::string expected =
      replaced(replaced(shortPages, shortTitle, titleReferences), shortSsid,
               ssidReferences);
  EXPECT_TRUE(expected == run(longTitle, longSsid));
}

// The table removed between two rows, with the run paused there for longer
// than the table's check interval, is noticed at the next row; the page of
// that row keeps it up to its maker cell.  (One row a page, so the pause
// comes as the third page is created.)
TEST(ConversionRunTest, TableRemovedBetweenRows) {
  MemoryFileSystem files;
  addSurvey(files, 5, "1");
  files.onAccess = [&](const std::string& operation, const std::string& path) {
    if (operation == "create" && path == "out_3.htm") {
      files.removeName("macs.dat");
      std::this_thread::sleep_for(ManufacturerTable::kCheckInterval +
                                  std::chrono::milliseconds(1));
    }
  };
  RunResult result = convert(files);
  EXPECT_EQ(ExitStatus::kFailed, result.status);
  EXPECT_NE(std::string::npos,
            result.transcript.find("2 Access Points Processed Next File\n"
                                   "Error 3: Unable to open macs.dat!"))
      << result.transcript;
  const std::string page = files.content("out_3.htm");
  const std::string cellOpen = "    <td><div align=\"center\">";
  EXPECT_EQ(cellOpen, page.substr(page.size() - cellOpen.size()));
}

// An input that changes between the counting pass and the end of the page
// pass ends the run with Error 6 once that is seen: at its second opening,
// at a content line past the counted number, or at its end.  No page says
// more pages than were counted, and the pages keep what they have.
TEST(ConversionRunTest, InputChangedDuringTheRun) {
  const std::string original = withCrlf(surveyText(30));
  const std::string grown = withCrlf(surveyText(60));
  const std::string log = nativeLog(12, std::vector<LogAccessPoint>(30));
  static const struct {
    const char* name;
    const char* input;  // the name in the settings
    bool isLog;
    const char* when;  // the operation and path before which it changes
    std::function<void(MemoryFileSystem&, const std::string& before)> change;
    const char* pages;  // the last page name that exists
  } kCases[] = {
      {"truncated after the counting pass", "survey.txt", false, "open",
       [](MemoryFileSystem& f, const std::string& before) {
         f.rewrite("survey.txt", before.substr(0, before.size() / 3));
       },
       nullptr},
      {"grown after the counting pass", "survey.txt", false, "open",
       [&](MemoryFileSystem& f, const std::string&) {
         f.rewrite("survey.txt", grown);
       },
       nullptr},
      {"replaced by another file of the same text", "survey.txt", false, "open",
       [](MemoryFileSystem& f, const std::string& before) {
         f.addFile("survey.txt", before);
       },
       nullptr},
      {"truncated during the page pass", "survey.txt", false, "create out_2",
       [](MemoryFileSystem& f, const std::string& before) {
         f.rewrite("survey.txt", before.substr(0, before.size() / 3));
       },
       "out_2.htm"},
      {"grown during the page pass", "survey.txt", false, "create out_2",
       [&](MemoryFileSystem& f, const std::string&) {
         f.rewrite("survey.txt", grown);
       },
       "out_2.htm"},
      {"log truncated after the counting pass", "survey.ns1", true, "open",
       [](MemoryFileSystem& f, const std::string& before) {
         f.rewrite("survey.ns1", before.substr(0, before.size() / 2));
       },
       nullptr},
      {"log grown during the page pass", "survey.ns1", true, "create out_2",
       [](MemoryFileSystem& f, const std::string& before) {
         f.rewrite("survey.ns1", before + before);
       },
       "out_2.htm"},
      {"log truncated during the page pass", "survey.ns1", true, "create out_2",
       [](MemoryFileSystem& f, const std::string& before) {
         f.rewrite("survey.ns1", before.substr(0, before.size() / 2));
       },
       "out_2.htm"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    files.addFile("survey.ns1", log);
    files.addFile("quorvel.ini",
                  std::string(c.input) + "\nout\nhtm\n25\nTitle\n");
    const std::string before = files.content(c.input);
    int opens = 0;
    bool changed = false;
    files.onAccess = [&](const std::string& operation,
                         const std::string& path) {
      if (changed) return;
      const bool now =
          std::string(c.when) == "open"
              ? operation == "open" && path == c.input && ++opens == 2
              : operation == "create" && path == "out_2.htm";
      if (now) {
        changed = true;
        c.change(files, before);
      }
    };
    RunResult result = convert(files);
    EXPECT_TRUE(changed) << c.name;
    EXPECT_EQ(ExitStatus::kFailed, result.status) << c.name;
    EXPECT_NE(std::string::npos,
              result.transcript.find("Error 6: Unable to read input file!\n"))
        << c.name << ": " << result.transcript.substr(0, 300);
    EXPECT_EQ("quorvel: " + std::string(c.input) +
                  ": changed while it was being converted\n",
              result.errors)
        << c.name;
    EXPECT_EQ(std::string::npos, result.transcript.find("Log Parcing"))
        << c.name;
    // Two pages were counted: none says more, and no third is written.
    EXPECT_FALSE(files.exists("out_3.htm")) << c.name;
    EXPECT_EQ(c.pages != nullptr, files.exists("out_2.htm")) << c.name;
    for (const char* page : {"out.htm", "out_2.htm"}) {
      EXPECT_EQ(std::string::npos, files.content(page).find("of <strong>3<"))
          << c.name << ": " << page;
    }
  }
}

// On a terminal the progress line is redrawn at most every 50 ms.  With
// the clock standing still, what shows is the first count, each count that
// " Next File" continues, and the last count before the farewell.
TEST(ConversionRunTest, ProgressOnATerminalIsThinnedOut) {
  MemoryFileSystem files;
  addSurvey(files, 60);
  RecordingConsole console(ConsoleKind::kTerminal);
  console.stopClock();
  RunOptions options;
  options.waitForKey = false;
  EXPECT_EQ(ExitStatus::kComplete, runConversion(files, console, options));
  const std::string clear = "\x1b[H\x1b[2J";
  EXPECT_EQ(kGreeting + clear + "1 Access Points Processed" + clear +
                "25 Access Points Processed Next File\n" + clear +
                "50 Access Points Processed Next File\n" + clear +
                "60 Access Points Processed" + clear + kFarewellNoWait,
            console.transcript());
}

// The farewell asks for a key unless --no-wait says not to; the run takes
// one only on a terminal and without --no-wait.
TEST(ConversionRunTest, FinalWait) {
  static const struct {
    const char* name;
    ConsoleKind kind;
    bool waitForKey;
    const char* left;  // the keyboard's input afterwards
    const std::string& farewell;
  } kCases[] = {
      {"terminal", ConsoleKind::kTerminal, true, "k", kFarewell},
      {"terminal, no wait", ConsoleKind::kTerminal, false, "ok",
       kFarewellNoWait},
      {"log", ConsoleKind::kFile, true, "ok", kFarewell},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 3);
    RecordingConsole console(c.kind, "ok");
    RunOptions options;
    options.waitForKey = c.waitForKey;
    EXPECT_EQ(ExitStatus::kComplete, runConversion(files, console, options))
        << c.name;
    EXPECT_EQ(c.left, console.unreadInput()) << c.name;
    const std::string& t = console.transcript();
    EXPECT_EQ(c.farewell,
              t.substr(t.size() - std::min(t.size(), c.farewell.size())))
        << c.name;
  }
}

// The maps come from the page pass beside the pages, under the names the
// options give, with every access point, its maker and its date.
TEST(ConversionRunTest, MapsBesideThePages) {
  static const struct {
    const char* name;
    const char* base;  // the settings' base name
    const char* kml;   // the options, as for mapOptions
    const char* gpx;
    std::vector<std::string> maps;  // the map files written: KML, then GPX
  } kCases[] = {
      {"both beside page 1", "out", "", "", {"out.kml", "out.gpx"}},
      {"base in a folder",
       "pages/out",
       "",
       "",
       {"pages/out.kml", "pages/out.gpx"}},
      {"named files", "out", "a.kml", "maps/b.xml", {"a.kml", "maps/b.xml"}},
      {"kml only", "out", "", nullptr, {"out.kml"}},
      {"gpx only", "out", nullptr, "", {"out.gpx"}},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    files.addFile("quorvel.ini",
                  std::string("survey.txt\n") + c.base + "\nhtm\n25\nTitle\n");
    RunResult result = convert(files, mapOptions(c.kml, c.gpx));
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    // What the run wrote is told after what was left off (see
    // TellsWhatItWrote).
    result.transcript = withoutWroteLines(result.transcript);
    std::vector<std::string> expected = {
        "macs.dat", "quorvel.ini", "survey.txt", std::string(c.base) + ".htm",
        std::string(c.base) + "_2.htm"};
    expected.insert(expected.end(), c.maps.begin(), c.maps.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files.names()) << c.name;
    for (const std::string& map : c.maps) {
      const std::string text = files.content(map);
      const bool kml = map == c.maps[0] && c.kml != nullptr;
      EXPECT_EQ(kml ? "</kml>\n" : "</gpx>\n", text.substr(text.size() - 7))
          << c.name << " " << map;
      EXPECT_EQ(30u, occurrences(text, kml ? "<Placemark>" : "<wpt "))
          << c.name << " " << map;
      // The makers the rows show; an unknown maker is left out, not " ".
      EXPECT_NE(std::string::npos, text.find("Netgear, Inc.")) << c.name;
      EXPECT_EQ(std::string::npos,
                text.find(kml ? "<value> </value>" : "maker  "))
          << c.name;
      // Both survey days.
      EXPECT_NE(std::string::npos,
                text.find(kml ? ">2004-06-05<" : "2004-06-05T"))
          << c.name;
      EXPECT_NE(std::string::npos,
                text.find(kml ? ">2004-06-06<" : "2004-06-06T"))
          << c.name;
    }
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

// A survey of `fixes` access points with a position; after each of the
// first `noFixes` of them comes one without (noFixes <= fixes).
std::string surveyWithoutFixes(int fixes, int noFixes) {
  static const char* const kNoFix[][2] = {{"N 0.0000000", "E 0.0000000"},
                                          {"N 360.0000000", "E 720.0000000"},
                                          {"S 91.5", "E 10.0"},
                                          {"N 12.x", "W 75.1"}};
  std::string text = withCrlf(summaryHeader("2004-06-05"));
  for (int i = 0; i < fixes; ++i) {
    text += surveyDataLine(i) + "\r\n";
    if (i < noFixes) {
      SummaryLine line;
      line.latitude = kNoFix[i % 4][0];
      line.longitude = kNoFix[i % 4][1];
      text += summaryDataLine(line) + "\r\n";
    }
  }
  return text;
}

// The points left off are counted in one line before the farewell, only
// when a map was asked for; the pages are the same with maps or without.
TEST(ConversionRunTest, PointsLeftOffTheMaps) {
  MemoryFileSystem plain;
  addSurvey(plain, 0);
  plain.addFile("survey.txt", surveyWithoutFixes(20, 7));
  const RunResult without = convert(plain);
  ASSERT_EQ(ExitStatus::kComplete, without.status);

  static const struct {
    const char* name;
    int noFixes;
    const char* kml;
    const char* gpx;
    const char* line;  // before "Log Parcing Complete!"; empty: none
  } kCases[] = {
      {"no map options", 7, nullptr, nullptr, ""},
      {"none left off", 0, "", "", ""},
      {"one left off", 1, "", "",
       "1 access point without a position left off "
       "the maps\n"},
      {"seven left off", 7, "", "",
       "7 access points without a position left "
       "off the maps\n"},
      {"gpx only", 7, nullptr, "",
       "7 access points without a position left "
       "off the maps\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 0);
    files.addFile("survey.txt", surveyWithoutFixes(20, c.noFixes));
    RunResult result = convert(files, mapOptions(c.kml, c.gpx));
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    // What the run wrote is told after what was left off (see
    // TellsWhatItWrote).
    result.transcript = withoutWroteLines(result.transcript);
    const std::string farewell = "Log Parcing Complete!\n";
    const std::size_t at = result.transcript.find(farewell);
    ASSERT_NE(std::string::npos, at) << c.name;
    const std::string line = c.line;
    EXPECT_EQ("Processed\n" + line,
              result.transcript.substr(at - 10 - line.size(), 10 + line.size()))
        << c.name << ":\n"
        << result.transcript;
    if (c.noFixes == 7) {
      std::string expected = without.transcript;
      expected.insert(without.transcript.find(farewell), line);
      EXPECT_EQ(expected, result.transcript) << c.name;
      EXPECT_EQ(plain.content("out.htm"), files.content("out.htm")) << c.name;
      EXPECT_EQ(plain.content("out_2.htm"), files.content("out_2.htm"))
          << c.name;
    }
    if (c.gpx != nullptr) {
      EXPECT_EQ(20u, occurrences(files.content("out.gpx"), "<wpt ")) << c.name;
    }
    if (c.kml == nullptr && c.gpx == nullptr) {
      EXPECT_EQ(plain.names(), files.names()) << c.name;
    }
  }
}

// An output that cannot be created, written or closed ends the run with
// its error and the reason; no output ever replaces an input, a page or
// another output, and a later page never replaces one.  Errors of the
// pages end a run with outputs as they end one without.
TEST(ConversionRunTest, OutputFailures) {
  // The error line of each output of the output table.
  static const std::map<std::string, std::string> kErrorOf = {
      {"kml", "Error 7: Unable to write map file!\n"},
      {"gpx", "Error 7: Unable to write map file!\n"},
      {"overview", "Error 8: Unable to write report file!\n"},
      {"csv", "Error 8: Unable to write report file!\n"},
      {"geojson", "Error 8: Unable to write report file!\n"},
  };
  // The KML's first temporary file is made at the second access point;
  // the hooks fail the run after that.
  static const struct {
    const char* name;
    const char* output;  // the output the case is about
    std::map<std::string, std::string, std::less<>> outputs;  // the options
    std::function<void(MemoryFileSystem&)> fault;
    ExitStatus status;
    const char* message;  // the end of the transcript; null: the output's error
    const char* errors;
  } kCases[] = {
      {"kml cannot be created",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) { f.failCreate("out.kml"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.kml: Permission denied\n"},
      {"gpx in a folder that is a device",
       "gpx",
       {{"kml", ""}, {"gpx", "x/y.gpx"}},
       [](MemoryFileSystem& f) { f.addSpecial("x/y.gpx"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: x/y.gpx: not a regular file\n"},
      {"kml's temporary file cannot be made",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) { f.failTemporary("out.kml"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.kml: Operation not supported\n"},
      {"disk full while writing the gpx",
       "gpx",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) { f.failWritesAfter("out.gpx", 1000); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.gpx: No space left on device\n"},
      {"closing the kml fails",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) { f.failClose("out.kml"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.kml: Input/output error\n"},
      {"kml is the summary",
       "kml",
       {{"kml", "survey.txt"}, {"gpx", ""}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: survey.txt: refused: it is the summary file\n"},
      {"gpx is the settings file under another name",
       "gpx",
       {{"kml", ""}, {"gpx", "settings"}},
       [](MemoryFileSystem& f) { f.link("settings", "quorvel.ini"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: settings: refused: it is the settings file\n"},
      {"kml is the table",
       "kml",
       {{"kml", "macs.dat"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: macs.dat: refused: it is the manufacturer table\n"},
      {"kml is page 1",
       "kml",
       {{"kml", "out.htm"}, {"gpx", ""}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.htm: refused: it is page 1 of this run\n"},
      {"gpx is the kml",
       "gpx",
       {{"kml", ""}, {"gpx", "out.kml"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.kml: refused: it is the KML map of this run\n"},
      {"page 2 is the kml",
       "kml",
       {{"kml", "out_2.htm"}, {"gpx", ""}},
       [](MemoryFileSystem&) {},
       ExitStatus::kPagesMissing,
       "Press any key to continue.\n",
       "quorvel: out_2.htm: refused: it is the KML map of this run\n"},
      // Errors of the pages end a run with maps as they end one without.
      {"table gone after the temporary file was made",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) {
         f.onAccess = [&f](const std::string& operation,
                           const std::string& path) {
           if (operation == "temporary" && path == "out.kml") {
             f.removeName("macs.dat");
             // Long enough for the next row to look at the table.
             std::this_thread::sleep_for(ManufacturerTable::kCheckInterval +
                                         std::chrono::milliseconds(1));
           }
         };
       },
       ExitStatus::kFailed,
       "Error 3: Unable to open macs.dat!\n",
       "quorvel: macs.dat: No such file or directory (make one with: "
       "quorvel-macs /usr/share/ieee-data/oui.txt)\n"},
      {"disk full while writing a page",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) { f.failWritesAfter("out.htm", 4096); },
       ExitStatus::kFailed,
       "Error 5: Unable to write output file!\n",
       "quorvel: out.htm: No space left on device\n"},
      {"summary read fails after the temporary file was made",
       "kml",
       {{"kml", ""}, {"gpx", ""}},
       [](MemoryFileSystem& f) {
         f.setReadChunk(512);
         f.onAccess = [&f](const std::string& operation,
                           const std::string& path) {
           if (operation == "temporary" && path == "out.kml") {
             f.failReadsAfter("survey.txt", 0);
           }
         };
       },
       ExitStatus::kFailed,
       "Error 6: Unable to read input file!\n",
       "quorvel: survey.txt: Input/output error\n"},
      // The CSV table and the GeoJSON map.
      {"csv cannot be created",
       "csv",
       {{"csv", ""}, {"geojson", ""}},
       [](MemoryFileSystem& f) { f.failCreate("out-networks.csv"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-networks.csv: Permission denied\n"},
      {"geojson cannot be created",
       "geojson",
       {{"csv", ""}, {"geojson", ""}},
       [](MemoryFileSystem& f) { f.failCreate("out.geojson"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.geojson: Permission denied\n"},
      {"disk full while writing the csv",
       "csv",
       {{"csv", ""}},
       [](MemoryFileSystem& f) {
         f.onAccess = [&f](const std::string& operation,
                           const std::string& path) {
           if (operation == "create" && path == "out-networks.csv") {
             f.failWritesAfter(path, 100);
           }
         };
       },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-networks.csv: No space left on device\n"},
      {"closing the geojson fails",
       "geojson",
       {{"geojson", ""}},
       [](MemoryFileSystem& f) {
         f.onAccess = [&f](const std::string& operation,
                           const std::string& path) {
           if (operation == "create" && path == "out.geojson") {
             f.failClose(path);
           }
         };
       },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.geojson: Input/output error\n"},
      {"csv is the summary",
       "csv",
       {{"csv", "survey.txt"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: survey.txt: refused: it is the summary file\n"},
      {"geojson is the table",
       "geojson",
       {{"geojson", "macs.dat"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: macs.dat: refused: it is the manufacturer table\n"},
      {"csv is page 1",
       "csv",
       {{"csv", "out.htm"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.htm: refused: it is page 1 of this run\n"},
      {"geojson is the csv",
       "geojson",
       {{"csv", ""}, {"geojson", "out-networks.csv"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-networks.csv: refused: it is the CSV table of this run\n"},
      {"page 2 is the geojson",
       "geojson",
       {{"geojson", "out_2.htm"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kPagesMissing,
       "Press any key to continue.\n",
       "quorvel: out_2.htm: refused: it is the GeoJSON map of this run\n"},
      // The overview.
      {"overview cannot be created",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) { f.failCreate("out-overview.html"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: Permission denied\n"},
      {"overview's temporary file cannot be made",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) { f.failTemporary("out-overview.html"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: Operation not supported\n"},
      {"disk full in an overview's temporary file",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) {
         f.failTemporaryWritesAfter("out-overview.html", 2000);
       },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: No space left on device\n"},
      {"an overview's temporary file cannot be read back",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) {
         f.failTemporaryReadsAfter("out-overview.html", 100);
       },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: Input/output error\n"},
      {"disk full while writing the overview",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) {
         f.failWritesAfter("out-overview.html", 5000);
       },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: No space left on device\n"},
      {"closing the overview fails",
       "overview",
       {{"overview", ""}},
       [](MemoryFileSystem& f) { f.failClose("out-overview.html"); },
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out-overview.html: Input/output error\n"},
      {"overview is the summary",
       "overview",
       {{"overview", "survey.txt"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: survey.txt: refused: it is the summary file\n"},
      {"overview is page 1",
       "overview",
       {{"overview", "out.htm"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.htm: refused: it is page 1 of this run\n"},
      {"overview is the kml",
       "overview",
       {{"overview", "out.kml"}, {"kml", ""}},
       [](MemoryFileSystem&) {},
       ExitStatus::kFailed,
       nullptr,
       "quorvel: out.kml: refused: it is the KML map of this run\n"},
      {"page 2 is the overview",
       "overview",
       {{"overview", "out_2.htm"}},
       [](MemoryFileSystem&) {},
       ExitStatus::kPagesMissing,
       "Press any key to continue.\n",
       "quorvel: out_2.htm: refused: it is the overview of this run\n"},
  };
  std::set<std::string> tried;
  for (const auto& c : kCases) {
    ASSERT_EQ(1u, kErrorOf.count(c.output)) << c.name;
    tried.insert(c.output);
    MemoryFileSystem files;
    addSurvey(files, 30);
    c.fault(files);
    const RunInputs before = inputsOf(files);
    RunOptions options;
    options.outputs = c.outputs;
    RunResult result = convert(files, options);
    files.onAccess = nullptr;
    expectRunEnd(files, before, result, c.status,
                 c.message ? c.message : kErrorOf.at(c.output), c.errors,
                 c.name);
  }
  for (const OutputKind& kind : outputKinds()) {
    EXPECT_EQ(1u, tried.count(std::string(kind.option))) << kind.option;
  }
}

// An output is judged by the file its open reached, not by what its name
// reached a moment before: a name that becomes an input or another output
// of the run just before the open (left from an earlier run, then swapped;
// or absent when judged, then made to stand before it is created) is
// refused, and nothing is emptied.
TEST(ConversionRunTest, NameSwappedBeforeTheOpenIsRefused) {
  static const struct {
    const char* name;
    const char* output;  // swapped at its open
    const char* becomes;
    ExitStatus status;
    const char* errors;
    bool earlier = true;  // left from an earlier run; else absent
  } kCases[] = {
      {"page 1 becomes the summary", "out.htm", "survey.txt",
       ExitStatus::kFailed,
       "quorvel: out.htm: refused: it is the summary file\n"},
      {"page 2 becomes the table", "out_2.htm", "macs.dat",
       ExitStatus::kPagesMissing,
       "quorvel: out_2.htm: refused: it is the manufacturer table\n"},
      {"page 2 becomes the settings file", "out_2.htm", "quorvel.ini",
       ExitStatus::kPagesMissing,
       "quorvel: out_2.htm: refused: it is the settings file\n"},
      {"an absent kml appears as page 1", "out.kml", "out.htm",
       ExitStatus::kFailed,
       "quorvel: out.kml: refused: it is page 1 of this run\n", false},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    if (c.earlier) files.addFile(c.output, "an earlier run's file\n");
    const std::string settings = files.content("quorvel.ini");
    files.onAccess = [&](const std::string& operation,
                         const std::string& path) {
      if (operation == "create" && path == c.output) {
        files.link(c.output, c.becomes);
        files.onAccess = nullptr;
      }
    };
    RunResult result = convert(files, mapOptions("", nullptr));
    files.onAccess = nullptr;
    EXPECT_EQ(c.status, result.status) << c.name;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    EXPECT_EQ(withCrlf(surveyText(30)), files.content("survey.txt")) << c.name;
    EXPECT_EQ(manufacturerTable(), files.content("macs.dat")) << c.name;
    EXPECT_EQ(settings, files.content("quorvel.ini")) << c.name;
    if (c.status != ExitStatus::kFailed || c.output == std::string("out.kml")) {
      EXPECT_NE(std::string::npos, files.content("out.htm").find("<tr>"))
          << c.name << ": page 1 keeps its rows";
    }
  }
}

// An output that stands is opened when the outputs are judged, and that
// file is the one emptied and written: a name turned into an input between
// the judgement and the writing leaves the input alone.
TEST(ConversionRunTest, StandingOutputWrittenInTheFileJudged) {
  MemoryFileSystem files;
  addSurvey(files, 30);
  files.addFile("out.kml", "an earlier run's map\n");
  bool swapped = false;
  files.onAccess = [&](const std::string& operation, const std::string& path) {
    // Page 1 is made after every output was judged.
    if (!swapped && operation == "create" && path == "out.htm") {
      swapped = true;
      files.removeName("out.kml");
      files.link("out.kml", "survey.txt");
    }
  };
  RunResult result = convert(files, mapOptions("", nullptr));
  files.onAccess = nullptr;
  EXPECT_TRUE(swapped);
  EXPECT_EQ(ExitStatus::kComplete, result.status) << result.errors;
  EXPECT_EQ(withCrlf(surveyText(30)), files.content("survey.txt"));
  EXPECT_EQ(0u, files.openForWriting().size());
}

// The KML keeps its folders in files without a name, so whatever stands at
// any other name beside the map (the summary, a FIFO, the GPX map, at the
// names the folders once took) is never opened, emptied or removed, and no
// file is left behind.
TEST(ConversionRunTest, NothingBesideTheMapIsTouched) {
  static const struct {
    const char* name;
    const char* summary;  // the summary's name
    const char* gpx;      // the --gpx option, or null
    const char* special;  // a FIFO or device at this name, or null
  } kCases[] = {
      {"the summary at a folder's old part name", "drive.open.part", nullptr,
       nullptr},
      {"the summary at the other part name", "drive.adhoc.part", nullptr,
       nullptr},
      {"a fifo at a part name", "survey.txt", nullptr, "drive.adhoc.part"},
      {"the gpx map at a part name", "survey.txt", "drive.open.part", nullptr},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    const std::string survey = files.content("survey.txt");
    if (c.summary != std::string("survey.txt")) {
      files.removeName("survey.txt");
      files.addFile(c.summary, survey);
      files.addFile("quorvel.ini",
                    std::string(c.summary) + "\nout\nhtm\n25\nT\n");
    }
    if (c.special != nullptr) files.addSpecial(c.special);
    std::vector<std::string> expected = files.names();
    for (const char* made : {"out.htm", "out_2.htm", "drive"}) {
      expected.push_back(made);
    }
    if (c.gpx != nullptr) expected.push_back(c.gpx);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()),
                   expected.end());

    RunResult result = convert(files, mapOptions("drive", c.gpx));
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    EXPECT_EQ(survey, files.content(c.summary)) << c.name;
    if (c.gpx != nullptr) {
      EXPECT_EQ(30u, occurrences(files.content(c.gpx), "<wpt ")) << c.name;
    }
    EXPECT_EQ(30u, occurrences(files.content("drive"), "<Placemark>"))
        << c.name;
    EXPECT_EQ(expected, files.names()) << c.name;
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
  }
}

// --icons puts every built-in icon beside page 1 (and nowhere else: a KML
// map elsewhere names them there), only where no file of its name stands:
// never over an input, a page, a map or a file of the user's, which each
// get one warning line.
TEST(ConversionRunTest, IconsBesideThePages) {
  const std::span<const EmbeddedFile> icons = kPageIcons;
  ASSERT_FALSE(icons.empty());
  static const struct {
    const char* name;
    const char* settings;  // quorvel.ini
    const char* kml;       // as for mapOptions
    std::function<void(MemoryFileSystem&)> before;
    std::vector<std::string> folders;  // where the icons must stand
    const char* errors;
    const char* href = "red.gif";  // how the KML names an icon
  } kCases[] = {
      {"beside page 1",
       "survey.txt\nout\nhtm\n25\nT\n",
       nullptr,
       [](MemoryFileSystem&) {},
       {""},
       ""},
      {"in the pages' folder, the map elsewhere",
       "survey.txt\npages/out\nhtm\n25\nT\n",
       "maps/a.kml",
       [](MemoryFileSystem&) {},
       {"pages/"},
       "",
       "../pages/red.gif"},
      {"the map in a folder of the pages' folder",
       "survey.txt\npages/out\nhtm\n25\nT\n",
       "pages/kml/a.kml",
       [](MemoryFileSystem&) {},
       {"pages/"},
       "",
       "../red.gif"},
      {"a KML beside the pages",
       "survey.txt\npages/out\nhtm\n25\nT\n",
       "pages/a.kml",
       [](MemoryFileSystem&) {},
       {"pages/"},
       ""},
      {"the same icon already there",
       "survey.txt\nout\nhtm\n25\nT\n",
       nullptr,
       [](MemoryFileSystem& f) {
         f.addFile("ap.gif", std::string(kPageIcons[0].bytes));
       },
       {""},
       ""},
      {"a file of the user's",
       "survey.txt\nout\nhtm\n25\nT\n",
       nullptr,
       [](MemoryFileSystem& f) { f.addFile("red.gif", "mine"); },
       {""},
       "quorvel: red.gif: left as it is: it is not the built-in icon\n"},
      {"the summary at an icon's name",
       "red.gif\nout\nhtm\n25\nT\n",
       nullptr,
       [](MemoryFileSystem& f) {
         f.addFile("red.gif", f.content("survey.txt"));
       },
       {""},
       "quorvel: red.gif: left as it is: it is not the built-in icon\n"},
      {"page 1 at an icon's name",
       "survey.txt\nred\ngif\n25\nT\n",
       nullptr,
       [](MemoryFileSystem&) {},
       {""},
       "quorvel: red.gif: left as it is: it is not the built-in icon\n"},
      {"the map at an icon's name",
       "survey.txt\nout\nhtm\n25\nT\n",
       "red.gif",
       [](MemoryFileSystem&) {},
       {""},
       "quorvel: red.gif: left as it is: it is not the built-in icon\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    files.addFile("quorvel.ini", c.settings);
    c.before(files);
    const std::string summary = files.content("survey.txt");
    RunOptions options = mapOptions(c.kml, nullptr);
    options.writeIcons = true;
    RunResult result = convert(files, options);
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    for (const std::string& folder : c.folders) {
      for (const EmbeddedFile& icon : icons) {
        const std::string path = folder + std::string(icon.name);
        if (std::string(c.errors).find(path + ":") != std::string::npos) {
          EXPECT_NE(icon.bytes, files.content(path)) << c.name << ": " << path;
        } else {
          EXPECT_EQ(icon.bytes, files.content(path)) << c.name << ": " << path;
        }
      }
    }
    EXPECT_EQ(summary, files.content("survey.txt")) << c.name;
    // No icon is written anywhere but beside the pages.
    for (const std::string& name : files.names()) {
      if (!name.ends_with(".gif") || files.content(name) == "mine" ||
          name == "red.gif") {
        continue;
      }
      EXPECT_EQ(c.folders.front(), folderOf(name)) << c.name << ": " << name;
    }
    if (c.kml != nullptr) {
      EXPECT_NE(std::string::npos,
                files.content(c.kml).find("<href>" + std::string(c.href) + "<"))
          << c.name;
    }
  }
}

// With files named, the maker table is the first of: macs.dat in the
// working folder, macs.dat beside the first file, the package's table, the
// system's IEEE registry (read as it is, its capitals matching any case, a
// prefix's last entry winning); the console names it.  With none, the one
// warning.  A run from quorvel.ini alone still needs macs.dat.
TEST(ConversionRunTest, MakerTableOfARunOnFiles) {
  const std::string registry(systemOuiRegistry());
  const std::string oui =
      "OUI/MA-L\t\tOrganization\n\n"
      "00-06-25   (hex)\t\tEarlier Radios\n"
      "000625     (base 16)\t\tEarlier Radios\n\n"
      "00-06-25   (hex)\t\tRegistry Radios\n"
      "000625     (base 16)\t\tRegistry Radios\n";
  const std::string package = installedDataPath("/opt/q/bin/", "macs.dat");
  const auto table = [](const char* name) {
    return std::string("000625\n") + name + "\n";
  };
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<RunOptions::Input> inputs;  // none: quorvel.ini's summary
    const char* mac;                        // of the survey's one row
    ExitStatus status;
    std::string said;   // on the console; empty: no "Makers from" line
    std::string maker;  // on the page; empty: none
    std::string errors;
  } kCases[] = {
      {"the working folder's first",
       {{"macs.dat", table("Here")},
        {"d/macs.dat", table("Beside")},
        {package, table("Package")},
        {registry, oui}},
       {{"d/drive.txt", ""}},
       "00:06:25:a1:b2:c3",
       ExitStatus::kComplete,
       "Makers from macs.dat\n",
       "Here",
       ""},
      {"beside the first file",
       {{"d/macs.dat", table("Beside")},
        {"e/macs.dat", table("Second file")},
        {package, table("Package")}},
       {{"d/drive.txt", ""}, {"e/drive.txt", ""}},
       "00:06:25:a1:b2:c3",
       ExitStatus::kComplete,
       "Makers from d/macs.dat\n",
       "Beside",
       "quorvel: 1 network is in more than one file; --merge gives one row "
       "per network\n"},
      {"the package's table",
       {{package, table("Package")}, {registry, oui}},
       {{"d/drive.txt", ""}},
       "00:06:25:a1:b2:c3",
       ExitStatus::kComplete,
       "Makers from " + package + "\n",
       "Package",
       ""},
      {"no table anywhere",
       {},
       {{"d/drive.txt", ""}},
       "00:06:25:a1:b2:c3",
       ExitStatus::kComplete,
       "",
       "",
       "quorvel: macs.dat: No such file or directory: the Manufacturer cells "
       "are left empty (make one with: quorvel-macs "
       "/usr/share/ieee-data/oui.txt)\n"},
      {"quorvel.ini's summary needs macs.dat",
       {{"d/macs.dat", table("Beside")},
        {package, table("Package")},
        {registry, oui}},
       {},
       "00:06:25:a1:b2:c3",
       ExitStatus::kFailed,
       "",
       "",
       "quorvel: macs.dat: No such file or directory (make one with: "
       "quorvel-macs /usr/share/ieee-data/oui.txt)\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.setProgramFolder("/opt/q/bin/");
    testing::SummaryLine line;
    line.mac = c.mac;
    const std::string survey = testing::summaryHeaderLines() +
                               testing::summaryDateLine("2004-06-05") + "\n" +
                               testing::summaryDataLine(line) + "\n";
    files.addFile("d/drive.txt", survey);
    files.addFile("e/drive.txt", survey);
    if (c.inputs.empty()) {
      files.addFile("quorvel.ini", "d/drive.txt\ndrive\nhtml\n25\nT\n");
    }
    for (const auto& [path, content] : c.files) {
      if (!path.empty()) files.addFile(path, content);
    }
    RunOptions options;
    options.inputs = c.inputs;
    options.waitForKey = false;
    options.noIcons = true;
    const RunResult result = convert(files, options);
    EXPECT_EQ(c.status, result.status) << c.name << "\n" << result.transcript;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    const std::size_t said = result.transcript.find("Makers from");
    if (c.said.empty()) {
      EXPECT_EQ(std::string::npos, said) << c.name << "\n" << result.transcript;
    } else {
      EXPECT_NE(std::string::npos, result.transcript.find(c.said))
          << c.name << "\n"
          << result.transcript;
    }
    const std::string page = files.content("drive.html");
    if (c.status == ExitStatus::kComplete) {
      for (const char* maker : {"Here", "Beside", "Package", "Second file",
                                "Registry Radios", "Earlier Radios"}) {
        EXPECT_EQ(maker == c.maker, page.find(maker) != std::string::npos)
            << c.name << ": " << maker;
      }
    }
  }
  if (registry.empty()) return;  // a system without one
  // The registry itself, its keys in capitals: a row in either case finds
  // the last entry of its prefix.
  for (const char* mac : {"00:06:25:a1:b2:c3", "00:06:25:A1:B2:C3"}) {
    MemoryFileSystem files;
    testing::SummaryLine line;
    line.mac = mac;
    files.addFile("drive.txt", testing::summaryHeaderLines() +
                                   testing::summaryDataLine(line) + "\n");
    files.addFile(registry, oui);
    RunOptions options;
    options.inputs = {{"drive.txt", ""}};
    options.noIcons = true;
    const RunResult result = convert(files, options);
    EXPECT_EQ(ExitStatus::kComplete, result.status) << mac;
    EXPECT_NE(std::string::npos,
              result.transcript.find("Makers from " + registry +
                                     " (the IEEE registry)\n"))
        << result.transcript;
    EXPECT_NE(std::string::npos,
              files.content("drive.html").find("Registry Radios"))
        << mac;
    EXPECT_EQ(std::string::npos,
              files.content("drive.html").find("Earlier Radios"))
        << mac;
  }
}

// An icon that cannot be written ends the run with Error 8, the pages
// whole; a full disk leaves no icon half written at its name.
TEST(ConversionRunTest, IconThatCannotBeWrittenIsError8) {
  const struct {
    const char* name;
    void (*fault)(MemoryFileSystem&);
    const char* errors;
  } kCases[] = {
      {"its name cannot be made",
       [](MemoryFileSystem& f) { f.failCreate("wred.gif"); },
       "quorvel: wred.gif: Permission denied\n"},
      {"a full disk",
       [](MemoryFileSystem& f) { f.failTemporaryWritesAfter("wred.gif", 10); },
       "quorvel: wred.gif: No space left on device\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 3);
    c.fault(files);
    RunOptions options;
    options.writeIcons = true;
    RunResult result = convert(files, options);
    EXPECT_EQ(ExitStatus::kFailed, result.status) << c.name;
    EXPECT_TRUE(
        result.transcript.ends_with("Error 8: Unable to write report file!\n"))
        << result.transcript;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    EXPECT_EQ("</html>", files.content("out.htm").substr(
                             files.content("out.htm").size() - 7))
        << c.name;
    EXPECT_FALSE(files.exists("wred.gif")) << c.name;
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
  }
}

// The options of `--csv[=FILE] --geojson[=FILE]`; null: no such option.
RunOptions exportOptions(const char* csv, const char* geojson) {
  RunOptions options;
  if (csv != nullptr) options.outputs["csv"] = csv;
  if (geojson != nullptr) options.outputs["geojson"] = geojson;
  return options;
}

// The CSV and the GeoJSON come from the page pass, at their default names
// beside page 1 or where named, and change nothing else the run writes.
TEST(ConversionRunTest, CsvAndGeoJsonBesideThePages) {
  static const struct {
    const char* name;
    const char* settings;  // quorvel.ini
    const char* csv;       // as for exportOptions
    const char* geojson;
    const char* csvFile;  // the files written; null: none
    const char* geojsonFile;
  } kCases[] = {
      {"both beside page 1", "survey.txt\nout\nhtm\n25\nT\n", "", "",
       "out-networks.csv", "out.geojson"},
      {"base in a folder", "survey.txt\npages/out\nhtm\n25\nT\n", "", "",
       "pages/out-networks.csv", "pages/out.geojson"},
      {"a survey named as a CSV", "drive.csv\ndrive\nhtm\n25\nT\n", "", nullptr,
       "drive-networks.csv", nullptr},
      {"named files", "survey.txt\nout\nhtm\n25\nT\n", "t/all.csv", "m.json",
       "t/all.csv", "m.json"},
      {"geojson only", "survey.txt\nout\nhtm\n25\nT\n", nullptr, "", nullptr,
       "out.geojson"},
  };
  for (const auto& c : kCases) {
    const auto prepare = [&](MemoryFileSystem& files) {
      addSurvey(files, 30);
      files.addFile("quorvel.ini", c.settings);
      files.addFile("drive.csv", files.content("survey.txt"));
    };
    MemoryFileSystem plain;
    prepare(plain);
    const RunResult without = convert(plain);
    ASSERT_EQ(ExitStatus::kComplete, without.status) << c.name;

    MemoryFileSystem files;
    prepare(files);
    RunResult result = convert(files, exportOptions(c.csv, c.geojson));
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    EXPECT_EQ(without.transcript, withoutWroteLines(result.transcript))
        << c.name;
    if (c.csvFile != nullptr) {
      EXPECT_NE(std::string::npos,
                result.transcript.find(std::string("Wrote the CSV table: ") +
                                       c.csvFile + "\n"))
          << c.name;
    }
    std::vector<std::string> expected = plain.names();
    for (const char* file : {c.csvFile, c.geojsonFile}) {
      if (file != nullptr) expected.push_back(file);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files.names()) << c.name;
    for (const std::string& name : plain.names()) {
      EXPECT_EQ(plain.content(name), files.content(name)) << c.name << name;
    }
    if (c.csvFile != nullptr) {
      const std::string csv = files.content(c.csvFile);
      EXPECT_EQ(31u, occurrences(csv, "\r\n")) << c.name;
      EXPECT_EQ(0u, csv.rfind(std::string(kNetworkCsvHeader) + "\r\n", 0))
          << c.name;
      EXPECT_NE(std::string::npos, csv.find(",\"Netgear, Inc.\",")) << c.name;
      EXPECT_NE(std::string::npos, csv.find(",2004-06-06T")) << c.name;
    }
    if (c.geojsonFile != nullptr) {
      const std::string json = files.content(c.geojsonFile);
      EXPECT_EQ(30u, occurrences(json, "{\"type\":\"Feature\",")) << c.name;
      EXPECT_TRUE(json.ends_with("\n]}\n")) << c.name;
    }
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

TEST(ConversionRunTest, GeoJsonAloneCountsPointsLeftOff) {
  MemoryFileSystem files;
  addSurvey(files, 0);
  files.addFile("survey.txt", surveyWithoutFixes(20, 7));
  RunResult result = convert(files, exportOptions(nullptr, ""));
  result.transcript = withoutWroteLines(result.transcript);
  EXPECT_NE(std::string::npos,
            result.transcript.find("\n7 access points without a position "
                                   "left off the maps\nLog Parcing Complete!"))
      << result.transcript;
  EXPECT_EQ(20u, occurrences(files.content("out.geojson"), "\"Feature\""));
}

// The survey of addSurvey with the pages at the base name `base`.
void addSurveyAt(MemoryFileSystem& files, int accessPoints,
                 const std::string& base) {
  addSurvey(files, accessPoints);
  files.addFile("quorvel.ini", "survey.txt\n" + base + "\nhtm\n25\nTitle\n");
}

// The run options of `--overview[=FILE]`, and of `--kml[=FILE]` unless
// `kml` is null.
RunOptions withOverview(const char* path, const char* kml = nullptr) {
  RunOptions options;
  options.outputs["overview"] = path;
  if (kml != nullptr) options.outputs["kml"] = kml;
  return options;
}

// The overview comes from the page pass beside the pages, links to them
// from its own folder, and leaves the pages as they are without it.
TEST(ConversionRunTest, OverviewBesideThePages) {
  static const struct {
    const char* name;
    const char* base;
    const char* option;
    const char* overview;  // the file written
    const char* page2;     // the link to page 2, as it stands in the page
  } kCases[] = {
      {"beside page 1", "out", "", "out-overview.html", "\"out_2.htm\""},
      {"base in a folder", "pages/out", "", "pages/out-overview.html",
       "\"out_2.htm\""},
      {"named, in another folder", "pages/out", "report/all.html",
       "report/all.html", "\"../pages/out_2.htm\""},
      {"base with a space", "my survey", "", "my survey-overview.html",
       "\"my%20survey_2.htm\""},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem plain;
    addSurveyAt(plain, 30, c.base);
    ASSERT_EQ(ExitStatus::kComplete, convert(plain, {}).status) << c.name;

    MemoryFileSystem files;
    addSurveyAt(files, 30, c.base);
    RunResult result = convert(files, withOverview(c.option));
    EXPECT_EQ(ExitStatus::kComplete, result.status) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    std::vector<std::string> expected = plain.names();
    expected.push_back(c.overview);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files.names()) << c.name;
    for (const std::string& page : plain.names()) {
      EXPECT_EQ(plain.content(page), files.content(page)) << c.name << page;
    }
    const std::string text = files.content(c.overview);
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n")) << c.name;
    EXPECT_TRUE(text.ends_with("</html>\n")) << c.name;
    EXPECT_NE(std::string::npos, text.find("<b data-total=\"networks\">30</b>"))
        << c.name;
    EXPECT_NE(std::string::npos, text.find(c.page2)) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

// A row on a page that could not be created shows its page number without
// a link; the rows of the other pages keep theirs.
TEST(ConversionRunTest, NoLinkToAPageNotCreated) {
  MemoryFileSystem files;
  addSurvey(files, 60);
  files.failCreate("out_2.htm");
  RunResult result = convert(files, withOverview(""));
  EXPECT_EQ(ExitStatus::kPagesMissing, result.status);
  const std::string text = files.content("out-overview.html");
  EXPECT_NE(std::string::npos, text.find("<a href=\"out_3.htm\">3</a>"));
  EXPECT_EQ(std::string::npos, text.find("<a href=\"out_2.htm\">"));
  EXPECT_NE(std::string::npos,
            text.find("<td class=\"n\">2</td><td>Open</td></tr>"));
  // The script's rows: negative for a page without a file, so the least
  // page (the ninth field) is -2.
  const std::size_t lows = text.find("\"lows\":[");
  ASSERT_NE(std::string::npos, lows);
  std::string field = text.substr(lows + 8, text.find(']', lows) - lows - 8);
  for (int f = 0; f < 8; ++f) field.erase(0, field.find(',') + 1);
  EXPECT_EQ("-2", field.substr(0, field.find(',')));
}

// With --merge a network keeps the most specific security its files tell:
// a WiGLE file's kind over a summary's privacy bit, even from a weaker
// sighting; but a summary's open network stays open where it was heard
// loudest, as its padlock does.
TEST(ConversionRunTest, MergedSecurity) {
  MemoryFileSystem files;
  // 00:06:25:00:00:00 encrypted at SNR 3, 00:09:5b:07:0d:01 open at SNR 5.
  files.addFile("s.txt", surveyText(2));
  files.addFile(
      "w.csv",
      "WigleWifi-1.4\nMAC,SSID,AuthMode,FirstSeen,RSSI\n"
      "00:06:25:00:00:00,linksys,[WPA2-PSK-CCMP][ESS],2004-06-05 14:00:00,-94\n"
      "00:09:5b:07:0d:01,x,[WPA2-PSK-CCMP][ESS],2004-06-05 14:00:01,-94\n");
  RunOptions options;
  options.waitForKey = false;
  options.inputs = {{"s.txt", ""}, {"w.csv", ""}};
  options.merge = true;
  options.outputs["csv"] = "out.csv";
  RunResult result = convert(files, options);
  ASSERT_EQ(ExitStatus::kComplete, result.status) << result.errors;
  const std::string csv = files.content("out.csv");
  EXPECT_NE(std::string::npos, csv.find("00:06:25:00:00:00,linksys,"));
  EXPECT_NE(std::string::npos, csv.find(",0011,6,WPA2,")) << csv;
  EXPECT_NE(std::string::npos, csv.find(",0001,6,Open,")) << csv;
}

}  // namespace
}  // namespace quorvel::testing

namespace quorvel::testing {
namespace {

// A WiGLE file of a drive north from 40.0,-75.0: a row a fix, 111 m and
// 10 s apart, zigzagging 40 m so every fix is kept.
std::string wigleDrive(int rows, int macBase) {
  std::string text =
      "WigleWifi-1.4,appRelease=2.26\n"
      "MAC,SSID,AuthMode,FirstSeen,Channel,RSSI,CurrentLatitude,"
      "CurrentLongitude,AltitudeMeters,AccuracyMeters,Type\n";
  for (int i = 0; i < rows; ++i) {
    char row[160];
    std::snprintf(row, sizeof row,
                  "00:00:00:00:%02x:%02x,n%d,[ESS],2025-03-21 23:%02d:%02d,6,"
                  "-50,%.4f,%.4f,0,5,WIFI\n",
                  macBase, i, i, i / 6, i % 6 * 10, 40.0 + i * 0.001,
                  -75.0 + (i % 2) * 0.0005);
    text += row;
  }
  return text;
}

// The drive's track on every map of a whole run: one track per input
// file (with --merge too), cut around a private place, left out with
// --no-track.
TEST(ConversionRunTest, TrackOfAWholeRun) {
  static const struct {
    const char* name;
    bool merge;
    bool track;
    const char* excludeNear;  // null: none
    std::size_t lines;        // LineStrings in the KML, trksegs in the GPX
  } kCases[] = {
      {"two files", false, true, nullptr, 2},
      {"merged", true, true, nullptr, 2},
      {"without the track", false, false, nullptr, 0},
      // 40.010,-75.0 is the eleventh fix of a.csv: the piece is cut there.
      {"around a private place", false, true, "40.010,-75.0,60", 3},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 1);
    files.addFile("a.csv", wigleDrive(20, 1));
    files.addFile("b.csv", wigleDrive(5, 2));
    RunOptions options = mapOptions("", "");
    options.outputs["geojson"] = "";
    options.outputs["overview"] = "";
    options.waitForKey = false;
    options.inputs = {{"a.csv", ""}, {"b.csv", ""}};
    options.merge = c.merge;
    options.track = c.track;
    if (c.excludeNear != nullptr) {
      ASSERT_TRUE(options.exclusions.addNear(c.excludeNear).isOk()) << c.name;
    }
    const RunResult result = convert(files, options);
    ASSERT_EQ(ExitStatus::kComplete, result.status) << c.name << result.errors;
    const std::string kml = files.content("out.kml");
    const std::string gpx = files.content("out.gpx");
    EXPECT_EQ(c.lines, occurrences(kml, "<LineString>")) << c.name;
    EXPECT_EQ(c.lines, occurrences(gpx, "<trkseg>")) << c.name;
    EXPECT_EQ(c.track ? 2u : 0u, occurrences(gpx, "<trk>")) << c.name;
    EXPECT_EQ(c.track ? 1u : 0u, occurrences(kml, "<name>a.csv</name>\n"))
        << c.name;
    EXPECT_EQ(c.track, files.exists("out-track.geojson")) << c.name;
    EXPECT_EQ(c.track ? 1u : 0u,
              occurrences(result.transcript,
                          "Wrote the GeoJSON track: out-track.geojson\n"))
        << c.name;
    if (c.track) {
      const std::string track = files.content("out-track.geojson");
      EXPECT_EQ(c.lines, occurrences(track, "\"LineString\"")) << c.name;
      EXPECT_NE(std::string::npos, track.find("\"Name\":\"b.csv\"")) << c.name;
    }
    if (c.excludeNear != nullptr) {
      // Neither the fix in the place nor its neighbours within it.
      for (const std::string& map : {kml, gpx}) {
        EXPECT_EQ(std::string::npos, map.find("40.01\"")) << c.name;
        EXPECT_EQ(std::string::npos, map.find(",40.01 ")) << c.name;
      }
    }
    // The networks' points, but the one in the place.
    EXPECT_EQ(c.excludeNear != nullptr ? 24u : 25u, occurrences(gpx, "<wpt "))
        << c.name;
  }
}

// The track's file is judged as every output: one that is an input of
// the run is refused before any output is made.
TEST(ConversionRunTest, TrackFileThatIsAnInputIsRefused) {
  MemoryFileSystem files;
  addSurvey(files, 1);
  files.addFile("out-track.geojson", wigleDrive(5, 1));
  RunOptions options;
  options.outputs["geojson"] = "";
  options.waitForKey = false;
  options.outputBase = "out";
  options.inputs = {{"out-track.geojson", ""}};
  const std::string before = files.content("out-track.geojson");
  const RunResult result = convert(files, options);
  EXPECT_EQ(ExitStatus::kFailed, result.status);
  EXPECT_EQ("quorvel: out-track.geojson: refused: it is an input file\n",
            result.errors);
  EXPECT_EQ(before, files.content("out-track.geojson"));
  EXPECT_FALSE(files.exists("out.geojson"));
}

// Where an overview is asked, it holds each network's sightings: a
// record's own without --merge, those of every file with it.
TEST(ConversionRunTest, OverviewHoldsTheSightings) {
  // 20:00:01 to 20:00:06 in a.vs1, 20:10:01 and 20:10:02 in b.vs1.
  std::string gpsA, gpsB;
  for (int i = 1; i <= 6; ++i) {
    gpsA += vs1Gps(i, "N 4707.4074", "W 12207.4074", "2025-03-21",
                   "20:00:0" + std::to_string(i) + ".000");
  }
  for (int i = 1; i <= 2; ++i) {
    gpsB += vs1Gps(i, "N 4707.5074", "W 12207.5074", "2025-03-21",
                   "20:10:0" + std::to_string(i) + ".000");
  }
  const std::string a =
      vs1Header() + gpsA + vs1AccessPointHeader() +
      vs1AccessPoint("a", "00:11:22:33:44:01", "1,60,-60\\2,70,-55\\3,50,-65") +
      vs1AccessPoint("b", "00:11:22:33:44:02", "4,40,-70") +
      vs1AccessPoint("c", "00:11:22:33:44:03", "5,40,-70\\6,45,-68");
  const std::string b =
      vs1Header() + gpsB + vs1AccessPointHeader() +
      vs1AccessPoint("a", "00:11:22:33:44:01", "1,30,-80\\2,35,-78") +
      vs1AccessPoint("b", "00:11:22:33:44:02", "2,40,-70");
  constexpr std::int64_t kEight = 1742587200;  // 2025-03-21 20:00:00 UTC
  static const struct {
    const char* name;
    std::vector<std::string> inputs;
    bool merge;
    const char* index;
  } kCases[] = {
      {"one file", {"a.vs1"}, false, "0:3@1 2:2@5"},
      {"two files, a row a record",
       {"a.vs1", "b.vs1"},
       false,
       "0:3@1 2:2@5 3:2@601"},
      {"two files merged", {"a.vs1", "b.vs1"}, true, "0:5@1 1:2@4 2:2@5"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    files.addFile("a.vs1", a);
    files.addFile("b.vs1", b);
    RunOptions options = withOverview("o.html");
    options.waitForKey = false;
    for (const std::string& input : c.inputs) {
      options.inputs.push_back({input, ""});
    }
    options.merge = c.merge;
    const RunResult result = convert(files, options);
    ASSERT_EQ(ExitStatus::kComplete, result.status) << c.name << result.errors;
    EXPECT_EQ(c.index, overviewSightingsIndex(files.content("o.html"), kEight))
        << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
