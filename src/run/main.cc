// The quorvel program: converts the survey summary named in quorvel.ini
// into linked HTML pages.  Takes no arguments.
#include <csignal>

#include "platform/console.h"
#include "run/conversion_run.h"

int main() {
#ifdef SIGPIPE
  // A closed console must not end the run half way through a page.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  quorvel::SystemConsole console;
  return quorvel::runConversion(console);
}
