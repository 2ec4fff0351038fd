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

#include "platform/console.h"
#include "platform/file_system.h"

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
};

ExitStatus runConversion(FileSystem& files, Console& console,
                         const RunOptions& options = {});

}  // namespace quorvel
