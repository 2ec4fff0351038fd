// The command line of quorvel, read by the GNU rules before anything else
// happens: what to do, and the options of the run.  An option is one row
// of the table in command_line.cc that sets a field of RunOptions, or the
// option of an output of the output table (output_table.h); the run itself
// never sees the arguments.
#pragma once

#include <string>
#include <vector>

#include "run/conversion_run.h"

namespace quorvel {

enum class CommandAction {
  kRun,      // convert, with `options` in `directories`
  kHelp,     // print `message` (the usage) on standard output, status 0
  kVersion,  // print `message` (the version) on standard output, status 0
  kError,    // print `message` on standard error, status 1
};

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  RunOptions options;
  // The folders of -C / --directory to enter before the run, in order; a
  // relative one is taken from the one before it.
  std::vector<std::string> directories;
  // The text to print for the actions other than kRun, line ends included.
  // For kError: the one line naming the argument, and the pointer to
  // --help.
  std::string message;
};

// `args` are the arguments after the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace quorvel
