/*
 * Turns quorvel's arguments into a CommandLine. A fixed table pairs each option with a function
 * that sets a field or a failure, and this table is joined once with one optional-value option for
 * each output kind. parseCommandLine walks the arguments in the manner of getopt_long: operands
 * become inputs, and options go through applyOption. Any option may switch the command's action
 * away from kRun, to an error, help or version, and the walk returns as soon as that happens. The
 * usage text is built from two fixed parts with the output kinds' own lines between them.
 */
#include "run/command_line.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "input/sqlite_database.h"
#include "run/output_table.h"
#include "version.h"

namespace quorvel {
namespace {

// The usage up to the lines of the outputs.
constexpr std::string_view kUsageBeforeOutputs =
    "Usage: quorvel [OPTION]... [FILE]...\n"
    "Converts Wi-Fi survey files into linked HTML pages, with the makers of\n"
    "the radios from macs.dat.  Each FILE is a NetStumbler text summary, a\n"
    "NetStumbler log (.ns1) or a WiGLE CSV file; their rows make one report.\n"
    "Without a FILE, the summary named in quorvel.ini is converted, and the\n"
    "pages are written where it says.\n"
    "\n"
    "  -C, --directory=DIR  run in DIR: quorvel.ini, the FILEs, macs.dat\n"
    "                         and the pages are all taken relative to it\n"
    "  -o, --base=BASE      write the pages as BASE.EXT, BASE_2.EXT, ...\n"
    "                         (default: the first FILE's name without its\n"
    "                         extension); missing folders are created\n"
    "      --ext=EXT        the pages' extension (default: html)\n"
    "      --rows=N         rows per page (default: 25)\n"
    "      --title=TEXT     the pages' title (default: the base's name)\n"
    "      --merge          one row per network across and within the FILEs\n"
    "      --position=RULE  where a network is put: strongest (the fix of\n"
    "                         its strongest sighting, the default) or\n"
    "                         estimated (from all its sightings with a fix)\n"
    "      --no-track       leave the drive's track off the maps and the\n"
    "                         overview\n"
    "      --input-utc-offset=+HH:MM  the zone of the local times in the\n"
    "                         FILEs (airodump-ng's; default: this machine's)\n"
    "      --exclude-near=LAT,LON,METRES  leave out the networks within\n"
    "                         METRES of a place (signed degrees)\n"
    "      --exclude-ssid=TEXT   leave out the networks of this SSID\n"
    "      --exclude-bssid=MAC   leave out the network of this MAC\n"
    "      --exclude-from=FILE   the rules of FILE, one a line: near LAT,LON,\n"
    "                         METRES; ssid TEXT; bssid MAC\n"
    "      --no-wait        end without asking for a key or waiting for one\n";
// The lines of the outputs stand here, in the order of their table.
constexpr std::string_view kUsageAfterOutputs =
    "      --icons          write the page icons beside the pages where no\n"
    "                         file of their name stands (with FILEs, the\n"
    "                         default)\n"
    "      --no-icons       write no icons\n"
    "  -h, --help           show this help and end\n"
    "      --version        show the version and end\n"
    "\n"
    "The options --base, --ext, --rows and --title win over quorvel.ini,\n"
    "which FILEs do not need.  The exclusion options may be repeated.\n"
    "At the end the program waits for one key, but only when standard input\n"
    "and standard output are both a terminal.\n"
    "\n"
    "Exit status: 0 when every page was written, 1 on an error or a wrong\n"
    "argument, 2 when a later page could not be created.\n"
    "See quorvel(1) for the settings file and the messages.\n";

// The output kinds' lines are inserted in the order outputKinds() gives them, between the two
// fixed parts.
std::string usage() {
  std::string text(kUsageBeforeOutputs);
  for (const OutputKind& kind : outputKinds()) text += kind.usage;
  return text += kUsageAfterOutputs;
}

// Returns a whole new CommandLine, so callers that assign it drop everything the earlier options
// had set.
CommandLine failure(const std::string& what) {
  CommandLine command;
  command.action = CommandAction::kError;
  command.message =
      "quorvel: " + what + "\nTry 'quorvel --help' for more information.\n";
  return command;
}

// A rule of an --exclude option that does not read ends the reading.
void addRule(CommandLine& c, const char* option, const Status& added) {
  // A successful Status leaves the command as it was. Otherwise the option's name and the Status
  // reason form the error message.
  if (!added.isOk()) {
    c = failure("option '--" + std::string(option) + "': " + added.reason());
  }
}

// "+HH:MM" or "-HH:MM" as minutes east of UTC, up to 14 hours either way.
std::optional<std::int32_t> utcOffsetMinutes(std::string_view text) {
  // Returns -1 for a non-digit, so a single check below catches any bad character.
  const auto digit = [&](std::size_t i) {
    return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
  };
  // The exact shape is checked first, which keeps every index that digit uses within the text.
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') ||
      text[3] != ':') {
    return std::nullopt;
  }
  for (std::size_t i : {1, 2, 4, 5}) {
    if (digit(i) < 0) return std::nullopt;
  }
  const int hours = digit(1) * 10 + digit(2);
  const int minutes = digit(4) * 10 + digit(5);
  // For example "+05:30" gives 330 and "-14:00" gives -840, while "+14:01" (841 minutes) and
  // "+03:60" are refused.
  if (minutes > 59 || hours * 60 + minutes > 14 * 60) return std::nullopt;
  return (text[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

enum class Argument { kNone, kRequired, kOptional };

// One entry of the option table: a long name, an optional short letter, whether it takes a value,
// and either an apply function or an output kind.
struct Option {
  std::string_view longName;
  char shortName;  // '\0' for none
  Argument argument;
  // Null for an output's option, which names its file.
  void (*apply)(CommandLine& command, const std::string& value);
  const OutputKind* output = nullptr;
};

// Lookups take the first entry that matches, and these fixed options come before the output
// options, so a fixed option wins over an output option of the same name.
constexpr Option kOptions[] = {
    {"directory", 'C', Argument::kRequired,
     [](CommandLine& c, const std::string& dir) {
       // Each -C is kept, in the order given.
       c.directories.push_back(dir);
     }},
    {"no-wait", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) { c.options.waitForKey = false; }},
    {"icons", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       // --icons and --no-icons each clear the other's flag, so the one given last wins.
       c.options.writeIcons = true;
       c.options.noIcons = false;
     }},
    {"no-icons", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       c.options.noIcons = true;
       c.options.writeIcons = false;
     }},
    {"base", 'o', Argument::kRequired,
     [](CommandLine& c, const std::string& base) {
       c.options.outputBase = base;
     }},
    {"ext", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& ext) {
       c.options.outputExtension = ext;
     }},
    {"rows", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& rows) {
       // Kept as text here; nothing in this file checks that the value is a number.
       c.options.recordsPerPage = rows;
     }},
    {"title", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& title) {
       c.options.pageTitle = title;
     }},
    {"merge", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) { c.options.merge = true; }},
    {"position", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& rule) {
       if (rule == "strongest") {
         c.options.position = PositionRule::kStrongest;
       } else if (rule == "estimated") {
         c.options.position = PositionRule::kEstimated;
       } else {
         // Any other word replaces the command with an error, and the parse returns at once.
         c = failure("option '--position': \"" + rule +
                     "\" is not strongest or estimated");
       }
     }},
    {"no-track", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) { c.options.track = false; }},
    {"exclude-near", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& place) {
       addRule(c, "exclude-near", c.options.exclusions.addNear(place));
     }},
    {"exclude-ssid", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& ssid) {
       c.options.exclusions.addSsid(ssid);
     }},
    {"exclude-bssid", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& mac) {
       addRule(c, "exclude-bssid", c.options.exclusions.addBssid(mac));
     }},
    {"input-utc-offset", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& offset) {
       // The field is set even when the text does not read; the failure that follows replaces the
       // whole command anyway.
       c.options.inputUtcOffsetMinutes = utcOffsetMinutes(offset);
       if (!c.options.inputUtcOffsetMinutes) {
         c = failure("option '--input-utc-offset': \"" + offset +
                     "\" is not +HH:MM or -HH:MM");
       }
     }},
    {"exclude-from", '\0', Argument::kRequired,
     [](CommandLine& c, const std::string& file) {
       c.options.exclusionFiles.push_back(file);
     }},
    {"help", 'h', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       // Help and version only set the action and message; the parse returns as soon as it sees
       // that the action is no longer kRun.
       c.action = CommandAction::kHelp;
       c.message = usage();
     }},
    {"version", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       c.action = CommandAction::kVersion;
       c.message = "quorvel " + std::string(kVersion) + "\n" + "SQLite " +
                   std::string(sqliteVersion()) + "\n" +
                   std::string(kVersionNotice);
     }},
};

// The options above and the --NAME[=FILE] of each output.
const std::vector<Option>& allOptions() {
  // Built once, on the first call. Each output option takes an optional value and has no short
  // letter and no apply function.
  static const std::vector<Option> options = [] {
    std::vector<Option> all(std::begin(kOptions), std::end(kOptions));
    for (const OutputKind& kind : outputKinds()) {
      all.push_back({kind.option, '\0', Argument::kOptional, nullptr, &kind});
    }
    return all;
  }();
  return options;
}

// The pointer returned points into the static vector, so it stays valid between calls; null means
// no option matched.
const Option* findOption(auto matches) {
  const std::vector<Option>& options = allOptions();
  const auto found = std::find_if(options.begin(), options.end(), matches);
  return found == options.end() ? nullptr : &*found;
}

void applyOption(const Option& option, CommandLine& command,
                 const std::string& value) {
  // An output option stores its value under its option name; it is empty when given without "=",
  // and a repeat overwrites the earlier value.
  if (option.output != nullptr) {
    command.options.outputs[std::string(option.output->option)] = value;
  } else {
    option.apply(command, value);
  }
}

}  // namespace

// As getopt_long does it: options may come in any order and before or
// after operands, "--" ends them, the first error or --help / --version
// ends the reading.  The operands are the input files, in order.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  bool optionsEnded = false;
  // An optional value goes with "=": the option that was just given
  // without one, for the hint when the next argument was meant as its.
  std::string valueless;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The swap hands the previous argument's valueless option name to this argument and clears it,
    // so the hint only ever reaches the argument right after that option.
    std::string before;
    before.swap(valueless);
    // Arguments after "--", a lone "-", and any argument not starting with '-' are all operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      command.options.inputs.push_back({arg, before});
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const Option* option;
    std::string value;
    if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      // For "--base=x", equals is 6 and the length 4 gives "base". Without "=", npos takes the
      // rest of the argument.
      const std::string_view name = std::string_view(arg).substr(
          2, equals == std::string::npos ? equals : equals - 2);
      option = findOption([&](const Option& o) { return o.longName == name; });
      if (!option) return failure("unrecognized option '" + arg + "'");
      const std::string spelt = "'--" + std::string(name) + "'";
      if (equals != std::string::npos) {
        if (option->argument == Argument::kNone) {
          return failure("option " + spelt + " doesn't allow an argument");
        }
        value = arg.substr(equals + 1);
      } else if (option->argument == Argument::kOptional) {
        valueless = "--" + std::string(name);
      } else if (option->argument == Argument::kRequired) {
        if (i + 1 == args.size()) {
          return failure("option " + spelt + " requires an argument");
        }
        // The separate next argument is consumed as the value and skipped by the loop.
        value = args[++i];
      }
    } else {
      // Short options may be grouped; one that takes a value takes the
      // rest of the argument, or else the next argument.
      std::size_t at = 1;
      // For example, "-Cdir" stops at 'C' because it takes a value and gives "dir". In "-hC", -h
      // is applied first and the parse returns before 'C' is read.
      for (;;) {
        const char letter = arg[at];
        option =
            findOption([&](const Option& o) { return o.shortName == letter; });
        if (!option) {
          return failure("invalid option -- '" + std::string(1, letter) + "'");
        }
        if (option->argument != Argument::kNone || at + 1 == arg.size()) break;
        // Earlier letters in a group take no value, so they are applied with an empty one.
        applyOption(*option, command, "");
        if (command.action != CommandAction::kRun) return command;
        ++at;
      }
      // Only an option that takes a value can stop with letters after it, so any rest of the
      // argument is its value.
      if (at + 1 < arg.size()) {
        value = arg.substr(at + 1);
      } else if (option->argument == Argument::kRequired) {
        if (i + 1 == args.size()) {
          return failure("option requires an argument -- '" +
                         std::string(1, arg[at]) + "'");
        }
        value = args[++i];
      }
    }
    // This applies the long option, or the last letter of a short group.
    applyOption(*option, command, value);
    if (command.action != CommandAction::kRun) return command;
  }
  return command;
}

}  // namespace quorvel
