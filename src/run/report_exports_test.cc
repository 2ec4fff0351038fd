// Whole runs with the overview, on the in-memory file system: where it is
// written, that the pages stay as they are, and Error 8 for every way the
// overview can fail, with no part file left behind and no file open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "memory_file_system.h"
#include "recording_console.h"
#include "run/conversion_run.h"
#include "survey_fixture.h"

namespace quorvel::testing {
namespace {

struct RunResult {
  ExitStatus status;
  std::string transcript;
  std::string errors;
};

RunResult convert(MemoryFileSystem& files, const RunOptions& options) {
  RecordingConsole console;
  ExitStatus status = runConversion(files, console, options);
  return {status, console.transcript(), console.errors()};
}

void addSurvey(MemoryFileSystem& files, int accessPoints,
               const std::string& base = "out") {
  files.addFile("survey.txt", withCrlf(surveyText(accessPoints)));
  files.addFile("macs.dat", manufacturerTable());
  files.addFile("quorvel.ini", "survey.txt\n" + base + "\nhtm\n25\nTitle\n");
}

RunOptions withOverview(const char* path, const char* kml = nullptr) {
  RunOptions options;
  options.overviewPath = path;
  if (kml != nullptr) options.kmlPath = kml;
  return options;
}

// The overview comes from the page pass beside the pages, links to them
// from its own folder, and leaves the pages as they are without it.
TEST(ReportExportsTest, OverviewBesideThePages) {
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
    addSurvey(plain, 30, c.base);
    ASSERT_EQ(ExitStatus::kComplete, convert(plain, {}).status) << c.name;

    MemoryFileSystem files;
    addSurvey(files, 30, c.base);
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
TEST(ReportExportsTest, NoLinkToAPageNotCreated) {
  MemoryFileSystem files;
  addSurvey(files, 60);
  files.failCreate("out_2.htm");
  RunResult result = convert(files, withOverview(""));
  EXPECT_EQ(ExitStatus::kPagesMissing, result.status);
  const std::string text = files.content("out-overview.html");
  EXPECT_NE(std::string::npos, text.find("<a href=\"out_3.htm\">3</a>"));
  EXPECT_EQ(std::string::npos, text.find("<a href=\"out_2.htm\">"));
  EXPECT_NE(std::string::npos, text.find("<td class=\"n\">2</td></tr>"));
  // The script's rows: negative for a page without a file.
  EXPECT_NE(std::string::npos, text.find(",-2,\""));
}

// The overview that cannot be created or written ends the run with Error 8
// and the reason; it never replaces an input, a page or a map, and a failed
// run leaves no overview behind, no temporary file held and no file open.
TEST(ReportExportsTest, OverviewFailures) {
  static constexpr const char* kError8 =
      "Error 8: Unable to write report file!\n";
  static const struct {
    const char* name;
    const char* overview;
    const char* kml;
    std::function<void(MemoryFileSystem&)> fault;
    ExitStatus status;
    const char* message;  // the end of the transcript
    const char* errors;
  } kCases[] = {
      {"cannot be created", "", nullptr,
       [](MemoryFileSystem& f) { f.failCreate("out-overview.html"); },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: Permission denied\n"},
      {"its temporary file cannot be made", "", nullptr,
       [](MemoryFileSystem& f) { f.failTemporary("out-overview.html"); },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: Operation not supported\n"},
      {"disk full in a temporary file", "", nullptr,
       [](MemoryFileSystem& f) {
         f.failTemporaryWritesAfter("out-overview.html", 2000);
       },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: No space left on device\n"},
      {"a temporary file cannot be read back", "", nullptr,
       [](MemoryFileSystem& f) {
         f.failTemporaryReadsAfter("out-overview.html", 100);
       },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: Input/output error\n"},
      {"disk full while writing it", "", nullptr,
       [](MemoryFileSystem& f) {
         f.failWritesAfter("out-overview.html", 5000);
       },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: No space left on device\n"},
      {"closing it fails", "", nullptr,
       [](MemoryFileSystem& f) { f.failClose("out-overview.html"); },
       ExitStatus::kFailed, kError8,
       "quorvel: out-overview.html: Input/output error\n"},
      {"it is the summary", "survey.txt", nullptr, [](MemoryFileSystem&) {},
       ExitStatus::kFailed, kError8,
       "quorvel: survey.txt: refused: it is the summary file\n"},
      {"it is page 1", "out.htm", nullptr, [](MemoryFileSystem&) {},
       ExitStatus::kFailed, kError8,
       "quorvel: out.htm: refused: it is page 1 of this run\n"},
      {"it is the kml", "out.kml", "", [](MemoryFileSystem&) {},
       ExitStatus::kFailed, kError8,
       "quorvel: out.kml: refused: it is the KML map of this run\n"},
      {"page 2 is the overview", "out_2.htm", nullptr, [](MemoryFileSystem&) {},
       ExitStatus::kPagesMissing, "Press any key to continue.\n",
       "quorvel: out_2.htm: refused: it is the overview of this run\n"},
  };
  for (const auto& c : kCases) {
    MemoryFileSystem files;
    addSurvey(files, 30);
    c.fault(files);
    RunResult result = convert(files, withOverview(c.overview, c.kml));
    EXPECT_EQ(c.status, result.status) << c.name;
    const std::string& t = result.transcript;
    const std::string message = c.message;
    ASSERT_GE(t.size(), message.size()) << c.name;
    EXPECT_EQ(message, t.substr(t.size() - message.size())) << c.name;
    EXPECT_EQ(c.errors, result.errors) << c.name;
    EXPECT_EQ(withCrlf(surveyText(30)), files.content("survey.txt")) << c.name;
    EXPECT_EQ(manufacturerTable(), files.content("macs.dat")) << c.name;
    if (c.status == ExitStatus::kFailed) {
      EXPECT_FALSE(files.exists("out-overview.html")) << c.name;
    }
    EXPECT_EQ(0u, files.temporariesHeld()) << c.name;
    EXPECT_TRUE(files.openForWriting().empty()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
