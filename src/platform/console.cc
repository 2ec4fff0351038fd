/*
 * Collects output in pending_ and decides when it reaches the device: at once on a terminal or a
 * pipe, and for a file once 64 KiB are waiting or 100 ms have passed. Clears and progress lines go
 * through the same buffer. On a terminal a progress line arriving within 50 ms of the last one
 * shown is parked in heldProgress_, and every other public call shows it first.
 */
#include "platform/console.h"

#include <utility>

namespace quorvel {
namespace {

constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr auto kLogInterval = std::chrono::milliseconds(100);
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
constexpr std::size_t kLogBuffer = 64 * 1024;

}  // namespace

Console::Console(ConsoleKind kind) : kind_(kind), lastEmit_(clock_()) {}

void Console::setClock(Clock clock) {
  clock_ = std::move(clock);
  lastEmit_ = clock_();
  lastProgress_.reset();
}

void Console::write(std::string_view text) {
  showHeldProgress();
  pending_.append(text);
  // Empty text leaves lineHoldsText_ as it was, so a later clear still sees the last real byte.
  if (!text.empty()) lineHoldsText_ = text.back() != '\n';
  if (kind_ != ConsoleKind::kFile || pending_.size() >= kLogBuffer ||
      clock_() - lastEmit_ >= kLogInterval) {
    flush();
  }
}

void Console::flush() {
  // Reset even when nothing is pending, so the 100 ms count starts from the latest flush.
  lastEmit_ = clock_();
  if (pending_.empty()) return;
  emit(pending_);
  pending_.clear();
}

void Console::writeError(std::string_view line) {
  showHeldProgress();
  flush();
  std::string text(line);
  text.push_back('\n');
  emitError(text);
}

void Console::waitForKey() {
  showHeldProgress();
  flush();
  if (kind_ == ConsoleKind::kTerminal && inputIsTerminal()) readKey();
}

// Only appended, so the sequence leaves in the same emit as the text after it.
void Console::clearWindow() { pending_.append(kClearScreen); }

void Console::clear() {
  showHeldProgress();
  if (kind_ == ConsoleKind::kTerminal) {
    clearWindow();
  } else if (lineHoldsText_) {
    pending_.push_back('\n');
  }
  lineHoldsText_ = false;
}

void Console::showProgress(std::string_view line) {
  if (kind_ == ConsoleKind::kTerminal && lastProgress_ &&
      clock_() - *lastProgress_ < kProgressInterval) {
    if (heldProgress_) {
      heldProgress_->assign(line);  // keeps its buffer, row after row
    } else {
      heldProgress_.emplace(line);
    }
    return;
  }
  heldProgress_.reset();
  showProgressNow(line);
}

void Console::showHeldProgress() {
  if (!heldProgress_) return;
  // Reset before showing, because clear() and write() inside showProgressNow call showHeldProgress
  // again.
  const std::string line = std::move(*heldProgress_);
  heldProgress_.reset();
  showProgressNow(line);
}

void Console::showProgressNow(std::string_view line) {
  clear();
  write(line);
  // Set only on a terminal, so showProgress never holds a line anywhere else.
  if (kind_ == ConsoleKind::kTerminal) lastProgress_ = clock_();
}

}  // namespace quorvel
