// POSIX: the final key is read from the terminal in non-canonical mode
// without echo, and the terminal's own settings are put back afterwards,
// also when the program is ended by a signal or stopped during the wait.
#include <signal.h>
#include <sys/select.h>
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

// The terminal's settings before the wait, and those of the wait: one key
// at a time, without echo.
termios savedTerminal;
termios oneKeyTerminal;
// Set while the terminal is in the wait's settings, which only a program
// in the foreground may change; a handler puts the saved settings back
// only then.
volatile sig_atomic_t oneKeySet = 0;
// Set by the handlers of the stop and continue signals, which are blocked
// except while the wait sleeps; the wait itself acts on them.
volatile sig_atomic_t stopAsked = 0;
volatile sig_atomic_t continued = 0;

// The signals that end the program while it waits, with the terminal's
// settings to put back before they do.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

void restoreAndReraise(int signal) {
  if (oneKeySet) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  // The handler was reset to the default action on entry.
  ::raise(signal);
}

void noteStop(int) { stopAsked = 1; }
void noteContinue(int) { continued = 1; }

bool inForeground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }

// The wait for one key, in the one-key settings while the program is in
// the foreground of its terminal.  Ctrl-Z (SIGTSTP) puts the saved
// settings back before the program stops; when it is continued in the
// foreground the wait's settings are set again, and continued in the
// background it sleeps without touching the terminal until it is brought
// back.  Ending signals put the saved settings back before they end it.
// Everything is undone when the wait goes.
class KeyWait {
 public:
  KeyWait(const termios& saved, const termios& oneKey) {
    savedTerminal = saved;
    oneKeyTerminal = oneKey;
    stopAsked = 0;
    continued = 0;
    struct sigaction restore = {};
    restore.sa_handler = restoreAndReraise;
    restore.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      installed_[i] = take(kEndingSignals[i], restore, &previous_[i]);
    }
    // The two are acted on only while the wait sleeps, so no stop or
    // continue is lost between a look at the flags and the sleep.
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGTSTP);
    sigaddset(&both, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &both, &previousMask_);
    sleepMask_ = previousMask_;
    sigdelset(&sleepMask_, SIGTSTP);
    sigdelset(&sleepMask_, SIGCONT);
    struct sigaction note = {};
    sigemptyset(&note.sa_mask);
    note.sa_handler = noteStop;
    // A program that ignores Ctrl-Z goes on ignoring it.
    stopTaken_ = take(SIGTSTP, note, &previousStop_);
    note.sa_handler = noteContinue;
    ::sigaction(SIGCONT, &note, &previousContinue_);
  }

  ~KeyWait() {
    // TCSAFLUSH drops the rest of a key that sends several bytes (an arrow
    // key) and whatever was typed with it, so none of it reaches the shell.
    if (oneKeySet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    oneKeySet = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    if (stopTaken_) ::sigaction(SIGTSTP, &previousStop_, nullptr);
    ::sigaction(SIGCONT, &previousContinue_, nullptr);
    // A stop asked for meanwhile takes effect here, as it would have.
    ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;

  // Drops what was typed before the question and sets the one-key mode;
  // false when the terminal refuses it.
  bool begin() {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    oneKeySet = 1;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &oneKeyTerminal) == 0) return true;
    oneKeySet = 0;
    return false;
  }

  // Returns once a key was read, or when the terminal cannot be read.
  void readOneKey() {
    for (;;) {
      if (stopAsked) stop();
      if (continued || !oneKeySet) {
        continued = 0;
        if (!resume()) return;
      }
      if (!oneKeySet) {
        // In the background, where nobody can press the key yet.  A shell
        // that brings a running job to the foreground sends it no signal,
        // so the wait looks again now and then.
        const timespec kLookAgain = {0, 100 * 1000 * 1000};
        ::pselect(0, nullptr, nullptr, nullptr, &kLookAgain, &sleepMask_);
        continue;
      }
      fd_set input;
      FD_ZERO(&input);
      FD_SET(STDIN_FILENO, &input);
      if (::pselect(STDIN_FILENO + 1, &input, nullptr, nullptr, nullptr,
                    &sleepMask_) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      char c;
      if (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) continue;
      return;
    }
  }

 private:
  static bool take(int signal, const struct sigaction& action,
                   struct sigaction* previous) {
    ::sigaction(signal, nullptr, previous);
    return previous->sa_handler != SIG_IGN &&
           ::sigaction(signal, &action, nullptr) == 0;
  }

  // Stops the program as SIGTSTP would have, with the terminal's settings
  // put back first; returns once it is continued.
  void stop() {
    stopAsked = 0;
    if (oneKeySet) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    oneKeySet = 0;
    struct sigaction stopNow = {};
    stopNow.sa_handler = SIG_DFL;
    sigemptyset(&stopNow.sa_mask);
    ::sigaction(SIGTSTP, &stopNow, nullptr);
    sigset_t onlyStop;
    sigemptyset(&onlyStop);
    sigaddset(&onlyStop, SIGTSTP);
    ::raise(SIGTSTP);  // pending, as it is blocked
    ::sigprocmask(SIG_UNBLOCK, &onlyStop, nullptr);  // stopped here
    ::sigprocmask(SIG_BLOCK, &onlyStop, nullptr);
    struct sigaction note = {};
    note.sa_handler = noteStop;
    sigemptyset(&note.sa_mask);
    ::sigaction(SIGTSTP, &note, nullptr);
    continued = 1;
  }

  // After a continue, and while in the background: the one-key mode again
  // in the foreground (a shell may have set its own settings meanwhile),
  // the terminal left alone in the background.  False when the terminal
  // is gone.
  bool resume() {
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground < 0) return false;
    if (foreground != ::getpgrp()) {
      oneKeySet = 0;
      return true;
    }
    oneKeySet = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &oneKeyTerminal) == 0) return true;
    oneKeySet = 0;
    return false;
  }

  struct sigaction previous_[std::size(kEndingSignals)];
  bool installed_[std::size(kEndingSignals)] = {};
  struct sigaction previousStop_;
  struct sigaction previousContinue_;
  bool stopTaken_ = false;
  sigset_t previousMask_;
  sigset_t sleepMask_;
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
  if (!inForeground()) return;
  termios saved;
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios oneKey = saved;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  KeyWait wait(saved, oneKey);
  if (wait.begin()) wait.readOneKey();
}

}  // namespace quorvel
