#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/file_system.h"

namespace quorvel {
namespace {

// Somebody may be reading a terminal, a pipe or a socket as it is written.
bool isWatched(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return true;
  return ::isatty(fd) == 1 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

}  // namespace

SystemConsole::SystemConsole()
    : Console(::isatty(STDOUT_FILENO) == 1, isWatched(STDOUT_FILENO)) {}

void SystemConsole::emit(std::string_view text) {
  // When nobody is listening the conversion goes on regardless.
  writeFile(STDOUT_FILENO, text.data(), text.size());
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
