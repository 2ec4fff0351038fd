#include "platform/console.h"

namespace quorvel {
namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr auto kLogInterval = std::chrono::milliseconds(100);
constexpr std::size_t kLogBuffer = 64 * 1024;

}  // namespace

void Console::write(std::string_view text) {
  pending_.append(text);
  if (!text.empty()) lineHoldsText_ = text.back() != '\n';
  if (kind_ != ConsoleKind::kFile || pending_.size() >= kLogBuffer ||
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

void Console::writeError(std::string_view line) {
  flush();
  std::string text(line);
  text.push_back('\n');
  emitError(text);
}

bool Console::readCharacter() {
  flush();
  return readInput();
}

void Console::clearWindow() { pending_.append(kClearScreen); }

void Console::clear() {
  if (kind_ == ConsoleKind::kTerminal) {
    clearWindow();
  } else if (lineHoldsText_) {
    pending_.push_back('\n');
  }
  lineHoldsText_ = false;
}

}  // namespace quorvel
