// One whole conversion, as the user sees it: greeting, settings from
// "quorvel.ini" and the options, the counting pass and the page pass over
// the survey files (the summaries, logs and WiGLE files named on the
// command line, or the summary quorvel.ini names), progress on the
// console, farewell, and the wait for one key.  The run creates the page
// files and the outputs of the output table the options ask for (never
// over one of its inputs or another output of the same run), and looks
// each row's maker up in "macs.dat" (with files named, the first maker
// table of the places a run on files looks in); every name is taken relative to
// the file system it is given.  A failed status from any of them becomes the
// console line of its error (run_error.h) and the line on standard error
// here.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "record/sighting_stats.h"
#include "run/exclusions.h"

namespace quorvel {

// Exit statuses of a run.
enum class ExitStatus : int {
  kComplete = 0,      // every page written
  kFailed = 1,        // ended on an error message
  kPagesMissing = 2,  // completed, but a later page file was not created
};

// What the command line may change about a run; the defaults are the run
// with no arguments.
struct RunOptions {
  bool waitForKey = true;  // the final wait, where a terminal allows it
  // The outputs beside the pages, by the option of their row in the output
  // table ("kml"): the file it names, or empty for its default name.
  std::map<std::string, std::string, std::less<>> outputs;
  // The page icons written beside page 1, where no file of their name
  // stands: asked for (--icons), or a run on files not told otherwise
  // (--no-icons).
  bool writeIcons = false;
  bool noIcons = false;

  // The survey files named on the command line, in order; none for the
  // summary of quorvel.ini.
  struct Input {
    std::string path;
    // The output option ("--kml") written just before it without "=",
    // whose value it may have been meant as; empty for none.
    std::string afterOption;
  };
  std::vector<Input> inputs;
  // The settings that win over quorvel.ini (and its defaults with inputs).
  std::optional<std::string> outputBase;
  std::optional<std::string> outputExtension;
  std::optional<std::string> recordsPerPage;
  std::optional<std::string> pageTitle;
  // One row per network across all inputs.
  bool merge = false;
  // The position each network is given: the fix of its strongest sighting
  // (the inputs' own rule), or the estimate from all its sightings.
  PositionRule position = PositionRule::kStrongest;
  // The drive's track on the maps and the overview; false: none.
  bool track = true;
  // Minutes east of UTC of the local times inputs write without a zone
  // (airodump-ng's); none: the machine's zone.
  std::optional<std::int32_t> inputUtcOffsetMinutes;
  // The privacy rules given as options, and the files of more of them.
  Exclusions exclusions;
  std::vector<std::string> exclusionFiles;

  // Whether anything here changes the run from quorvel.ini's own (the
  // wait for a key does not): such a run tells what it wrote.
  bool changeTheRun() const {
    return !outputs.empty() || writeIcons || noIcons || !inputs.empty() ||
           outputBase || outputExtension || recordsPerPage || pageTitle ||
           merge || position != PositionRule::kStrongest || !track ||
           !exclusions.empty() || !exclusionFiles.empty();
  }
};

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options = {});

}  // namespace quorvel
