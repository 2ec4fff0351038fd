#include "platform/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace quorvel {
namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr auto kLogInterval = std::chrono::milliseconds(100);
constexpr std::size_t kLogBuffer = 64 * 1024;

}  // namespace

void Console::write(std::string_view text) {
  pending_.append(text);
  if (!text.empty()) lineHoldsText_ = text.back() != '\n';
  if (immediate_ || pending_.size() >= kLogBuffer ||
      std::chrono::steady_clock::now() - lastEmit_ >= kLogInterval) {
    flush();
  }
}

void Console::flush() {
  lastEmit_ = std::chrono::steady_clock::now();
  if (pending_.empty()) return;
  emit(pending_);
  pending_.clear();
}

bool Console::readCharacter() {
  flush();
  return readInput();
}

void Console::clear() {
  if (isTerminal_) {
    pending_.append(kClearScreen);
  } else if (lineHoldsText_) {
    pending_.push_back('\n');
  }
  lineHoldsText_ = false;
}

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

void RecordingConsole::emit(std::string_view text) {
  transcript_.append(text);
  ++writes_;
}

bool RecordingConsole::readInput() {
  if (input_.empty()) return false;
  input_.erase(0, 1);
  return true;
}

}  // namespace quorvel
