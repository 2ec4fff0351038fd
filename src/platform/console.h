// The console the conversion talks to: text out, a window clear, and the
// one character read at the end.  `SystemConsole` is standard output and
// standard input; `RecordingConsole` keeps a transcript for tests.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

class Console {
 public:
  virtual ~Console() = default;

  // Writes `text`, together with any clear requested before it, in one
  // piece.
  void write(std::string_view text);

  // Empties the console window before the next text.  On a terminal this
  // is the ANSI cursor-home and erase-display sequence.  Elsewhere (a
  // pipe, a file) it becomes a line break when the current line holds
  // text and nothing when it is empty, so a log reads one line per clear.
  void clear();

  // Reads one character; returns false at the end of the input.
  virtual bool readCharacter() = 0;

 protected:
  explicit Console(bool isTerminal) : isTerminal_(isTerminal) {}

  // Delivers text to the device.
  virtual void emit(std::string_view text) = 0;

 private:
  bool isTerminal_;
  bool lineHoldsText_ = false;
  std::string pending_;
};

// Standard output and standard input of the process.
class SystemConsole : public Console {
 public:
  SystemConsole();
  bool readCharacter() override;

 protected:
  void emit(std::string_view text) override;
};

// Keeps everything written, for tests.  `input` is what the final read
// finds.
class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(bool isTerminal = false, std::string input = "")
      : Console(isTerminal), input_(std::move(input)) {}
  bool readCharacter() override;
  const std::string& transcript() const { return transcript_; }
  int writes() const { return writes_; }

 protected:
  void emit(std::string_view text) override;

 private:
  std::string input_;
  std::string transcript_;
  int writes_ = 0;
};

}  // namespace quorvel
