#include "run/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "version.h"

namespace quorvel::testing {
namespace {

std::string printed(const std::optional<std::string>& path) {
  return path ? "'" + *path + "'" : "none";
}

TEST(CommandLineTest, RunOptions) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool waitForKey;
    std::optional<std::string> kml, gpx;
    std::vector<std::string> directories;
    std::optional<std::string> overview = std::nullopt;
  } kCases[] = {
      {"no arguments", {}, true, std::nullopt, std::nullopt, {}},
      {"no wait", {"--no-wait"}, false, std::nullopt, std::nullopt, {}},
      {"maps at their default names", {"--kml", "--gpx"}, true, "", "", {}},
      {"maps named",
       {"--kml=a.kml", "--gpx=b b.gpx"},
       true,
       "a.kml",
       "b b.gpx",
       {}},
      {"a map named empty is the default",
       {"--kml="},
       true,
       "",
       std::nullopt,
       {}},
      {"the last of a repeated option counts",
       {"--kml=a.kml", "--kml"},
       true,
       "",
       std::nullopt,
       {}},
      {"overview at its default name",
       {"--overview"},
       true,
       std::nullopt,
       std::nullopt,
       {},
       ""},
      {"overview named, beside a map",
       {"--overview=week 1.html", "--kml"},
       true,
       "",
       std::nullopt,
       {},
       "week 1.html"},
      {"-C DIR",
       {"-C", "survey"},
       true,
       std::nullopt,
       std::nullopt,
       {"survey"}},
      {"-CDIR", {"-Csurvey"}, true, std::nullopt, std::nullopt, {"survey"}},
      {"--directory=DIR",
       {"--directory=a=b"},
       true,
       std::nullopt,
       std::nullopt,
       {"a=b"}},
      {"--directory DIR, DIR beginning with a dash",
       {"--directory", "-x", "--no-wait"},
       false,
       std::nullopt,
       std::nullopt,
       {"-x"}},
      {"repeated -C, in order",
       {"-C", "/data", "--directory=june"},
       true,
       std::nullopt,
       std::nullopt,
       {"/data", "june"}},
      {"options after --",
       {"--no-wait", "--"},
       false,
       std::nullopt,
       std::nullopt,
       {}},
  };
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    ASSERT_EQ(CommandAction::kRun, command.action)
        << c.name << ": " << command.message;
    EXPECT_EQ(c.waitForKey, command.options.waitForKey) << c.name;
    EXPECT_EQ(printed(c.kml), printed(command.options.kmlPath)) << c.name;
    EXPECT_EQ(printed(c.gpx), printed(command.options.gpxPath)) << c.name;
    EXPECT_EQ(printed(c.overview), printed(command.options.overviewPath))
        << c.name;
    EXPECT_EQ(c.directories, command.directories) << c.name;
    EXPECT_EQ("", command.message) << c.name;
  }
}

TEST(CommandLineTest, ExportOptions) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> csv, geojson;
    bool icons;
  } kCases[] = {
      {"none", {"--kml"}, std::nullopt, std::nullopt, false},
      {"default names", {"--csv", "--geojson"}, "", "", false},
      {"named", {"--csv=a,b.csv", "--geojson=-"}, "a,b.csv", "-", false},
      {"icons", {"--icons"}, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    ASSERT_EQ(CommandAction::kRun, command.action)
        << c.name << ": " << command.message;
    EXPECT_EQ(printed(c.csv), printed(command.options.csvPath)) << c.name;
    EXPECT_EQ(printed(c.geojson), printed(command.options.geojsonPath))
        << c.name;
    EXPECT_EQ(c.icons, command.options.writeIcons) << c.name;
  }
  EXPECT_EQ(
      "quorvel: option '--icons' doesn't allow an argument\n"
      "Try 'quorvel --help' for more information.\n",
      parseCommandLine({"--icons=all"}).message);
  EXPECT_EQ(
      "quorvel: unexpected argument 'out.csv'\n"
      "Try 'quorvel --help' for more information.\n",
      parseCommandLine({"--csv", "out.csv"}).message);
}

// --help and --version end the reading where they stand, as with getopt:
// an error before them counts, anything after them does not.
TEST(CommandLineTest, HelpVersionAndErrors) {
  const std::string version = "quorvel " + std::string(kVersion) + "\n";
  const std::string tryHelp = "\nTry 'quorvel --help' for more information.\n";
  static const struct {
    const char* name;
    std::vector<std::string> args;
    CommandAction action;
    std::string message;  // the whole message, or the start of it
  } kCases[] = {
      {"help",
       {"--help"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]...\n"},
      {"help after an operand",
       {"survey.txt", "--help"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]...\n"},
      {"help before an unknown option",
       {"--help", "--foo"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]...\n"},
      {"version", {"--no-wait", "--version"}, CommandAction::kVersion, version},
      {"unknown option before help",
       {"--foo", "--help"},
       CommandAction::kError,
       "quorvel: unrecognized option '--foo'" + tryHelp},
      {"unknown option with a value",
       {"--foo=bar"},
       CommandAction::kError,
       "quorvel: unrecognized option '--foo=bar'" + tryHelp},
      {"no abbreviations",
       {"--vers"},
       CommandAction::kError,
       "quorvel: unrecognized option '--vers'" + tryHelp},
      {"unknown short option",
       {"-x"},
       CommandAction::kError,
       "quorvel: invalid option -- 'x'" + tryHelp},
      {"unknown letter in a group",
       {"-xC", "dir"},
       CommandAction::kError,
       "quorvel: invalid option -- 'x'" + tryHelp},
      {"a stray file name",
       {"survey.txt"},
       CommandAction::kError,
       "quorvel: unexpected argument 'survey.txt'" + tryHelp},
      {"the first stray of several",
       {"a", "--no-wait", "b"},
       CommandAction::kError,
       "quorvel: unexpected argument 'a'" + tryHelp},
      {"a lone dash",
       {"-"},
       CommandAction::kError,
       "quorvel: unexpected argument '-'" + tryHelp},
      {"an option after -- is an operand",
       {"--", "--help"},
       CommandAction::kError,
       "quorvel: unexpected argument '--help'" + tryHelp},
      {"an optional value goes with =",
       {"--kml", "out.kml"},
       CommandAction::kError,
       "quorvel: unexpected argument 'out.kml'" + tryHelp},
      {"-C without its folder",
       {"--no-wait", "-C"},
       CommandAction::kError,
       "quorvel: option requires an argument -- 'C'" + tryHelp},
      {"--directory without its folder",
       {"--directory"},
       CommandAction::kError,
       "quorvel: option '--directory' requires an argument" + tryHelp},
      {"a value for an option without one",
       {"--no-wait=yes"},
       CommandAction::kError,
       "quorvel: option '--no-wait' doesn't allow an argument" + tryHelp},
      {"a value for --help",
       {"--help=all"},
       CommandAction::kError,
       "quorvel: option '--help' doesn't allow an argument" + tryHelp},
  };
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    EXPECT_EQ(c.action, command.action) << c.name;
    if (c.action == CommandAction::kError) {
      EXPECT_EQ(c.message, command.message) << c.name;
    } else {
      EXPECT_EQ(c.message, command.message.substr(0, c.message.size()))
          << c.name;
    }
  }
}

TEST(CommandLineTest, HelpFitsATerminal) {
  const std::string usage = parseCommandLine({"--help"}).message;
  for (const char* option :
       {"-C, --directory=DIR", "--no-wait", "--kml[=FILE]", "--gpx[=FILE]",
        "--csv[=FILE]", "--geojson[=FILE]", "--icons", "--help", "--version"}) {
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(usage.size(), start) << "ends with a line break";
}

}  // namespace
}  // namespace quorvel::testing
