// End-to-end runs of the built program, each in a fresh working directory
// with files the test writes: the console transcript, the exit status and
// the files on disk afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

const std::string kGreeting =
    "Welcome to the NetStumbler Summary to HTML converter app by OSKAVIR\n";
const std::string kFarewell =
    "Log Parcing Complete!\n"
    "Thanks for using Quorvel\n"
    "For the latest version visit https://quorvel.example/\n"
    "\n"
    "Press any key to continue.\n";

std::string settingsText(const std::string& input, const std::string& base,
                         const std::string& rowsPerPage = "25") {
  return "// quorvel settings\n" + input + "\n" + base + "\nhtm\n" +
         rowsPerPage + "\nWardrive Results\n";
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

}  // namespace
}  // namespace quorvel::testing
