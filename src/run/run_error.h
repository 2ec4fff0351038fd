// The errors that end a run, each with its number and the one console line
// that says it; the reason goes to standard error beside it.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace quorvel {

enum class RunError {
  kSettings,        // quorvel.ini could not be read
  kInput,           // an input or an exclusion file could not be opened
  kPageCreate,      // page 1, or the folders of the pages, could not be made
  kTable,           // macs.dat could not be read
  kRecordsPerPage,  // the settings ask for fewer than one row a page
  kPageWrite,       // a page could not be written or closed
  kInputRead,       // an input failed or changed while it was read
  kMapWrite,        // a map could not be created, written or closed
  kReportWrite,     // likewise a report file, or an icon
};

// The console line of `error`; its number is its place in the list.
constexpr std::string_view consoleLineOf(RunError error) {
  constexpr std::string_view kLines[] = {
      "Error 0: Unable to open quorvel.ini!",
      "Error 1: Unable to open input file!",
      "Error 2: Unable to open output file!",
      "Error 3: Unable to open macs.dat!",
      "Error 4: Records per page must be at least 1!",
      "Error 5: Unable to write output file!",
      "Error 6: Unable to read input file!",
      "Error 7: Unable to write map file!",
      "Error 8: Unable to write report file!",
  };
  static_assert(std::size(kLines) ==
                static_cast<std::size_t>(RunError::kReportWrite) + 1);
  return kLines[static_cast<std::size_t>(error)];
}

}  // namespace quorvel
