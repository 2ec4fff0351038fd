// The console the conversion talks to: text out, a window clear, and the
// one character read at the end.  `SystemConsole` is standard output and
// standard input; `RecordingConsole` keeps a transcript for tests.
//
// On a terminal or a pipe, where somebody may be watching, every write goes
// out at once, the clear with the text that follows it, so each progress
// line is one write.  Written to a file (or the null device), text is
// collected and goes out at least every tenth of a second, so a long run
// does not pay a system call per access point.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvel {

class Console {
 public:
  virtual ~Console() = default;

  void write(std::string_view text);

  // Empties the console window before the next text.  On a terminal this
  // is the ANSI cursor-home and erase-display sequence.  Elsewhere it
  // becomes a line break when the current line holds text and nothing when
  // it is empty, so a log reads one line per clear.
  void clear();

  // Sends out everything written so far.
  void flush();

  // Reads one character, after sending out what was written; returns false
  // at the end of the input.
  bool readCharacter();

 protected:
  // `immediate`: every write goes out at once.
  Console(bool isTerminal, bool immediate)
      : isTerminal_(isTerminal), immediate_(immediate) {}

  // Delivers text to the device.
  virtual void emit(std::string_view text) = 0;
  virtual bool readInput() = 0;

  // Empties a terminal's window.  The ANSI sequence, sent with the text
  // that follows it, unless the platform has a call of its own.
  virtual void clearWindow();

 private:
  bool isTerminal_;
  bool immediate_;
  bool lineHoldsText_ = false;
  std::string pending_;
  std::chrono::steady_clock::time_point lastEmit_ =
      std::chrono::steady_clock::now();
};

// Standard output and standard input of the process; one implementation
// for POSIX, one for Windows.
class SystemConsole : public Console {
 public:
  SystemConsole();
  ~SystemConsole() override { flush(); }

 protected:
  void emit(std::string_view text) override;
  bool readInput() override;
#ifdef _WIN32
  void clearWindow() override;
#endif
};

// Keeps everything written, for tests.  `input` is what the final read
// finds.
class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(bool isTerminal = false, std::string input = "")
      : Console(isTerminal, isTerminal), input_(std::move(input)) {}
  const std::string& transcript() {
    flush();
    return transcript_;
  }
  int writes() const { return writes_; }

 protected:
  void emit(std::string_view text) override;
  bool readInput() override;

 private:
  std::string input_;
  std::string transcript_;
  int writes_ = 0;
};

}  // namespace quorvel
