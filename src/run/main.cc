// The quorvel program: converts the survey summary named in quorvel.ini
// into linked HTML pages.
#include <csignal>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/standard_handles.h"
#include "run/conversion_run.h"

int main() {
  // Before anything opens a file: a closed standard handle would become
  // the first page, and the console would write into it.
  quorvel::openClosedStandardHandles();
#ifdef SIGPIPE
  // A closed console must not end the run half way through a page.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  quorvel::SystemFileSystem files;
  quorvel::SystemConsole console;
  return static_cast<int>(quorvel::runConversion(files, console));
}
