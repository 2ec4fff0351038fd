// The program on a pseudo-terminal, as somebody at a terminal runs it: the
// final wait takes one key without echo, drops what was typed before it
// and with it, and leaves the terminal's settings as they were, also when
// the program is ended or stopped during the wait.  Where nobody can answer, it
// does not wait.  Every wait of the test has a deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console_text.h"
#include "survey_fixture.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(10);
const std::string kPrompt = "Press any key to continue.\r\n";

// quorvel in `dir` with its standard input, and its standard output unless
// `outputToPipe`, on a pseudo-terminal of its own (its controlling
// terminal); standard error and a redirected output go to pipes.
class TerminalRun {
 public:
  TerminalRun(const std::string& dir, const std::vector<std::string>& args,
              bool outputToPipe, std::string_view typedBefore = "",
              const char* program = QUORVEL_BINARY) {
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    ::tcgetattr(slave_, &initial_);
    // Typed before the program started; it waits in the terminal's queue.
    type(typedBefore);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::ioctl(slave_, TIOCSCTTY, 0);
      ::dup2(slave_, STDIN_FILENO);
      ::dup2(outputToPipe ? out[1] : slave_, STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      for (int fd : {master_, slave_, out[0], out[1], err[0], err[1]}) {
        ::close(fd);
      }
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    pipe_ = out[0];
    errors_ = err[0];
    if (!outputToPipe) {
      ::close(pipe_);
      pipe_ = -1;
    }
  }

  ~TerminalRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, pipe_, errors_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const termios& initialSettings() const { return initial_; }
  termios settings() const {
    termios now = {};
    ::tcgetattr(slave_, &now);
    return now;
  }
  // What the program wrote to the terminal (with the terminal's echo),
  // to the pipe of its output, and to standard error.
  const std::string& screen() const { return screen_; }
  const std::string& piped() const { return piped_; }
  const std::string& errors() const { return errorText_; }

  void type(std::string_view keys) {
    if (!keys.empty()) {
      EXPECT_EQ(static_cast<ssize_t>(keys.size()),
                ::write(master_, keys.data(), keys.size()));
    }
  }

  // Reads what the program writes until `done` holds or the deadline.
  bool waitUntil(const std::function<bool()>& done) {
    const auto end = steady_clock::now() + kDeadline;
    while (!done()) {
      if (steady_clock::now() > end) return false;
      drain(5);
    }
    return true;
  }
  bool waitForScreen(const std::string& text) {
    return waitUntil([&] { return screen_.find(text) != std::string::npos; });
  }
  // The wait status once the program ended, or nothing when it did not end
  // by the deadline.
  std::optional<int> waitForExit() {
    waitUntil([&] { return running() == false; });
    drain(0);
    return status_;
  }
  bool running() {
    int status;
    if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
    }
    return !status_;
  }

  // The input the terminal still holds, read without waiting; the
  // settings stay as they are.
  std::string pendingInput() const {
    const termios saved = settings();
    termios now = saved;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    ::tcsetattr(slave_, TCSANOW, &now);
    char buffer[64];
    const ssize_t n = ::read(slave_, buffer, sizeof buffer);
    ::tcsetattr(slave_, TCSANOW, &saved);
    return n > 0 ? std::string(buffer, n) : "";
  }

 private:
  void drain(int timeoutMs) {
    pollfd fds[3] = {
        {master_, POLLIN, 0}, {pipe_, POLLIN, 0}, {errors_, POLLIN, 0}};
    if (::poll(fds, 3, timeoutMs) <= 0) return;
    std::string* texts[3] = {&screen_, &piped_, &errorText_};
    for (int i = 0; i < 3; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, n);
      } else if (i > 0) {
        ::close(fds[i].fd);
        (i == 1 ? pipe_ : errors_) = -1;
      }
    }
  }

  int master_ = -1, slave_ = -1, pipe_ = -1, errors_ = -1;
  pid_t pid_ = -1;
  termios initial_ = {};
  std::optional<int> status_;
  std::string screen_, piped_, errorText_;
};

std::string settingsDifference(const termios& a, const termios& b) {
  std::string diff;
  if (a.c_iflag != b.c_iflag) diff += " c_iflag";
  if (a.c_oflag != b.c_oflag) diff += " c_oflag";
  if (a.c_cflag != b.c_cflag) diff += " c_cflag";
  if (a.c_lflag != b.c_lflag) diff += " c_lflag";
  if (std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) != 0) diff += " c_cc";
  return diff.empty() ? "same" : "differ in" + diff;
}

bool waiting(const termios& t) { return (t.c_lflag & ICANON) == 0; }

void writeSurvey(const ScopedTempDir& dir) {
  writeFile(dir.file("survey.txt"), withCrlf(surveyText(3)));
  writeFile(dir.file("macs.dat"), manufacturerTable());
  writeFile(dir.file("quorvel.ini"), "survey.txt\nout\nhtm\n25\nTitle\n");
}

TEST(TerminalTest, WaitTakesOneKeyWithoutEchoAndLeavesNothingBehind) {
  ScopedTempDir dir;
  writeSurvey(dir);
  TerminalRun run(dir.path(), {}, false, "x");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForScreen(kPrompt)) << run.screen();
  ASSERT_TRUE(run.waitUntil([&] { return waiting(run.settings()); }))
      << "the wait reads a key, not a line";
  EXPECT_EQ(0u, run.settings().c_lflag & ECHO) << "the key is not echoed";
  // The "x" typed before the question was dropped, not taken for the key.
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_TRUE(run.running()) << "the key typed before the wait ended it";

  run.type("ok\n");
  const std::optional<int> status = run.waitForExit();
  ASSERT_TRUE(status) << "one key ends the wait";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const std::string& screen = run.screen();
  EXPECT_EQ(kPrompt, screen.substr(screen.find(kPrompt)))
      << "nothing typed is echoed";
  EXPECT_EQ("", run.pendingInput()) << "the rest of \"ok\" reaches nobody";
  EXPECT_EQ("same", settingsDifference(run.initialSettings(), run.settings()));
  // The last count stands before the farewell, however the progress was
  // thinned out.
  EXPECT_NE(std::string::npos,
            screen.find("\x1b[H\x1b[2J3 Access Points Processed\x1b[H\x1b[2J"
                        "Log Parcing Complete!"));
  EXPECT_EQ("", run.errors());
}

TEST(TerminalTest, EndedDuringTheWaitTheTerminalIsRestored) {
  static const struct {
    const char* name;
    std::function<void(TerminalRun&, pid_t)> end;
    int signal;
  } kCases[] = {
      {"Ctrl-C", [](TerminalRun& run, pid_t) { run.type("\x03"); }, SIGINT},
      {"SIGTERM", [](TerminalRun&, pid_t pid) { ::kill(pid, SIGTERM); },
       SIGTERM},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeSurvey(dir);
    TerminalRun run(dir.path(), {}, false);
    ASSERT_TRUE(run.started()) << c.name;
    ASSERT_TRUE(run.waitForScreen(kPrompt)) << c.name;
    ASSERT_TRUE(run.waitUntil([&] { return waiting(run.settings()); }))
        << c.name;
    c.end(run, run.pid());
    const std::optional<int> status = run.waitForExit();
    ASSERT_TRUE(status) << c.name;
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal)
        << c.name << ": ends by the signal, " << *status;
    EXPECT_EQ("same", settingsDifference(run.initialSettings(), run.settings()))
        << c.name;
  }
}

// Ctrl-Z during the wait, under a shell with job control (the program's
// own process group must have a parent in its session to be stopped at
// all), then the shell's commands.  The terminal's settings are put back
// before the stop: Dash leaves the terminal as a stopped job left it, Bash
// sets its own.  Sent to the background, the program waits without
// touching the terminal; brought to the foreground, it waits for one key
// in its one-key settings again.
TEST(TerminalTest, StoppedAndContinuedUnderAShell) {
  static const struct {
    const char* name;
    const char* shell;
    std::vector<const char*> commands;  // after the stop; the last is fg
  } kCases[] = {
      {"dash, fg", "/bin/dash", {"fg\n"}},
      {"bash, fg", "/bin/bash", {"fg\n"}},
      {"bash, bg, then fg", "/bin/bash", {"bg\n", "fg\n"}},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeSurvey(dir);
    // Standard error goes to a pipe: the shell's job messages are read
    // there.
    std::vector<std::string> command = {"PS1=$ ", "ENV=", "HISTFILE=", c.shell};
    if (std::string(c.shell) == "/bin/bash") {
      command.insert(command.end(), {"--norc", "--noprofile", "--noediting"});
    }
    command.push_back("-i");
    TerminalRun shell(dir.path(), command, false, "", "/usr/bin/env");
    ASSERT_TRUE(shell.started()) << c.name;
    shell.type(std::string(QUORVEL_BINARY) + "\n");
    ASSERT_TRUE(shell.waitForScreen(kPrompt)) << c.name << shell.screen();
    ASSERT_TRUE(shell.waitUntil([&] { return waiting(shell.settings()); }))
        << c.name;
    shell.type("\x1a");
    ASSERT_TRUE(shell.waitUntil([&] {
      return shell.errors().find("Stopped") != std::string::npos;
    })) << c.name
        << ": " << shell.errors();
    EXPECT_EQ("same",
              settingsDifference(shell.initialSettings(), shell.settings()))
        << c.name << ": after the stop";
    for (const char* line : c.commands) {
      shell.type(line);
      if (line == c.commands.back()) break;
      std::this_thread::sleep_for(milliseconds(300));
      EXPECT_EQ("same",
                settingsDifference(shell.initialSettings(), shell.settings()))
          << c.name << ": after " << line;
    }
    ASSERT_TRUE(shell.waitUntil([&] {
      const termios now = shell.settings();
      return waiting(now) && (now.c_lflag & ECHO) == 0;
    })) << c.name
        << ": in the foreground it waits for one key again";
    // The shells write their prompt to standard error.
    const std::size_t keyAt = shell.errors().size();
    shell.type("k");
    ASSERT_TRUE(shell.waitUntil([&] {
      return shell.errors().find("$ ", keyAt) != std::string::npos;
    })) << c.name
        << ": one key ends the wait\n"
        << shell.screen();
    shell.type("echo \"status=$?\"; exit\n");
    EXPECT_TRUE(shell.waitForScreen("status=0")) << c.name << shell.screen();
    ASSERT_TRUE(shell.waitForExit()) << c.name;
    EXPECT_EQ("same",
              settingsDifference(shell.initialSettings(), shell.settings()))
        << c.name;
  }
}

// Nobody is asked for a key when --no-wait is given or when the output
// goes elsewhere (a script's log): the program ends by itself, and the
// terminal is not touched.
TEST(TerminalTest, NoWaitWhereNobodyIsAsked) {
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool outputToPipe;
  } kCases[] = {
      {"--no-wait", {"--no-wait"}, false},
      {"output to a pipe", {}, true},
  };
  for (const auto& c : kCases) {
    ScopedTempDir dir;
    writeSurvey(dir);
    TerminalRun run(dir.path(), c.args, c.outputToPipe);
    ASSERT_TRUE(run.started()) << c.name;
    const std::optional<int> status = run.waitForExit();
    ASSERT_TRUE(status) << c.name << ": the program waits";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.name;
    EXPECT_EQ("same", settingsDifference(run.initialSettings(), run.settings()))
        << c.name;
    if (c.outputToPipe) {
      EXPECT_EQ(kGreeting +
                    "1 Access Points Processed\n2 Access Points Processed\n"
                    "3 Access Points Processed\n" +
                    kFarewell,
                run.piped())
          << c.name;
    } else {
      // The farewell asks for no key either.
      const std::string last =
          "For the latest version visit https://quorvel.example/\r\n";
      EXPECT_EQ(last,
                run.screen().substr(run.screen().size() -
                                    std::min(run.screen().size(), last.size())))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::testing
