// Whole conversions on the in-memory file system: the console transcript,
// the lines on standard error, the exit status and the files afterwards,
// with faults injected where the disk cannot be made to fail on demand.
#include "run/conversion_run.h"

#include <gtest/gtest.h>

#include "input/input_stream.h"
#include "memory_file_system.h"
#include "recording_console.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

const std::string kGreeting =
    "Welcome to the NetStumbler Summary to HTML converter app by OSKAVIR\n";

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
    const std::string summary = files.content("survey.txt");
    RunResult result = convert(files);
    EXPECT_EQ(c.status, result.status) << c.name;
    const std::string& t = result.transcript;
    ASSERT_GE(t.size(), std::string(c.message).size()) << c.name;
    EXPECT_EQ(c.message, t.substr(t.size() - std::string(c.message).size()))
        << c.name << ":\n"
        << t.substr(t.size() > 300 ? t.size() - 300 : 0);
    EXPECT_EQ(c.errors, result.errors) << c.name;
    EXPECT_TRUE(summary == files.content("survey.txt")) << c.name;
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

}  // namespace
}  // namespace quorvel::testing
