// The console the conversion talks to: text out, a window clear, the
// progress line, a line on standard error, and the wait for one key at the
// end.  `SystemConsole` is the process's standard handles; tests keep a
// transcript instead.
//
// On a terminal or a pipe, where somebody may be watching, every write goes
// out at once, the clear with the text that follows it, so each progress
// line is one write.  Written to a file (or the null device), text is
// collected and goes out at least every tenth of a second, so a long run
// does not pay a system call per access point.  On a terminal the progress
// line is redrawn at most every 50 ms, which is as often as anybody can
// read it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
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
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  virtual ~Console() = default;

  void write(std::string_view text);

  // Empties the console window before the next text.  On a terminal this
  // is the ANSI cursor-home and erase-display sequence.  Elsewhere it
  // becomes a line break when the current line holds text and nothing when
  // it is empty, so a log reads one line per clear.
  void clear();

  // Replaces the progress line by `line`: clear() and write(line).  On a
  // terminal a line that comes within 50 ms of the last one shown is held
  // back instead; the latest held line is shown before whatever the
  // console does next (text, a clear, a line on standard error, the wait),
  // so text that continues the line and the last count stay as they were.
  void showProgress(std::string_view line);

  // Sends out everything written so far (a held progress line is not
  // written yet).
  void flush();

  // Writes `line` and a line break to standard error, after sending out
  // what was written to standard output.
  void writeError(std::string_view line);

  // After sending out what was written, waits for one key when somebody
  // can press one: standard output and standard input are both terminals.
  // Returns at once otherwise, and at the end of the input.
  void waitForKey();

 protected:
  explicit Console(ConsoleKind kind);

  // Deliver text to the device.
  virtual void emit(std::string_view text) = 0;
  virtual void emitError(std::string_view text) = 0;
  // Whether standard input is a terminal as well.
  virtual bool inputIsTerminal() = 0;
  // Reads one key from the terminal on standard input: without echo,
  // discarding what was typed before it and the rest of what came with it.
  virtual void readKey() = 0;

  // Empties a terminal's window.  The ANSI sequence, sent with the text
  // that follows it, unless the platform has a call of its own.
  virtual void clearWindow();

  // Replaces the steady clock that times the log and the progress line.
  void setClock(Clock clock);

 private:
  void showHeldProgress();
  void showProgressNow(std::string_view line);

  ConsoleKind kind_;
  Clock clock_ = std::chrono::steady_clock::now;
  bool lineHoldsText_ = false;
  std::string pending_;
  std::chrono::steady_clock::time_point lastEmit_;
  // When the last progress line was shown on a terminal, and the line held
  // back since.
  std::optional<std::chrono::steady_clock::time_point> lastProgress_;
  std::optional<std::string> heldProgress_;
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
  bool inputIsTerminal() override;
  void readKey() override;
#ifdef _WIN32
  void clearWindow() override;
#endif
};

}  // namespace quorvel
