// The command line of both programs, run from the outside: --help and
// --version, -C, and the arguments that are refused.  A refused argument
// and the two answers leave the folder exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "console_text.h"
#include "program_runner.h"
#include "survey_fixture.h"
#include "test_util.h"
#include "version.h"

namespace quorvel::testing {
namespace {

const std::string kSettings =
    "// quorvel settings\nsurvey.txt\nout\nhtm\n25\nWardrive Results\n";

void writeSurvey(const std::string& dir) {
  writeFile(dir + "/survey.txt", withCrlf(surveyText(3)));
  writeFile(dir + "/macs.dat", manufacturerTable());
  writeFile(dir + "/quorvel.ini", kSettings);
}

const std::string kThreeAccessPoints =
    kGreeting +
    "1 Access Points Processed\n2 Access Points Processed\n3 Access Points "
    "Processed\n";

TEST(OptionsTest, HelpAndVersionTouchNothing) {
  const std::string version = std::string(kVersion) + "\n";
  static const struct {
    const char* program;
    std::vector<std::string> args;
    std::string firstLine;
  } kCases[] = {
      {QUORVEL_BINARY, {"--help"}, "Usage: quorvel [OPTION]... [FILE]...\n"},
      {QUORVEL_BINARY, {"--version"}, "quorvel " + version},
      {QUORVEL_BINARY, {"-C", "no/such", "--version"}, "quorvel " + version},
      {QUORVEL_MACS_BINARY, {"--version"}, "quorvel-macs " + version},
      {QUORVEL_MACS_BINARY,
       {"--help"},
       "Usage: quorvel-macs [--upper] SOURCE [OUTPUT]\n"},
  };
  for (const auto& c : kCases) {
    const std::string name = std::string(c.program) + " " + c.args.back();
    ScopedTempDir dir;
    writeSurvey(dir.path());
    const auto before = snapshot(dir.path());
    ProgramResult result = runProgram(c.program, dir.path(), "", {}, c.args);
    EXPECT_EQ(0, result.status) << name;
    EXPECT_EQ(c.firstLine,
              result.output.substr(0, result.output.find('\n') + 1))
        << name;
    EXPECT_EQ("", result.errors) << name;
    EXPECT_EQ(before, snapshot(dir.path())) << name;
  }
}

// A survey folder with its quorvel.ini: an argument the program does not
// understand must never start the conversion in it.
TEST(OptionsTest, RefusedArgumentsTouchNothing) {
  const std::string tryHelp = "Try 'quorvel --help' for more information.\n";
  static const struct {
    std::vector<std::string> args;
    std::string errors;
  } kCases[] = {
      {{"--foo"}, "quorvel: unrecognized option '--foo'\n" + tryHelp},
      {{"-x"}, "quorvel: invalid option -- 'x'\n" + tryHelp},
      {{"-C"}, "quorvel: option requires an argument -- 'C'\n" + tryHelp},
      {{"-C", "no/such"},
       "quorvel: cannot change to directory 'no/such': No such file or "
       "directory\n"},
      {{"--directory=survey.txt"},
       "quorvel: cannot change to directory 'survey.txt': Not a directory\n"},
  };
  for (const auto& c : kCases) {
    const std::string name = c.args.back();
    ScopedTempDir dir;
    writeSurvey(dir.path());
    const auto before = snapshot(dir.path());
    ProgramResult result =
        runProgram(QUORVEL_BINARY, dir.path(), "", {}, c.args);
    EXPECT_EQ(1, result.status) << name;
    EXPECT_EQ("", result.output) << name;
    EXPECT_EQ(c.errors, result.errors) << name;
    EXPECT_EQ(before, snapshot(dir.path())) << name;
  }
}

// A survey folder converted from elsewhere: everything it names is taken
// from the folder, nothing is written where the program was started.
TEST(OptionsTest, DirectoryConvertsASurveyFolderFromElsewhere) {
  ScopedTempDir start;
  ScopedTempDir surveys;
  const std::string folder = surveys.file("june");
  std::filesystem::create_directory(folder);
  static const struct {
    const char* name;
    std::vector<std::string> args;  // SURVEYS and FOLDER stand for the paths
    const std::string& farewell;    // with --no-wait, no key is asked for
  } kCases[] = {
      {"-C, absolute", {"-C", "FOLDER"}, kFarewell},
      {"--directory=, absolute", {"--directory=FOLDER"}, kFarewell},
      {"--directory, with --no-wait",
       {"--no-wait", "--directory", "FOLDER"},
       kFarewellNoWait},
      {"-C twice, the second relative", {"-C", "SURVEYS", "-Cjune"}, kFarewell},
      {"-C after --no-wait and before --",
       {"--no-wait", "-C", "FOLDER", "--"},
       kFarewellNoWait},
  };
  for (const auto& c : kCases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    writeSurvey(folder);
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (auto at = arg.find("FOLDER"); at != std::string::npos) {
        arg.replace(at, 6, folder);
      } else if (arg == "SURVEYS") {
        arg = surveys.path();
      }
      args.push_back(arg);
    }
    ProgramResult result =
        runProgram(QUORVEL_BINARY, start.path(), "", {}, args);
    EXPECT_EQ(0, result.status) << c.name;
    EXPECT_EQ(kThreeAccessPoints + c.farewell, result.output) << c.name;
    EXPECT_EQ("", result.errors) << c.name;
    EXPECT_EQ(readFile(std::string(QUORVEL_TEST_DATA) + "/pages_3/out.htm"),
              readFile(folder + "/out.htm"))
        << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(start.path())) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
