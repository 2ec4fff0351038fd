#include "platform/console.h"

#include <unistd.h>

#include <cerrno>

namespace quorvel {
namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

}  // namespace

void Console::write(std::string_view text) {
  pending_.append(text);
  if (!text.empty()) lineHoldsText_ = text.back() != '\n';
  if (pending_.empty()) return;
  emit(pending_);
  pending_.clear();
}

void Console::clear() {
  if (isTerminal_) {
    pending_.append(kClearScreen);
  } else if (lineHoldsText_) {
    pending_.push_back('\n');
  }
  lineHoldsText_ = false;
}

SystemConsole::SystemConsole() : Console(::isatty(STDOUT_FILENO) == 1) {}

void SystemConsole::emit(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // Nobody is listening; the conversion goes on regardless.
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool SystemConsole::readCharacter() {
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

bool RecordingConsole::readCharacter() {
  if (input_.empty()) return false;
  input_.erase(0, 1);
  return true;
}

}  // namespace quorvel
