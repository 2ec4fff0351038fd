// Whole conversions on the in-memory file system: the console transcript,
// the lines on standard error, the exit status and the files afterwards,
// with faults injected where the disk cannot be made to fail on demand.
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include "console_text.h"
#include "memory_file_system.h"
#include "recording_console.h"
#include "survey_fixture.h"

namespace quorvel::testing {
namespace {

struct RunResult {
  ExitStatus status;
  std::string transcript;
  std::string errors;
};

RunResult convert(MemoryFileSystem& files) {
  RecordingConsole console;
  ExitStatus status = runConversion(files, console);
  return {status, console.transcript(), console.errors()};
}

void addSurvey(MemoryFileSystem& files, int accessPoints,
               const std::string& rowsPerPage = "25") {
  files.addFile("survey.txt", withCrlf(surveyText(accessPoints)));
  files.addFile("macs.dat", manufacturerTable());
  files.addFile("quorvel.ini",
                "survey.txt\nout\nhtm\n" + rowsPerPage + "\nTitle\n");
}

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
       "quorvel: quorvel.ini: No such file or directory\n"},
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
    RunResult result = convert(files);
    EXPECT_EQ(c.status, result.status) << c.name;
    const std::string& t = result.transcript;
    ASSERT_GE(t.size(), std::string(c.message).size()) << c.name;
    EXPECT_EQ(c.message, t.substr(t.size() - std::string(c.message).size()))
        << c.name << ":\n"
        << t.substr(t.size() > 300 ? t.size() - 300 : 0);
    EXPECT_EQ(c.errors, result.errors) << c.name;
    if (files.content("survey.txt") != "<missing>") {
      EXPECT_EQ(withCrlf(surveyText(30)), files.content("survey.txt"))
          << c.name;
    }
  }
}

// The table removed between two rows is noticed at the next row; the page
// keeps the rows before it and the third row up to its maker cell.
TEST(ConversionRunTest, TableRemovedBetweenRows) {
  MemoryFileSystem files;
  addSurvey(files, 5);
  int lookups = 0;
  files.onAccess = [&](const std::string& operation, const std::string& path) {
    if (operation == "identity" && path == "macs.dat" && ++lookups == 4) {
      files.removeName("macs.dat");
    }
  };
  RunResult result = convert(files);
  EXPECT_EQ(ExitStatus::kFailed, result.status);
  EXPECT_NE(std::string::npos,
            result.transcript.find(
                "2 Access Points ProcessedError 3: Unable to open macs.dat!"));
  const std::string page = files.content("out.htm");
  const std::string cellOpen = "    <td><div align=\"center\">";
  EXPECT_EQ(cellOpen, page.substr(page.size() - cellOpen.size()));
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
                "60 Access Points Processed" + clear + kFarewell,
            console.transcript());
}

// The farewell asks for a key either way; the run takes one only on a
// terminal and without --no-wait.
TEST(ConversionRunTest, FinalWait) {
  static const struct {
    const char* name;
    ConsoleKind kind;
    bool waitForKey;
    const char* left;  // the keyboard's input afterwards
  } kCases[] = {
      {"terminal", ConsoleKind::kTerminal, true, "k"},
      {"terminal, no wait", ConsoleKind::kTerminal, false, "ok"},
      {"log", ConsoleKind::kFile, true, "ok"},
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
    EXPECT_EQ(kFarewell,
              t.substr(t.size() - std::min(t.size(), kFarewell.size())))
        << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
