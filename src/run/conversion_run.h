// One whole conversion, as the user sees it: greeting, settings from
// "quorvel.ini", the counting pass and the page pass over the summary or
// log it names, progress on the console, farewell, and the wait for one
// key.  The run opens the settings file and the summary, creates the
// page files, the maps and the report files the options ask for (never
// over one of its inputs or another output of the same run), and looks each
// row's maker up in "macs.dat"; every name is taken relative to the file system
// it is given.  A failed status from any of them becomes the console
// message and the line on standard error here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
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
  // The maps to write beside the pages: empty for BASE.kml / BASE.gpx, a
  // name otherwise; nothing for no map.
  std::optional<std::string> kmlPath;
  std::optional<std::string> gpxPath;
  // The overview page: empty for BASE-overview.html, a name otherwise;
  // nothing for none.
  std::optional<std::string> overviewPath;
  // The network table as CSV and the map as GeoJSON: empty for
  // BASE-networks.csv / BASE.geojson, a name otherwise; nothing for none.
  std::optional<std::string> csvPath;
  std::optional<std::string> geojsonPath;
  // The page icons written beside page 1 (and beside the KML map), where
  // no file of their name stands.
  bool writeIcons = false;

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
  // The privacy rules given as options, and the files of more of them.
  Exclusions exclusions;
  std::vector<std::string> exclusionFiles;
};

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options = {});

}  // namespace quorvel
