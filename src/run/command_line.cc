#include "run/command_line.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "version.h"

namespace quorvel {
namespace {

constexpr std::string_view kUsage =
    "Usage: quorvel [OPTION]...\n"
    "Converts the Wi-Fi survey summary named in quorvel.ini into linked HTML\n"
    "pages, with the makers of the radios from macs.dat.  Both files are in\n"
    "the working directory; the pages are written where quorvel.ini says.\n"
    "\n"
    "  -C, --directory=DIR  run in DIR: quorvel.ini, the summary, macs.dat\n"
    "                         and the pages are all taken relative to it\n"
    "      --no-wait        end without waiting for a key\n"
    "      --kml[=FILE]     also write a KML map, to FILE or else BASE.kml\n"
    "      --gpx[=FILE]     also write GPX waypoints, to FILE or else "
    "BASE.gpx\n"
    "      --overview[=FILE]  also write one offline page of totals, a map\n"
    "                         and a searchable table, to FILE or else\n"
    "                         BASE-overview.html\n"
    "      --csv[=FILE]     also write the networks as CSV, to FILE or else\n"
    "                         BASE-networks.csv\n"
    "      --geojson[=FILE] also write a GeoJSON map, to FILE or else\n"
    "                         BASE.geojson\n"
    "      --icons          also write the page icons beside the pages (and\n"
    "                         the KML map) where no file of their name stands\n"
    "      --help           show this help and end\n"
    "      --version        show the version and end\n"
    "\n"
    "At the end the program waits for one key, but only when standard input\n"
    "and standard output are both a terminal.\n"
    "\n"
    "Exit status: 0 when every page was written, 1 on an error or a wrong\n"
    "argument, 2 when a later page could not be created.\n"
    "See quorvel(1) for the settings file and the messages.\n";

enum class Argument { kNone, kRequired, kOptional };

struct Option {
  std::string_view longName;
  char shortName;  // '\0' for none
  Argument argument;
  void (*apply)(CommandLine& command, const std::string& value);
};

constexpr Option kOptions[] = {
    {"directory", 'C', Argument::kRequired,
     [](CommandLine& c, const std::string& dir) {
       c.directories.push_back(dir);
     }},
    {"no-wait", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) { c.options.waitForKey = false; }},
    {"kml", '\0', Argument::kOptional,
     [](CommandLine& c, const std::string& file) { c.options.kmlPath = file; }},
    {"gpx", '\0', Argument::kOptional,
     [](CommandLine& c, const std::string& file) { c.options.gpxPath = file; }},
    {"overview", '\0', Argument::kOptional,
     [](CommandLine& c, const std::string& file) {
       c.options.overviewPath = file;
     }},
    {"csv", '\0', Argument::kOptional,
     [](CommandLine& c, const std::string& file) { c.options.csvPath = file; }},
    {"geojson", '\0', Argument::kOptional,
     [](CommandLine& c, const std::string& file) {
       c.options.geojsonPath = file;
     }},
    {"icons", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) { c.options.writeIcons = true; }},
    {"help", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       c.action = CommandAction::kHelp;
       c.message = kUsage;
     }},
    {"version", '\0', Argument::kNone,
     [](CommandLine& c, const std::string&) {
       c.action = CommandAction::kVersion;
       c.message = "quorvel " + std::string(kVersion) + "\n" +
                   std::string(kVersionNotice);
     }},
};

const Option* findOption(auto matches) {
  const Option* found =
      std::find_if(std::begin(kOptions), std::end(kOptions), matches);
  return found == std::end(kOptions) ? nullptr : found;
}

CommandLine failure(const std::string& what) {
  CommandLine command;
  command.action = CommandAction::kError;
  command.message =
      "quorvel: " + what + "\nTry 'quorvel --help' for more information.\n";
  return command;
}

}  // namespace

// As getopt_long does it: options may come in any order and before or
// after operands, "--" ends them, the first error or --help / --version
// ends the reading.  The program takes no operands: the files it reads are
// named in quorvel.ini.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  const std::string* operand = nullptr;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (!operand) operand = &arg;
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
      } else if (option->argument == Argument::kRequired) {
        if (i + 1 == args.size()) {
          return failure("option " + spelt + " requires an argument");
        }
        value = args[++i];
      }
    } else {
      // Short options may be grouped; one that takes a value takes the
      // rest of the argument, or else the next argument.
      std::size_t at = 1;
      for (;;) {
        const char letter = arg[at];
        option =
            findOption([&](const Option& o) { return o.shortName == letter; });
        if (!option) {
          return failure("invalid option -- '" + std::string(1, letter) + "'");
        }
        if (option->argument != Argument::kNone || at + 1 == arg.size()) break;
        option->apply(command, "");
        if (command.action != CommandAction::kRun) return command;
        ++at;
      }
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
    option->apply(command, value);
    if (command.action != CommandAction::kRun) return command;
  }
  if (operand) {
    return failure("unexpected argument '" + *operand + "'");
  }
  return command;
}

}  // namespace quorvel
