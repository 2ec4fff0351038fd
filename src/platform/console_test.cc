#include "platform/console.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvel::testing
