// The quorvel program: converts the survey files named on the command line
// (summaries, logs, WiGLE files), or else the summary named in quorvel.ini,
// into linked HTML pages and the outputs its options ask for.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/standard_handles.h"
#include "run/command_line.h"
#include "run/conversion_run.h"

namespace {

// The usage, the version or the complaint about an argument, before the
// console takes the standard handles over.
int answer(const quorvel::CommandLine& command) {
  if (command.action == quorvel::CommandAction::kError) {
    std::fputs(command.message.c_str(), stderr);
    return 1;
  }
  std::fputs(command.message.c_str(), stdout);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "quorvel: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

bool enterDirectory(const std::string& dir) {
#ifdef _WIN32
  if (::_chdir(dir.c_str()) == 0) return true;
#else
  if (::chdir(dir.c_str()) == 0) return true;
#endif
  std::fprintf(stderr, "quorvel: cannot change to directory '%s': %s\n",
               dir.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything opens a file or writes: a closed standard handle would
  // become the first page, and the console would write into it.
  quorvel::openClosedStandardHandles();
#ifdef SIGPIPE
  // A closed console must not end the run half way through a page.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // Nor a limit on the size of files (ulimit -f): the write past it fails,
  // and the run ends on that error with its message.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const quorvel::CommandLine command = quorvel::parseCommandLine(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (command.action != quorvel::CommandAction::kRun) return answer(command);
  for (const std::string& dir : command.directories) {
    if (!enterDirectory(dir)) return 1;
  }
  quorvel::SystemFileSystem files;
  quorvel::SystemConsole console;
  return static_cast<int>(
      quorvel::runConversion(files, console, command.options));
}
