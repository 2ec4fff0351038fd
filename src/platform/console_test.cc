#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_console.h"

namespace quorvel::testing {
namespace {

TEST(ConsoleTest, ClearOnALogIsALineBreakOnlyAfterText) {
  RecordingConsole console(ConsoleKind::kFile);
  console.write("Welcome\n");
  console.clear();
  console.write("1 done");
  console.clear();
  console.write("2 done");
  console.write(" Next File\n");
  console.clear();
  console.write("3 done");
  EXPECT_EQ("Welcome\n1 done\n2 done Next File\n3 done", console.transcript());
  EXPECT_EQ(1, console.writes()) << "a log is written in batches";
}

TEST(ConsoleTest, ClearOnATerminalGoesOutWithTheNextText) {
  RecordingConsole console(ConsoleKind::kTerminal);
  console.write("a");
  console.clear();
  console.write("b");
  EXPECT_EQ("a\x1b[H\x1b[2Jb", console.transcript());
  EXPECT_EQ(2, console.writes()) << "the clear and the text in one write";
}

const std::string kClear = "\x1b[H\x1b[2J";

// On a terminal the progress line is redrawn at most every 50 ms; the line
// held back last is shown before any other output, so " Next File" and the
// final count stand as they would without the limit.
TEST(ConsoleTest, ProgressOnATerminalAtMostEvery50Milliseconds) {
  RecordingConsole console(ConsoleKind::kTerminal);
  console.stopClock();
  console.write("Welcome\n");
  for (int i = 1; i <= 12; ++i) {
    console.showProgress(std::to_string(i));
    console.advanceClock(std::chrono::milliseconds(10));
  }
  EXPECT_EQ("Welcome\n" + kClear + "1" + kClear + "6" + kClear + "11",
            console.transcript())
      << "a held line waits for more output";
  console.write(" Next File\n");
  console.showProgress("13");  // held, then replaced by 14
  console.advanceClock(std::chrono::milliseconds(49));
  console.showProgress("14");
  console.clear();
  console.write("Bye\n");
  EXPECT_EQ("Welcome\n" + kClear + "1" + kClear + "6" + kClear + "11" + kClear +
                "12 Next File\n" + kClear + "14" + kClear + "Bye\n",
            console.transcript());
}

TEST(ConsoleTest, HeldProgressComesBeforeAnErrorLineAndTheWait) {
  RecordingConsole console(ConsoleKind::kTerminal, "k");
  console.stopClock();
  console.showProgress("1");
  console.showProgress("2");
  console.writeError("quorvel: out_2.htm: Permission denied");
  EXPECT_EQ(kClear + "1" + kClear + "2", console.transcript());
  console.showProgress("3");
  console.waitForKey();
  EXPECT_EQ(kClear + "1" + kClear + "2" + kClear + "3", console.transcript());
}

// Off a terminal a progress line is a clear and the text, however fast
// they come: a log keeps every count.
TEST(ConsoleTest, ProgressOffATerminalKeepsEveryLine) {
  for (ConsoleKind kind : {ConsoleKind::kWatched, ConsoleKind::kFile}) {
    RecordingConsole progress(kind);
    RecordingConsole plain(kind);
    progress.stopClock();
    for (int i = 1; i <= 5; ++i) {
      progress.showProgress(std::to_string(i));
      plain.clear();
      plain.write(std::to_string(i));
    }
    progress.write(" Next File\n");
    plain.write(" Next File\n");
    EXPECT_EQ("1\n2\n3\n4\n5 Next File\n", progress.transcript());
    EXPECT_EQ(plain.transcript(), progress.transcript());
  }
}

// The final wait takes one key only when standard output and standard
// input are both terminals.
TEST(ConsoleTest, WaitsForAKeyOnlyOnATerminal) {
  static const struct {
    const char* name;
    ConsoleKind output;
    bool inputIsTerminal;
    const char* left;  // the input after the wait
  } kCases[] = {
      {"both terminals", ConsoleKind::kTerminal, true, "k"},
      {"input redirected", ConsoleKind::kTerminal, false, "ok"},
      {"output to a pipe", ConsoleKind::kWatched, true, "ok"},
      {"output to a file", ConsoleKind::kFile, true, "ok"},
  };
  for (const auto& c : kCases) {
    RecordingConsole console(c.output, "ok");
    console.setInputIsTerminal(c.inputIsTerminal);
    console.write("Press any key to continue.\n");
    console.waitForKey();
    EXPECT_EQ(c.left, console.unreadInput()) << c.name;
    EXPECT_EQ("Press any key to continue.\n", console.transcript()) << c.name;
  }
}

}  // namespace
}  // namespace quorvel::testing
