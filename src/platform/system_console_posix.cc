#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace quorvel {
namespace {

ConsoleKind kindOf(int fd) {
  if (::isatty(fd) == 1) return ConsoleKind::kTerminal;
  struct stat st;
  // Somebody may be reading a pipe or a socket as it is written.
  if (::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    return ConsoleKind::kWatched;
  }
  return ConsoleKind::kFile;
}

// When nobody is listening the conversion goes on regardless.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

SystemConsole::SystemConsole() : Console(kindOf(STDOUT_FILENO)) {}

void SystemConsole::emit(std::string_view text) {
  writeAll(STDOUT_FILENO, text);
}

void SystemConsole::emitError(std::string_view text) {
  writeAll(STDERR_FILENO, text);
}

bool SystemConsole::readInput() {
  char c;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace quorvel
