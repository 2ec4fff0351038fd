// End-to-end runs of the built program, each in a fresh working directory
// with files the test writes: the console transcript, the exit status and
// the files on disk afterwards.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "console_text.h"
#include "page_check.h"
#include "program_runner.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

std::string settingsText(const std::string& input, const std::string& base,
                         const std::string& rowsPerPage = "25",
                         const std::string& extension = "htm",
                         const std::string& title = "Wardrive Results") {
  return "// quorvel settings\n" + input + "\n" + base + "\n" + extension +
         "\n" + rowsPerPage + "\n" + title + "\n";
}

std::string progress(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    text += std::to_string(i) + " Access Points Processed";
    if (i < to) text += "\n";
  }
  return text;
}

ProgramResult runIn(const ScopedTempDir& dir, std::string_view input = "") {
  return runProgram(QUORVEL_BINARY, dir.path(), input);
}

TEST(RunTest, EndsOnErrors) {
  static const struct {
    const char* name;
    std::function<void(const ScopedTempDir&)> setUp;
    std::string transcript;
  } kCases[] = {
      {"no settings file", [](const ScopedTempDir&) {},
       kGreeting + "Error 0: Unable to open quorvel.ini!\n"},
      {"settings file is a directory",
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("quorvel.ini"));
       },
       kGreeting + "Error 0: Unable to open quorvel.ini!\n"},
      {"missing summary",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"), settingsText("nothing.txt", "out"));
       },
       kGreeting + "Error 1: Unable to open input file!\n"},
      {"summary is a directory",
       [](const ScopedTempDir& d) {
         std::filesystem::create_directory(d.file("survey.txt"));
         writeFile(d.file("quorvel.ini"), settingsText("survey.txt", "out"));
       },
       kGreeting + "Error 1: Unable to open input file!\n"},
      {"first page in a missing folder",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         writeFile(d.file("quorvel.ini"),
                   settingsText("survey.txt", "no/such/folder/out"));
       },
       kGreeting + "Error 2: Unable to open output file!\n"},
      {"first page is a directory",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         std::filesystem::create_directory(d.file("out.htm"));
         writeFile(d.file("quorvel.ini"), settingsText("survey.txt", "out"));
       },
       kGreeting + "Error 2: Unable to open output file!\n"},
      {"native survey log instead of a summary",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.ns1"), std::string("NetS\x0c\0\0\0", 8));
         writeFile(d.file("quorvel.ini"), settingsText("survey.ns1", "out"));
       },
       kGreeting +
           "Error 1: Unable to open input file!\n"
           "This is a NetStumbler log (.ns1), not a text summary: export it "
           "from NetStumbler as a text summary first.\n"},
      {"records per page 0",
       [](const ScopedTempDir& d) {
         writeFile(d.file("survey.txt"), surveyText(3));
         writeFile(d.file("quorvel.ini"),
                   settingsText("survey.txt", "out", "0"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n"},
      {"records per page without digits",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"),
                   settingsText("nothing.txt", "out", "abc"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n"},
      {"records per page negative",
       [](const ScopedTempDir& d) {
         writeFile(d.file("quorvel.ini"),
                   settingsText("nothing.txt", "out", "-5"));
       },
       kGreeting + "Error 4: Records per page must be at least 1!\n"},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    c.setUp(dir);
    ProgramResult result = runIn(dir);
    EXPECT_EQ(c.transcript, result.output) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    EXPECT_EQ(1, result.status) << c.name;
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
  ProgramResult result = runIn(dir, "\n");
  EXPECT_EQ(kGreeting + progress(1, 3) + "\n" + kFarewell, result.output);
  EXPECT_EQ(0, result.status);
}

TEST(RunTest, UnwritablePageFolder) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  ScopedTempDir dir;
  writeFile(dir.file("survey.txt"), surveyText(3));
  writeFile(dir.file("quorvel.ini"), settingsText("survey.txt", "pages/out"));
  std::filesystem::create_directory(dir.file("pages"));
  ::chmod(dir.file("pages").c_str(), 0500);
  ProgramResult result = runIn(dir);
  EXPECT_EQ(kGreeting + "Error 2: Unable to open output file!\n",
            result.output);
  EXPECT_EQ(1, result.status);
}


// The names of the page files in `dir`, sorted.
std::vector<std::string> pageFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".htm") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::size_t countOf(const std::string& text, const std::string& part) {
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
      EXPECT_EQ("</html>", text.substr(text.size() - 7));
    }
    EXPECT_EQ("", pageProblems(dir.path(), false)) << c.accessPoints;
  }
}

TEST(RunTest, SixtyAccessPointsTranscript) {
  ScopedTempDir dir;
  writeSurvey(dir, 60);
  ProgramResult result = runIn(dir);
  EXPECT_EQ(readFile(std::string(QUORVEL_TEST_DATA) + "/console_60.txt"),
            result.output);
  EXPECT_EQ(kGreeting + progress(1, 25) + " Next File\n" + progress(26, 50) +
                " Next File\n" + progress(51, 60) + "\n" + kFarewell,
            result.output);
}


// The manufacturer table disappears while the run waits for the third data
// line: a named pipe stands in for the summary, so the test decides when
// the program may read on.
TEST(RunTest, TableRemovedMidRun) {
  ScopedTempDir dir;
  writeSurvey(dir, 0);
  std::filesystem::remove(dir.file("survey.txt"));
  ASSERT_EQ(0, ::mkfifo(dir.file("survey.txt").c_str(), 0600));
  const std::string head = summaryHeader("2004-06-05") + surveyDataLine(0) +
                           "\n" + surveyDataLine(1) + "\n";
  const std::string tail = surveyDataLine(2) + "\n" + surveyDataLine(3) + "\n";

  // The counting pass must have closed the pipe before it is opened again,
  // or the second writer would feed the first reader.
  int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, dir.file("survey.txt").c_str(),
                                IN_CLOSE_NOWRITE),
            0);
  std::promise<void> secondRowDone;
  std::thread feeder([&] {
    writeFile(dir.file("survey.txt"), head + tail);  // the counting pass
    char event[sizeof(inotify_event) + 256];
    if (::read(watch, event, sizeof event) <= 0) return;
    std::ofstream pipe(dir.file("survey.txt"), std::ios::binary);
    pipe << head << std::flush;
    secondRowDone.get_future().wait();
    std::filesystem::remove(dir.file("macs.dat"));
    pipe << tail;
  });
  bool told = false;
  ProgramResult result =
      runProgram(QUORVEL_BINARY, dir.path(), "", [&](const std::string& out) {
        if (!told && out.find("2 Access Points Processed") != std::string::npos) {
          told = true;
          secondRowDone.set_value();
        }
      });
  if (!told) secondRowDone.set_value();
  feeder.join();
  ::close(watch);

  EXPECT_EQ(kGreeting + progress(1, 2) + "Error 3: Unable to open macs.dat!\n",
            result.output);
  EXPECT_EQ(1, result.status);
  const std::string page = readFile(dir.file("out.htm"));
  const std::string cellOpen = "    <td><div align=\"center\">";
  EXPECT_EQ(3, countOf(page, "  <tr>\n")) << "two whole rows, the third begun";
  EXPECT_EQ(cellOpen, page.substr(page.size() - cellOpen.size()))
      << "the page ends with the opening of the Manufacturer cell";
  EXPECT_EQ(std::string::npos, page.find("</html>"));
}


// Pages that cannot be created, or would replace one of the run's inputs.
// The inputs stay byte for byte as they were.
TEST(RunTest, PagesThatAreNotWritten) {
  const std::string survey = withCrlf(surveyText(30));
  const std::string settings = settingsText("survey.txt", "out");
  const std::string lostSecondPage = kGreeting + progress(1, 25) +
                                     "ERROR CREATING NEW FILE!\n" +
                                     progress(26, 30) + "\n" + kFarewell;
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
    EXPECT_EQ(survey, readFile(dir.file(c.summaryName))) << c.name;
    EXPECT_EQ(manufacturerTable(), readFile(dir.file("macs.dat"))) << c.name;
    EXPECT_EQ(c.settings, readFile(dir.file("quorvel.ini"))) << c.name;
    if (c.status == 2) {
      // The first page is whole and still links to the page that is lost.
      std::string first = readFile(dir.file("out.htm"));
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
  writeFile(dir.file("quorvel.ini"),
            settingsText("survey.txt", "out", "25", "htm",
                         "  <em>Drive</em> & more  "));
  ProgramResult result = runIn(dir);
  ASSERT_EQ(0, result.status);
  for (const char* page : {"out.htm", "out_2.htm"}) {
    std::string text = readFile(dir.file(page));
    EXPECT_NE(std::string::npos,
              text.find("<title>  <em>Drive</em> & more  </title>"));
    EXPECT_NE(std::string::npos,
              text.find("align=\"middle\">   <em>Drive</em> & more   <img"));
    EXPECT_NE(std::string::npos, text.find("&lt;b&gt;bold&lt;/b&gt; "));
    EXPECT_NE(std::string::npos, text.find(">cafe &amp; bar <"));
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
  survey.replace(survey.find("( linksys )"), 11, "( Caf\xC3\xA9 (5G) \xE9 )");
  writeFile(dir.file("survey.txt"), withCrlf(survey));
  writeFile(dir.file("macs.dat"),
            manufacturerTable() + "000625\nM\xC3\xBCller & S\xC3\xB6hne\n");
  writeFile(dir.file("quorvel.ini"),
            settingsText("survey.txt", "pages/Caf\xC3\xA9 #1 50%", "25", "htm",
                         "<em>Fahrt</em> \xE2\x80\x93 Caf\xC3\xA9 \xE9"));
  ProgramResult result = runIn(dir);
  ASSERT_EQ(0, result.status);
  EXPECT_EQ(std::string::npos, result.output.find("&#"));
  const std::string base = "pages/Caf\xC3\xA9 #1 50%";
  ASSERT_EQ(std::vector<std::string>({"Caf\xC3\xA9 #1 50%.htm",
                                      "Caf\xC3\xA9 #1 50%_2.htm",
                                      "Caf\xC3\xA9 #1 50%_3.htm"}),
            pageFiles(dir.file("pages")));
  const std::string first = readFile(dir.file(base + ".htm"));
  const std::string second = readFile(dir.file(base + "_2.htm"));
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
  for (const auto& icon : std::filesystem::directory_iterator(root + "/assets")) {
    std::filesystem::copy_file(icon.path(),
                               dir.file(icon.path().filename().string()));
  }
  ProgramResult result = runIn(dir);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::vector<std::string>({"survey.htm", "survey_2.htm",
                                      "survey_3.htm"}),
            pageFiles(dir.path()));
  EXPECT_EQ("", pageProblems(dir.path(), true));
  EXPECT_NE(std::string::npos, readFile(dir.file("survey.htm")).find("&amp;"));
}

}  // namespace
}  // namespace quorvel::testing
