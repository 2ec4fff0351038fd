// The quorvel program: converts the survey summary named in quorvel.ini
// into linked HTML pages.
#include <csignal>

#include "platform/console.h"
#include "platform/file_system.h"
#include "run/conversion_run.h"

int main() {
#ifdef SIGPIPE
  // A closed console must not end the run half way through a page.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  quorvel::SystemFileSystem files;
  quorvel::SystemConsole console;
  return static_cast<int>(quorvel::runConversion(files, console));
}
