// A console that keeps what the run writes, for tests: the standard output
// transcript, the lines on standard error, and what the final wait takes
// from the input.  Its clock can be stopped and moved by hand.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"

namespace quorvel::testing {

class RecordingConsole : public Console {
 public:
  // `input` is what the keyboard holds; standard input counts as a
  // terminal when the console is one, unless `inputIsTerminal` says.
  explicit RecordingConsole(ConsoleKind kind = ConsoleKind::kFile,
                            std::string input = "")
      : Console(kind),
        input_(std::move(input)),
        inputTerminal_(kind == ConsoleKind::kTerminal) {}

  const std::string& transcript() {
    flush();
    return transcript_;
  }
  const std::string& errors() const { return errors_; }
  // How many times text was handed to the device.
  int writes() const { return writes_; }
  // What no wait has taken from the input.
  const std::string& unreadInput() const { return input_; }

  void setInputIsTerminal(bool terminal) { inputTerminal_ = terminal; }

  // From now on time moves only by advanceClock().
  void stopClock() {
    setClock([this] { return now_; });
  }
  void advanceClock(std::chrono::milliseconds by) { now_ += by; }

 protected:
  void emit(std::string_view text) override {
    transcript_.append(text);
    ++writes_;
  }
  void emitError(std::string_view text) override { errors_.append(text); }
  bool inputIsTerminal() override { return inputTerminal_; }
  void readKey() override {
    if (!input_.empty()) input_.erase(0, 1);
  }

 private:
  std::string input_;
  bool inputTerminal_;
  std::string transcript_;
  std::string errors_;
  int writes_ = 0;
  std::chrono::steady_clock::time_point now_;
};

}  // namespace quorvel::testing
