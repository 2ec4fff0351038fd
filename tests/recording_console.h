// A console that keeps what the run writes, for tests: the standard output
// transcript, the lines on standard error, and what the final read finds.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace quorvel::testing {

class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(ConsoleKind kind = ConsoleKind::kFile,
                            std::string input = "")
      : Console(kind), input_(std::move(input)) {}

  const std::string& transcript() {
    flush();
    return transcript_;
  }
  const std::string& errors() const { return errors_; }
  // How many times text was handed to the device.
  int writes() const { return writes_; }

 protected:
  void emit(std::string_view text) override {
    transcript_.append(text);
    ++writes_;
  }
  void emitError(std::string_view text) override { errors_.append(text); }
  bool readInput() override {
    if (input_.empty()) return false;
    input_.erase(0, 1);
    return true;
  }

 private:
  std::string input_;
  std::string transcript_;
  std::string errors_;
  int writes_ = 0;
};

}  // namespace quorvel::testing
