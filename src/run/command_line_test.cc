/*
 * Tests of parseCommandLine, fed argument lists and checked for the action, the RunOptions fields,
 * the -C folders and the message. Each test loops over a static table of cases and puts the case's
 * name on every failure. Outputs are compared through printed, so an output not asked for ("none")
 * differs from one asked at its default name ("''"). described flattens the inputs and settings of
 * a run into one string, so a whole case compares in one line. Each parse is independent of the
 * others.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <optional>

#include "version.h"

namespace quorvel::testing {
namespace {

// Quotes a present name and gives "none" for an absent one, so "a.kml" prints as 'a.kml' and an
// empty name as '', not as nothing.
std::string printed(const std::optional<std::string>& path) {
  return path ? "'" + *path + "'" : "none";
}

// The file the output of `option` was asked for with, as printed does.
std::string printed(const RunOptions& options, const char* option) {
  // Outputs are keyed by their option name without dashes; a key that is missing means the output
  // was not asked for, which prints as none.
  const auto found = options.outputs.find(option);
  return printed(found == options.outputs.end()
                     ? std::nullopt
                     : std::optional<std::string>(found->second));
}

// Cases for waiting, the map and overview outputs and the -C folders. In the expected values, an
// empty string means the output was asked for without a name, and nullopt means it was not asked
// for.
TEST(CommandLineTest, RunOptions) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool waitForKey;
    std::optional<std::string> kml, gpx;
    std::vector<std::string> directories;
    // Defaulted so that only the overview cases need a seventh value.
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
  // ASSERT rather than EXPECT: once a case parses as help, version or an error, its options say
  // nothing, so the loop stops there and prints the message that explains why.
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    ASSERT_EQ(CommandAction::kRun, command.action)
        << c.name << ": " << command.message;
    EXPECT_EQ(c.waitForKey, command.options.waitForKey) << c.name;
    EXPECT_EQ(printed(c.kml), printed(command.options, "kml")) << c.name;
    EXPECT_EQ(printed(c.gpx), printed(command.options, "gpx")) << c.name;
    EXPECT_EQ(printed(c.overview), printed(command.options, "overview"))
        << c.name;
    EXPECT_EQ(c.directories, command.directories) << c.name;
    // A kRun leaves message empty; only the other actions fill it.
    EXPECT_EQ("", command.message) << c.name;
  }
}

// The csv and geojson outputs and the --icons switch, which takes no value. The expected values
// are read in the same way as in RunOptions.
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
    EXPECT_EQ(printed(c.csv), printed(command.options, "csv")) << c.name;
    EXPECT_EQ(printed(c.geojson), printed(command.options, "geojson"))
        << c.name;
    EXPECT_EQ(c.icons, command.options.writeIcons) << c.name;
  }
  // Compared in full, the newline included, since this is the exact text sent to standard error.
  EXPECT_EQ(
      "quorvel: option '--icons' doesn't allow an argument\n"
      "Try 'quorvel --help' for more information.\n",
      parseCommandLine({"--icons=all"}).message);
  // A name after the option without "=" is an input file, which the run
  // takes as such and, when it cannot be read, says how to name an output.
  const CommandLine spaced = parseCommandLine({"--csv", "out.csv"});
  // "--csv out.csv" asks for csv at its default name and makes out.csv an input that remembers
  // "--csv". When that input fails to open, openInput in conversion_run.cc adds "(to name the
  // output, write --csv=out.csv)".
  ASSERT_EQ(1u, spaced.options.inputs.size());
  EXPECT_EQ("out.csv", spaced.options.inputs[0].path);
  EXPECT_EQ("--csv", spaced.options.inputs[0].afterOption);
  EXPECT_EQ("''", printed(spaced.options, "csv"));
}

// --help and --version end the reading where they stand, as with getopt:
// an error before them counts, anything after them does not.
TEST(CommandLineTest, HelpVersionAndErrors) {
  // The version text is the program name, kVersion and one line end, so the version case matches
  // it in full.
  const std::string version = "quorvel " + std::string(kVersion) + "\n";
  // Begins with a line end because it follows the one line that names the bad argument.
  const std::string tryHelp = "\nTry 'quorvel --help' for more information.\n";
  static const struct {
    const char* name;
    std::vector<std::string> args;
    CommandAction action;
    // For help and version only a prefix is checked, because the usage is long; see the branch
    // below.
    std::string message;  // the whole message, or the start of it
  } kCases[] = {
      {"help",
       {"--help"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]... [FILE]...\n"},
      {"help after an operand",
       {"survey.txt", "--help"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]... [FILE]...\n"},
      {"help before an unknown option",
       {"--help", "--foo"},
       CommandAction::kHelp,
       "Usage: quorvel [OPTION]... [FILE]...\n"},
      {"-h", {"-h"}, CommandAction::kHelp, "Usage: quorvel [OPTION]..."},
      {"a place that is not one",
       {"--exclude-near=47.1,-122"},
       CommandAction::kError,
       "quorvel: option '--exclude-near': \"47.1,-122\" is not "
       "LAT,LON,METRES in decimal numbers" +
           tryHelp},
      {"a MAC that is not one",
       {"--exclude-bssid", "00:11"},
       CommandAction::kError,
       "quorvel: option '--exclude-bssid': \"00:11\" is not a MAC address "
       "of six octets" +
           tryHelp},
      {"--base without its name",
       {"a.csv", "-o"},
       CommandAction::kError,
       "quorvel: option requires an argument -- 'o'" + tryHelp},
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
      {"an offset that is not +HH:MM",
       {"--input-utc-offset=1"},
       CommandAction::kError,
       "quorvel: option '--input-utc-offset': \"1\" is not +HH:MM or -HH:MM" +
           tryHelp},
      {"an offset beyond 14 hours",
       {"--input-utc-offset=+14:30"},
       CommandAction::kError,
       "quorvel: option '--input-utc-offset': \"+14:30\" is not +HH:MM or "
       "-HH:MM" +
           tryHelp},
      {"a value for --help",
       {"--help=all"},
       CommandAction::kError,
       "quorvel: option '--help' doesn't allow an argument" + tryHelp},
  };
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    EXPECT_EQ(c.action, command.action) << c.name;
    // Errors must match exactly; help and version need only start with the expected text, so the
    // usage can grow without breaking these cases.
    if (c.action == CommandAction::kError) {
      EXPECT_EQ(c.message, command.message) << c.name;
    } else {
      EXPECT_EQ(c.message, command.message.substr(0, c.message.size()))
          << c.name;
    }
  }
}

// Builds a string such as "[a.txt][b.csv after --kml] 'out' none none none merge". An input shows
// its afterOption only when it is not empty. Without inputs the string starts with the space
// before the first setting, as in " 'out/b' none none none".
std::string described(const RunOptions& o) {
  std::string out;
  for (const RunOptions::Input& input : o.inputs) {
    out += "[" + input.path +
           (input.afterOption.empty() ? "" : " after " + input.afterOption) +
           "]";
  }
  for (const auto* setting :
       {&o.outputBase, &o.outputExtension, &o.recordsPerPage, &o.pageTitle}) {
    out += " " + printed(*setting);
  }
  if (o.merge) out += " merge";
  // Printed only when the track is off, so the default run adds nothing here.
  if (!o.track) out += " no-track";
  // The exclusion files are listed in the order they were given. The near, ssid and bssid rules
  // leave no trace in this string.
  for (const std::string& file : o.exclusionFiles) out += " from " + file;
  return out;
}

// Files in the order given, with duplicates kept, and the four page settings. "-oout/a" followed
// by "--base=out/b" shows that the last of a repeated option wins.
TEST(CommandLineTest, FilesAndSettings) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* options;
  } kCases[] = {
      {"files in order, options among them",
       {"a.txt", "--no-wait", "b.csv", "a.txt"},
       "[a.txt][b.csv][a.txt] none none none none"},
      {"a lone dash and names after -- are files",
       {"-", "--", "--help"},
       "[-][--help] none none none none"},
      {"a name after a map option without = is a file, with a hint",
       {"--kml", "drive.kml", "--gpx=x.gpx", "s.txt"},
       "[drive.kml after --kml][s.txt] none none none none"},
      {"the four settings",
       {"-o", "out/drive", "--ext=htm", "--rows", "50", "--title=My drive",
        "s.csv"},
       "[s.csv] 'out/drive' 'htm' '50' 'My drive'"},
      {"-oBASE and --base=",
       {"-oout/a", "--base=out/b"},
       " 'out/b' none none none"},
      {"merge and rules files",
       {"--merge", "--exclude-from=home.txt", "--exclude-from", "work.txt",
        "--exclude-near=47.1,-122.2,150", "--exclude-ssid=home",
        "--exclude-bssid=00:11:22:33:44:55"},
       " none none none none merge from home.txt from work.txt"},
      {"no track", {"--no-track", "--kml"}, " none none none none no-track"},
  };
  for (const auto& c : kCases) {
    const CommandLine command = parseCommandLine(c.args);
    ASSERT_EQ(CommandAction::kRun, command.action)
        << c.name << ": " << command.message;
    EXPECT_EQ(c.options, described(command.options)) << c.name;
  }
  // The rules given inline do not show in described, so this checks them directly: they fill the
  // exclusions themselves, not exclusionFiles.
  const CommandLine rules = parseCommandLine(
      {"--exclude-near=47.1,-122.2,150", "--exclude-ssid=home"});
  EXPECT_FALSE(rules.options.exclusions.empty());
}

// The offset is read as sign × (HH × 60 + MM), so "-05:30" gives -(5 × 60 + 30) = -330. Offsets up
// to ±14:00 are accepted, and +14:30 is refused in HelpVersionAndErrors.
TEST(CommandLineTest, InputUtcOffset) {
  static const struct {
    const char* text;
    std::optional<std::int32_t> minutes;
  } kCases[] = {
      {"+01:00", 60},  {"-05:30", -330}, {"+00:00", 0},
      {"+14:00", 840}, {"-14:00", -840},
  };
  for (const auto& c : kCases) {
    const CommandLine command =
        parseCommandLine({"--input-utc-offset=" + std::string(c.text)});
    EXPECT_EQ(CommandAction::kRun, command.action) << c.text;
    EXPECT_EQ(c.minutes, command.options.inputUtcOffsetMinutes) << c.text;
  }
  // Without the option the offset stays unset rather than 0, so "+00:00" and no offset at all can
  // be told apart.
  EXPECT_EQ(std::nullopt, parseCommandLine({}).options.inputUtcOffsetMinutes);
}

// The usage must name every option and every input kind it reads, and must fit 80 columns.
TEST(CommandLineTest, HelpFitsATerminal) {
  const std::string usage = parseCommandLine({"--help"}).message;
  for (const char* option :
       {"-C, --directory=DIR", "--no-wait", "--kml[=FILE]", "--gpx[=FILE]",
        "--overview[=FILE]", "--csv[=FILE]", "--geojson[=FILE]", "--icons",
        "-h, --help", "--version", "-o, --base=BASE", "--ext=EXT", "--rows=N",
        "--title=TEXT", "--merge", "--exclude-near=LAT,LON,METRES",
        "--exclude-ssid=TEXT", "--exclude-bssid=MAC", "--exclude-from=FILE"}) {
    // Each entry is the spelling the usage must show, as in "-C, --directory=DIR" and
    // "--kml[=FILE]".
    EXPECT_NE(std::string::npos, usage.find(option)) << option;
  }
  // Every kind of input it reads.
  for (const char* kind :
       {"NetStumbler text summary", "NetStumbler log (.ns1)", "WiGLE CSV"}) {
    EXPECT_NE(std::string::npos, usage.find(kind)) << kind;
  }
  // start moves just past each line end. After the loop it equals the size only when the text ends
  // with '\n': for "ab\ncd", start is 3 and the size is 5, so that text fails.
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // end - start is the line's length without its line end, so at most 79 characters leaves room
    // for the cursor in an 80-column terminal.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(usage.size(), start) << "ends with a line break";
}

}  // namespace
}  // namespace quorvel::testing
