// One whole conversion, as the user sees it: greeting, settings from
// "quorvel.ini" in the working directory, the counting pass and the page
// pass over the summary it names, progress on the console, farewell, and
// the wait for one character.  Every file is opened and closed here.
#pragma once

#include "platform/console.h"

namespace quorvel {

// Exit statuses of a run.
enum ExitStatus : int {
  kRunComplete = 0,      // every page written
  kRunFailed = 1,        // ended on an error message
  kRunPagesMissing = 2,  // completed, but a later page file was not created
};

// Runs the conversion in the working directory and returns its exit status.
int runConversion(Console& console);

}  // namespace quorvel
