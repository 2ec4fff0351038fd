// The console the conversion talks to: text out, a window clear, a line on
// standard error, and the one character read at the end.  `SystemConsole`
// is the process's standard handles; tests keep a transcript instead.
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

enum class ConsoleKind {
  kTerminal,  // a screen: clears empty it, every write goes out at once
  kWatched,   // a pipe or socket: every write at once, a clear ends the line
  kFile,      // a file or the null device: writes collected, a clear ends
              // the line
};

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

  // Writes `line` and a line break to standard error, after sending out
  // what was written to standard output.
  void writeError(std::string_view line);

  // Reads one character, after sending out what was written; returns false
  // at the end of the input.
  bool readCharacter();

 protected:
  explicit Console(ConsoleKind kind) : kind_(kind) {}

  // Deliver text to the device.
  virtual void emit(std::string_view text) = 0;
  virtual void emitError(std::string_view text) = 0;
  virtual bool readInput() = 0;

  // Empties a terminal's window.  The ANSI sequence, sent with the text
  // that follows it, unless the platform has a call of its own.
  virtual void clearWindow();

 private:
  ConsoleKind kind_;
  bool lineHoldsText_ = false;
  std::string pending_;
  std::chrono::steady_clock::time_point lastEmit_ =
      std::chrono::steady_clock::now();
};

// Standard output, standard error and standard input of the process; one
// implementation for POSIX, one for Windows.
class SystemConsole : public Console {
 public:
  SystemConsole();
  ~SystemConsole() override { flush(); }

 protected:
  void emit(std::string_view text) override;
  void emitError(std::string_view text) override;
  bool readInput() override;
#ifdef _WIN32
  void clearWindow() override;
#endif
};

}  // namespace quorvel
