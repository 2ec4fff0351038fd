// End-to-end runs of the built program, each in a fresh working directory
// with files the test writes: the console transcript, the exit status and
// the files on disk afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

#include "console_text.h"
#include "page_check.h"
#include "program_runner.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

// Builds a quorvel.ini: a comment line, then the input, base, extension, rows per page and title,
// each ending in a newline. For example, settingsText("survey.txt", "out") gives "// quorvel
// settings\nsurvey.txt\nout\nhtm\n25\nWardrive Results\n".
std::string settingsText(const std::string& input, const std::string& base,
                         const std::string& rowsPerPage = "25",
                         const std::string& extension = "htm",
                         const std::string& title = "Wardrive Results") {
  return "// quorvel settings\n" + input + "\n" + base + "\n" + extension +
         "\n" + rowsPerPage + "\n" + title + "\n";
}

// The last line has no newline, so callers can append " Next File\n" or "\n" after it. For
// example, progress(1, 2) gives "1 Access Points Processed\n2 Access Points Processed".
std::string progress(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    text += std::to_string(i) + " Access Points Processed";
    if (i < to) text += "\n";
  }
  return text;
}

// Runs with no arguments and no output callback, with an empty standard input unless one is given.
ProgramResult runIn(const ScopedTempDir& dir, std::string_view input = "") {
  return runProgram(QUORVEL_BINARY, dir.path(), input);
}

TEST(RunTest, EndsOnErrors) {
  // Each case starts from a fresh folder. The run must exit 1 with exactly the given standard
  // output and standard error.
  static const struct {
    const char* name;
    std::function<void(const ScopedTempDir&)> setUp;
    std::string transcript;
    const char* errors;  // standard error: the file and the reason
    // Most cases run with no arguments, so quorvel.ini alone decides the run.
    std::vector<std::string> args = {};  // of the run
  } kCases[] = {
      {"no settings file", [](const ScopedTempDir&) {},
       kGreeting + "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: No such file or directory\n"
       "quorvel: give a survey file (quorvel survey.txt) or write quorvel.ini "
       "(see man quorvel)\n"},
      {"settings file is a directory",
       [](const ScopedTempDir& d) {
         // The name exists but is a directory, so it cannot be opened as a settings file.
         std::filesystem::create_directory(d.file("quorvel.ini"));
       },
       kGreeting + "Error 0: Unable to open quorvel.ini!\n",
       "quorvel: quorvel.ini: Is a directory\n"},
      {"missing summary",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"), settingsText("nothing.txt", "out"));
       },
       kGreeting + "Error 1: Unable to open input file!\n",
       "quorvel: nothing.txt: No such file or directory\n"},
      {"summary is a directory",
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("survey.txt"));
         writeFile(d.file("quorvel.ini"), settingsText("survey.txt", "out"));
       },
       kGreeting + "Error 1: Unable to open input file!\n",
       "quorvel: survey.txt: Is a directory\n"},
      {"first page in a missing folder",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         writeFile(d.file("quorvel.ini"),
                   settingsText("survey.txt", "no/such/folder/out"));
       },
       kGreeting + "Error 2: Unable to open output file!\n",
       "quorvel: no/such/folder/out.htm: No such file or directory\n"},
      {"first page is a directory",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         std::filesystem::create_directory(d.file("out.htm"));
         writeFile(d.file("quorvel.ini"), settingsText("survey.txt", "out"));
       },
       kGreeting + "Error 2: Unable to open output file!\n",
       "quorvel: out.htm: Is a directory\n"},
      {"native survey log of an unknown version",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.ns1"),
                   std::string("NetS\x0d\0\0\0\0\0\0\0", 12));
         writeFile(d.file("quorvel.ini"), settingsText("survey.ns1", "out"));
       },
       kGreeting + "Error 1: Unable to open input file!\n",
       "quorvel: survey.ns1: NetStumbler log version 13 is not supported\n"},
      // Records per page that are no number from 1, refused before the
      // survey is opened: with a survey there, and with none.
      {"records per page 0",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         writeFile(d.file("quorvel.ini"),
                   settingsText("survey.txt", "out", "0"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n",
       "quorvel: quorvel.ini: records per page is \"0\", not a whole "
       "number of 1 or more\n"},
      {"records per page without digits",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"),
                   settingsText("nothing.txt", "out", "abc"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n",
       "quorvel: quorvel.ini: records per page is \"abc\", not a whole "
       "number of 1 or more\n"},
      {"records per page negative",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"),
                   settingsText("nothing.txt", "out", "-5"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n",
       "quorvel: quorvel.ini: records per page is \"-5\", not a whole "
       "number of 1 or more\n"},
      {"records per page 0 by the option, with no quorvel.ini",
       [](const ScopedTempDir& d) {
         // With no quorvel.ini, the survey comes from the command line and --rows alone sets the
         // count.
         writeFile(d.file("survey.txt"), surveyText(3));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n",
       "quorvel: --rows: records per page is \"0\", not a whole number of 1 "
       "or more\n",
       {"--rows=0", "survey.txt"}},
      {"records per page by the option over quorvel.ini's",
       [](const ScopedTempDir& d) {
         // quorvel.ini holds a valid 25. The option's "x" takes its place and is what gets
         // refused.
         writeFile(d.file("survey.txt"), surveyText(3));
         writeFile(d.file("quorvel.ini"), settingsText("survey.txt", "out"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n",
       "quorvel: --rows: records per page is \"x\", not a whole number of 1 "
       "or more\n",
       {"--rows=x"}},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, c.args);
    EXPECT_EQ(c.transcript, result.output) << c.name;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    EXPECT_EQ(1, result.status) << c.name;
    // An out.htm that is a directory does not count as a written page, since one case creates just
    // that.
    EXPECT_FALSE(fileExists(dir.file("out.htm")) &&
                 !std::filesystem::is_directory(dir.file("out.htm")))
        << c.name << ": no page is written";
  }
}

TEST(RunTest, ThreeAccessPoints) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(3)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), settingsText("survey.txt", "out"));
  // Standard input holds one newline. The transcript must be the greeting, three progress lines
  // and the farewell.
  ProgramResult result = runIn(dir, "\n");
  EXPECT_EQ(kGreeting + progress(1, 3) + "\n" + kFarewell, result.output);
  EXPECT_EQ(0, result.status);
}

TEST(RunTest, UnwritablePageFolder) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), surveyText(3));
  writeFile(dir.file("quorvel.ini"), settingsText("survey.txt", "pages/out"));
  std::filesystem::create_directory(dir.file("pages"));
  ::chmod(dir.file("pages").c_str(), 0500);
  ProgramResult result =
      runProgram(QUORVEL_BINARY, dir.path(), "", {}, {}, 0, true);
  if (result.status == kNoRightsDrop) GTEST_SKIP() << "root writes anywhere";
  EXPECT_EQ(kGreeting + "Error 2: Unable to open output file!\n",
            result.output);
  EXPECT_EQ("quorvel: pages/out.htm: Permission denied\n", result.errors);
  EXPECT_EQ(1, result.status);
}

// The names of the page files in `dir`, sorted.
std::vector<std::string> pageFiles(const std::string& dir) {
  std::vector<std::string> names = fileNames(dir);
  // Filtering keeps the sorted order that fileNames gives.
  std::erase_if(
      names, [](const std::string& name) { return !name.ends_with(".htm"); });
  return names;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  // Each search restarts one byte past the last match, so overlapping matches count:
  // countOf("aaa", "aa") is 2.
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

void writeSurvey(const ScopedTempDir& dir, int accessPoints) {
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(accessPoints)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), settingsText("survey.txt", "out"));
}

// Whole conversions at 25 rows per page, page for page against pages that
// were checked by hand.
TEST(RunTest, PagesByteForByte) {
  // At 25 rows per page, 25 records already give a second page and 50 a third. So an exactly full
  // page still opens the next one, and 0 records still give one page.
  static const struct {
    int accessPoints;
    std::vector<std::string> pages;
  } kCases[] = {
      {0, {"out.htm"}},
      {3, {"out.htm"}},
      {25, {"out.htm", "out_2.htm"}},
      {26, {"out.htm", "out_2.htm"}},
      {50, {"out.htm", "out_2.htm", "out_3.htm"}},
      {60, {"out.htm", "out_2.htm", "out_3.htm"}},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeSurvey(dir, c.accessPoints);
    ProgramResult result = runIn(dir);
    EXPECT_EQ(0, result.status) << c.accessPoints;
    ASSERT_EQ(c.pages, pageFiles(dir.path())) << c.accessPoints;
    const std::string expected = std::string(QUORVEL_TEST_DATA) + "/pages_" +
                                 std::to_string(c.accessPoints) + "/";
    for (const std::string& page : c.pages) {
      std::string text = readFile(dir.file(page));
      EXPECT_EQ(readFile(expected + page), text)
          << c.accessPoints << " access points, " << page;
      // Every page must end exactly with "</html>", with no trailing newline.
      EXPECT_EQ("</html>", text.substr(text.size() - 7));
    }
    // Images are not checked because no icons are copied into the folder.
    EXPECT_EQ("", pageProblems(dir.path(), false)) << c.accessPoints;
  }
}

TEST(RunTest, SixtyAccessPointsTranscript) {
  ScopedTempDir dir;
  writeSurvey(dir, 60);
  ProgramResult result = runIn(dir);
  EXPECT_EQ(readFile(std::string(QUORVEL_TEST_DATA) + "/console_60.txt"),
            result.output);
  // " Next File" follows the 25th and 50th progress lines, where a new page begins.
  EXPECT_EQ(kGreeting + progress(1, 25) + " Next File\n" + progress(26, 50) +
                " Next File\n" + progress(51, 60) + "\n" + kFarewell,
            result.output);
}

// The Manufacturer cell of every row of a page.
std::vector<std::string> makerCells(const std::string& page) {
  const std::string cellOpen = "    <td><div align=\"center\">";
  std::vector<std::string> makers;
  // Only rows opened by exactly "  <tr>\n" are taken. TableChangedBetweenRows counts 3000 of them
  // for 3000 records, so the header row is not one of them.
  for (std::size_t row = page.find("  <tr>\n"); row != std::string::npos;
       row = page.find("  <tr>\n", row + 1)) {
    std::size_t cell = row;
    // The fourth centered cell after the row start holds the maker.
    for (int i = 0; i < 4; ++i) cell = page.find(cellOpen, cell + 1);
    cell += cellOpen.size();
    makers.push_back(page.substr(cell, page.find("</div>", cell) - cell));
  }
  return makers;
}

// The last "k Access Points Processed" count in `output`, 0 for none.
int lastCount(const std::string& output) {
  // For "...\n12 Access Points Processed", end is at the space after "12" and start at the '\n',
  // so 12 is returned. When the digits open the text, find_last_not_of gives npos, and start + 1
  // wraps to 0.
  const std::size_t end = output.rfind(" Access Points Processed");
  if (end == std::string::npos) return 0;
  const std::size_t start = output.find_last_not_of("0123456789", end - 1);
  return std::stoi(output.substr(start + 1, end - start - 1));
}

// The manufacturer table changes between two rows.  The test stops
// reading the program's output, whose small pipe then fills, so the
// program waits inside the progress write of some row k, far longer than
// the table's check interval; the table is changed, and the change must
// show from row k + 1 on.  Row k is at most the pipe's worth of progress
// lines past the last count the test read.
TEST(RunTest, TableChangedBetweenRows) {
  // error3 says the change must stop the run with Error 3. makerAfter is the cell expected in rows
  // after the change. rightsBindRoot runs the program without root's file rights.
  static const struct {
    const char* name;
    std::function<void(const ScopedTempDir&)> change;
    bool error3;
    const char* makerAfter;  // the maker cell of rows after the change
    bool rightsBindRoot = false;
  } kCases[] = {
      {"removed",
       [](const ScopedTempDir& d) {
         std::filesystem::remove(d.file("macs.dat"));
       },
       true, nullptr},
      {"turned into a directory",
       [](const ScopedTempDir& d) {
         std::filesystem::remove(d.file("macs.dat"));
         std::filesystem::create_directory(d.file("macs.dat"));
       },
       true, nullptr},
      {"emptied",
       [](const ScopedTempDir& d) { writeFile(d.file("macs.dat"), ""); }, false,
       " "},
      {"replaced by rename",
       [](const ScopedTempDir& d) {
         // The new table uses the same layout as the fixture's entries: a key line, then a maker
         // line.
         writeFile(d.file("new.dat"), "000625\nRenamed Maker\n");
         std::filesystem::rename(d.file("new.dat"), d.file("macs.dat"));
       },
       false, "Renamed Maker"},
      {"rewritten in place, same size",
       [](const ScopedTempDir& d) {
         // Opened for both reading and writing, so the file is neither truncated nor replaced. It
         // is overwritten from offset 0 with text of the same length, since "First" and "Other"
         // both have five letters.
         std::fstream file(d.file("macs.dat"),
                           std::ios::in | std::ios::out | std::ios::binary);
         std::string table = readFile(d.file("macs.dat"));
         for (std::size_t at = 0;
              (at = table.find("First", at)) != std::string::npos;) {
           table.replace(at, 5, "Other");
         }
         file.write(table.data(), static_cast<std::streamsize>(table.size()));
       },
       false, "Other Maker"},
      {"made unreadable",
       [](const ScopedTempDir& d) { ::chmod(d.file("macs.dat").c_str(), 0); },
       true, nullptr, true},
  };
  // Progress lines of 26 bytes or more that the 4096-byte pipe holds,
  // and the one being written.
  constexpr int kRowsInThePipe = 4096 / 26 + 1;
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeFile(dir.file("survey.txt"), withCrlf(surveyText(3000)));
    std::string table;  // every maker of the survey is known at first
    for (const char* key : {"000625", "00095b", "000f66", "004096", "00a0f8",
                            "003065", "00022d", "00601d"}) {
      table += std::string(key) + "\nFirst Maker\n";
    }
    writeFile(dir.file("macs.dat"), table);
    // 5000 rows per page keeps all 3000 rows on out.htm.
    writeFile(dir.file("quorvel.ini"),
              settingsText("survey.txt", "out", "5000"));
    bool changed = false;
    int countRead = 0;  // the last count read before the change
    // Only the first call acts. It records the last count seen, then sleeps 400 ms without
    // reading, so the program fills the 4096-byte pipe and blocks. It then changes the table.
    // Reading resumes once the callback returns.
    ProgramResult result = runProgram(
        QUORVEL_BINARY, dir.path(), "",
        [&](const std::string& output) {
          if (changed) return;
          changed = true;
          countRead = lastCount(output);
          // Time for the program to fill the pipe and wait in a write.
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          c.change(dir);
        },
        {}, 4096, c.rightsBindRoot);
    // Root kept its rights, so an unreadable table would still be read and the case proves
    // nothing.
    if (result.status == kNoRightsDrop) {
      std::cout << "note: case \"" << c.name
                << "\" skipped: run by root, which reads the file anyway\n";
      continue;
    }
    const std::string& out = result.output;
    const std::size_t error = out.find("Error 3: Unable to open macs.dat!\n");
    const std::string page = readFile(dir.file("out.htm"));
    if (c.error3) {
      EXPECT_EQ(1, result.status) << c.name;
      ASSERT_NE(std::string::npos, error) << c.name;
      // "k Access Points Processed" stands right before the message.
      const std::string before = out.substr(0, error);
      // Without a '\n', rfind gives npos and the addition wraps to 0, the start of the output.
      const std::size_t lineStart = before.rfind('\n') + 1;
      const int k = std::stoi(before.substr(lineStart));
      EXPECT_EQ(before.substr(lineStart),
                std::to_string(k) + " Access Points Processed")
          << c.name;
      EXPECT_LT(k, 3000) << c.name << ": the change came before the end";
      EXPECT_GE(k, countRead) << c.name;
      EXPECT_LE(k, countRead + kRowsInThePipe) << c.name;
      // Each "  </tr>\n" closes either the header row or one of the k finished rows.
      EXPECT_EQ(static_cast<std::size_t>(k) + 1, countOf(page, "  </tr>\n"))
          << c.name << ": the header row and k rows";
      EXPECT_EQ(static_cast<std::size_t>(k) + 1, countOf(page, "  <tr>\n"))
          << c.name << ": row k + 1 stops in its maker cell";
    } else {
      EXPECT_EQ(0, result.status) << c.name;
      EXPECT_EQ(std::string::npos, error) << c.name;
      std::vector<std::string> makers = makerCells(page);
      // After a change the program survives, every one of the 3000 rows is still written.
      ASSERT_EQ(3000u, makers.size()) << c.name;
      auto firstAfter =
          std::find_if(makers.begin(), makers.end(),
                       [](const std::string& m) { return m != "First Maker"; });
      ASSERT_NE(makers.end(), firstAfter) << c.name << ": change not seen";
      // The index is 0-based, so 1 is added to give the row number as the progress lines count it.
      const int firstRow = static_cast<int>(firstAfter - makers.begin()) + 1;
      EXPECT_GT(firstRow, countRead) << c.name;
      // The extra 1 allows for the waiting row k itself, which still shows the old maker. The
      // change then shows from row k + 1.
      EXPECT_LE(firstRow, countRead + kRowsInThePipe + 1) << c.name;
      EXPECT_EQ(makers.end(),
                std::find(firstAfter, makers.end(), "First Maker"))
          << c.name << ": no row after the change has the old maker";
      // The emptied table leaves a single space in the cell, as makerAfter expects.
      EXPECT_NE(makers.end(), std::find(firstAfter, makers.end(), c.makerAfter))
          << c.name;
    }
  }
}

// Pages that cannot be created, or would replace one of the run's inputs.
// The inputs stay byte for byte as they were.
TEST(RunTest, PagesThatAreNotWritten) {
  const std::string survey = withCrlf(surveyText(30));
  const std::string settings = settingsText("survey.txt", "out");
  // Thirty records with page 2 refused: the error follows row 25, rows 26 to 30 are still counted,
  // and the run ends with status 2.
  const std::string lostSecondPage = kGreeting + progress(1, 25) +
                                     "ERROR CREATING NEW FILE!\n" +
                                     progress(26, 30) + "\n" + kFarewell;
  // The first page is refused before any progress line, and the run ends with status 1.
  const std::string firstPageRefused =
      kGreeting + "Error 2: Unable to open output file!\n";
  static const struct {
    const char* name;
    std::string summaryName;
    std::string settings;
    std::function<void(const ScopedTempDir&)> setUp;
    std::string transcript;
    int status;
  } kCases[] = {
      {"second page is a directory", "survey.txt", settings,
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("out_2.htm"));
       },
       lostSecondPage, 2},
      {"second page is the summary", "out_2.htm",
       settingsText("out_2.htm", "out"), [](const ScopedTempDir&) {},
       lostSecondPage, 2},
      {"second page is a hard link to the table", "survey.txt", settings,
       [](const ScopedTempDir& d) {
         // Writing out_2.htm through this second name would change macs.dat.
         std::filesystem::create_hard_link(d.file("macs.dat"),
                                           d.file("out_2.htm"));
       },
       lostSecondPage, 2},
      {"first page is the summary", "out.htm", settingsText("out.htm", "out"),
       [](const ScopedTempDir&) {}, firstPageRefused, 1},
      {"first page is the summary, spelt otherwise", "out.htm",
       settingsText("./out.htm", "out"), [](const ScopedTempDir&) {},
       firstPageRefused, 1},
      {"first page is a link to the summary", "survey.txt", settings,
       [](const ScopedTempDir& d) {
         std::filesystem::create_symlink("survey.txt", d.file("out.htm"));
       },
       firstPageRefused, 1},
      {"first page is the settings file", "survey.txt",
       settingsText("survey.txt", "quorvel", "25", "ini"),
       [](const ScopedTempDir&) {}, firstPageRefused, 1},
      {"first page is the table", "survey.txt",
       settingsText("survey.txt", "macs", "25", "dat"),
       [](const ScopedTempDir&) {}, firstPageRefused, 1},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeFile(dir.file(c.summaryName), survey);
    writeFile(dir.file("macs.dat"), manufacturerTable());
    writeFile(dir.file("quorvel.ini"), c.settings);
    c.setUp(dir);
    ProgramResult result = runIn(dir);
    EXPECT_EQ(c.transcript, result.output) << c.name;
    EXPECT_EQ(c.status, result.status) << c.name;
    // The survey, the table and the settings must match, byte for byte, what was written before
    // the run.
    EXPECT_EQ(survey, readFile(dir.file(c.summaryName))) << c.name;
    EXPECT_EQ(manufacturerTable(), readFile(dir.file("macs.dat"))) << c.name;
    EXPECT_EQ(c.settings, readFile(dir.file("quorvel.ini"))) << c.name;
    if (c.status == 2) {
      // The first page is whole and still links to the page that is lost.
      std::string first = readFile(dir.file("out.htm"));
      // The first page holds all 25 of its rows, and its Next link points at the lost page.
      EXPECT_EQ(25u, countOf(first, "  <tr>\n")) << c.name;
      EXPECT_NE(std::string::npos, first.find("<a href=\"out_2.htm\">"));
      EXPECT_FALSE(fileExists(dir.file("out_3.htm"))) << c.name;
    }
  }
}

// The title is the user's own and reaches the pages as it stands, markup
// included; survey texts are escaped.
TEST(RunTest, SettingsTextsUnchangedSurveyTextsEscaped) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), surveyText(30));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  // Spaces at both ends, markup and a bare '&' all reach the pages as they are.
  writeFile(dir.file("quorvel.ini"),
            settingsText("survey.txt", "out", "25", "htm",
                         "  <em>Drive</em> & more  "));
  ProgramResult result = runIn(dir);
  ASSERT_EQ(0, result.status);
  for (const char* page : {"out.htm", "out_2.htm"}) {
    std::string text = readFile(dir.file(page));
    EXPECT_NE(std::string::npos,
              text.find("<title>  <em>Drive</em> & more  </title>"));
    // The heading adds one space on either side of the title.
    EXPECT_NE(std::string::npos,
              text.find("align=\"middle\">   <em>Drive</em> & more   <img"));
    // The survey fixture carries markup and a bare '&' in its texts. They must arrive escaped.
    EXPECT_NE(std::string::npos, text.find("&lt;b&gt;bold&lt;/b&gt; "));
    EXPECT_NE(std::string::npos, text.find(">cafe &amp; bar <"));
    // No raw <b> may appear anywhere, so survey markup is never passed through.
    EXPECT_EQ(std::string::npos, text.find("<b>"));
  }
}

// A base name with a folder, UTF-8 and characters that mean something in a
// link: the pages stand where it says and link each other by the
// percent-encoded name beside them.  UTF-8 in the title, an SSID and a
// maker's name shows as character references, other bytes as they are.
TEST(RunTest, LinkedByNameBesideThemUtf8AsReferences) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir.file("pages"));
  std::string survey = surveyText(60);
  // Replaces the 11-character "( linksys )" field in the fixture with UTF-8, parentheses and a
  // byte that the page must show unchanged.
  survey.replace(survey.find("( linksys )"), 11, "( Caf\xC3\xA9 (5G) \xE9 )");
  writeFile(dir.file("survey.txt"), withCrlf(survey));
  // This entry is appended after the fixture's table, and the pages must show its maker name.
  writeFile(dir.file("macs.dat"),
            manufacturerTable() + "000625\nM\xC3\xBCller & S\xC3\xB6hne\n");
  writeFile(dir.file("quorvel.ini"),
            settingsText("survey.txt", "pages/Caf\xC3\xA9 #1 50%", "25", "htm",
                         "<em>Fahrt</em> \xE2\x80\x93 Caf\xC3\xA9 \xE9"));
  ProgramResult result = runIn(dir);
  ASSERT_EQ(0, result.status);
  // Character references belong to the pages only; the console output never contains "&#".
  EXPECT_EQ(std::string::npos, result.output.find("&#"));
  const std::string base = "pages/Caf\xC3\xA9 #1 50%";
  ASSERT_EQ(std::vector<std::string>({"Caf\xC3\xA9 #1 50%.htm",
                                      "Caf\xC3\xA9 #1 50%_2.htm",
                                      "Caf\xC3\xA9 #1 50%_3.htm"}),
            pageFiles(dir.file("pages")));
  const std::string first = readFile(dir.file(base + ".htm"));
  const std::string second = readFile(dir.file(base + "_2.htm"));
  // The link is the bare file name beside the page, percent-encoded: space as %20, '#' as %23, '%'
  // as %25, and each UTF-8 byte on its own.
  EXPECT_NE(std::string::npos,
            first.find("<a href=\"Caf%C3%A9%20%231%2050%25_2.htm\">Next"));
  EXPECT_NE(std::string::npos,
            second.find("<a href=\"Caf%C3%A9%20%231%2050%25.htm\">&lt; "
                        "Previous</a> - <a href=\"Caf%C3%A9%20%231%2050%25_3"
                        ".htm\">Next"));
  for (const char* page : {"", "_2", "_3"}) {
    const std::string text = readFile(dir.file(base + page + ".htm"));
    EXPECT_NE(std::string::npos,
              text.find("<title><em>Fahrt</em> &#8211; Caf&#233; \xE9</title>"))
        << page;
    EXPECT_NE(std::string::npos,
              text.find("> <em>Fahrt</em> &#8211; Caf&#233; \xE9 <img"))
        << page;
    EXPECT_NE(std::string::npos, text.find(">M&#252;ller &amp; S&#246;hne<"))
        << page;
  }
  EXPECT_NE(std::string::npos, first.find(">Caf&#233; (5G) \xE9 <"));
  // pageProblems decodes these links again and must find every page under pages.
  EXPECT_EQ("", pageProblems(dir.file("pages"), false));
}

// The bundled example, converted as a new user would, with the icons
// beside the pages.
TEST(RunTest, BundledExample) {
  ScopedTempDir dir;
  const std::string root = QUORVEL_SOURCE_DIR;
  for (const char* name : {"survey.txt", "quorvel.ini", "macs.dat"}) {
    std::filesystem::copy_file(root + "/examples/" + name, dir.file(name));
  }
  for (const auto& icon :
       std::filesystem::directory_iterator(root + "/assets")) {
    std::filesystem::copy_file(icon.path(),
                               dir.file(icon.path().filename().string()));
  }
  ProgramResult result = runIn(dir);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(
      std::vector<std::string>({"survey.htm", "survey_2.htm", "survey_3.htm"}),
      pageFiles(dir.path()));
  // Images are checked too, because every asset was copied in beside the pages.
  EXPECT_EQ("", pageProblems(dir.path(), true));
  // The example's page must contain an escaped ampersand.
  EXPECT_NE(std::string::npos, readFile(dir.file("survey.htm")).find("&amp;"));
}

// The KML's folders wait in files without a name: at any moment of the run
// the folder holds only the inputs, the pages and the maps, so a run
// stopped there (SIGTERM, SIGINT, a crash) leaves nothing else behind.
// The run is held while its standard output is looked at, half way.
TEST(RunTest, KmlFoldersHaveNoNameWhileItRuns) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(3000)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  // This settings file has no comment line, so the program must also accept settings that start
  // directly with the survey name.
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nTitle\n");
  std::vector<std::string> seen;
  ProgramResult result = runProgram(
      QUORVEL_BINARY, dir.path(), "",
      [&](const std::string& output) {
        // Acts once, on the first output that shows count 1500. The folder is listed while output
        // is left unread.
        if (!seen.empty() ||
            output.find("1500 Access Points Processed") == std::string::npos) {
          return;
        }
        for (const auto& entry :
             std::filesystem::directory_iterator(dir.path())) {
          const std::string name = entry.path().filename().string();
          // Pages are left out: only the other names are checked for leftovers.
          if (!name.ends_with(".htm")) {
            seen.push_back(name);
          }
        }
        std::sort(seen.begin(), seen.end());
      },
      {"--kml", "--no-wait"});
  EXPECT_EQ(0, result.status) << result.errors;
  EXPECT_EQ(std::vector<std::string>(
                {"macs.dat", "out.kml", "quorvel.ini", "survey.txt"}),
            seen);
}

// --icons writes the icons the program carries, the same bytes as the files
// of assets/, beside page 1 only: a KML map in a folder of its own names
// them there, and its folder is left as it was; a second run finds them in
// place and says nothing.
TEST(RunTest, IconsFromTheProgramAreTheAssets) {
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(3)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), "survey.txt\npages/out\nhtm\n25\nT\n");
  std::filesystem::create_directory(dir.file("pages"));
  std::filesystem::create_directory(dir.file("maps"));
  // A file of the user's own, named like an icon, must survive both runs.
  writeFile(dir.file("maps/red.gif"), "mine");
  // The second run meets icons already in place and must still write nothing to standard error.
  for (int run = 0; run < 2; ++run) {
    ProgramResult result = runProgram(QUORVEL_BINARY, dir.path(), "", {},
                                      {"--icons", "--kml=maps/m.kml"});
    EXPECT_EQ(0, result.status) << run;
    EXPECT_EQ("", result.errors) << run;
  }
  int icons = 0;
  for (const auto& asset : std::filesystem::directory_iterator(
           std::string(QUORVEL_SOURCE_DIR) + "/assets")) {
    const std::string name = asset.path().filename().string();
    const std::string bytes = readFile(asset.path().string());
    EXPECT_EQ(bytes, readFile(dir.file("pages/" + name))) << name;
    ++icons;
  }
  // The program must carry exactly these 14 assets, each copied byte for byte.
  EXPECT_EQ(14, icons);
  EXPECT_EQ(std::vector<std::string>({"m.kml", "red.gif"}),
            fileNames(dir.file("maps")));
  EXPECT_EQ("mine", readFile(dir.file("maps/red.gif")));
  // The map in maps links to the icons beside page 1 through a relative path.
  EXPECT_NE(std::string::npos,
            readFile(dir.file("maps/m.kml")).find("<href>../pages/red.gif<"));
  EXPECT_EQ("", pageProblems(dir.file("pages"), true));
}

}  // namespace
}  // namespace quorvel::testing
