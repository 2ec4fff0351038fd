// POSIX: the final key is read from the terminal in non-canonical mode
// without echo, and the terminal's own settings are put back afterwards,
// also when the program is ended by a signal during the wait.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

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

// The signals that end the program while it waits, with the terminal's
// settings to put back before they do.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};
termios savedTerminal;

void restoreAndReraise(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  // The handler was reset to the default action on entry.
  ::raise(signal);
}

// Sets the handler for the ending signals that are not ignored, and puts
// the earlier handlers back when it goes.
class TerminalRestorer {
 public:
  explicit TerminalRestorer(const termios& saved) {
    savedTerminal = saved;
    struct sigaction restore = {};
    restore.sa_handler = restoreAndReraise;
    restore.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      installed_[i] = previous_[i].sa_handler != SIG_IGN &&
                      ::sigaction(kEndingSignals[i], &restore, nullptr) == 0;
    }
  }
  ~TerminalRestorer() {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }
  TerminalRestorer(const TerminalRestorer&) = delete;
  TerminalRestorer& operator=(const TerminalRestorer&) = delete;

 private:
  struct sigaction previous_[std::size(kEndingSignals)];
  bool installed_[std::size(kEndingSignals)] = {};
};

}  // namespace

SystemConsole::SystemConsole() : Console(kindOf(STDOUT_FILENO)) {}

void SystemConsole::emit(std::string_view text) {
  writeAll(STDOUT_FILENO, text);
}

void SystemConsole::emitError(std::string_view text) {
  writeAll(STDERR_FILENO, text);
}

bool SystemConsole::inputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

void SystemConsole::readKey() {
  // Started in the background of its terminal, the program would be
  // stopped by the read; nobody is there to press the key.
  if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
  termios saved;
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  {
    TerminalRestorer restorer(saved);
    // What was typed before the question is no answer to it.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &oneKey) != 0) return;
    char c;
    while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
    // The restorer's TCSAFLUSH drops the rest of a key that sends several
    // bytes (an arrow key) and whatever was typed with it, so none of it
    // reaches the shell.
  }
}

}  // namespace quorvel
