// Runs a program in a folder of its own, feeding its standard input and
// collecting what it writes.  POSIX only: the end-to-end tests run on the
// build machine, also when the program under test is a Windows build.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

struct ProgramResult {
  int status = -1;     // exit status, or -1 when the program did not exit
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
};

// Runs `program` with `args` in `workingDir`, with `input` as its standard
// input, and waits for it.  `onOutput`, when given, is called with the
// standard output so far each time more of it arrives; while it runs,
// nothing more is read, so a program that writes on blocks once the pipe
// of its standard output is full (`outputPipeSize` bytes, when given).
// With `fileRightsBindRoot`, a program run by root on Linux runs without
// the capabilities that let root read and search whatever the rights say,
// so a file's rights count for it too; where that cannot be done the
// program does not run, and the status is kNoRightsDrop.
ProgramResult runProgram(
    const std::string& program, const std::string& workingDir,
    std::string_view input = "",
    const std::function<void(const std::string&)>& onOutput = {},
    const std::vector<std::string>& args = {}, int outputPipeSize = 0,
    bool fileRightsBindRoot = false);

inline constexpr int kNoRightsDrop = 125;

}  // namespace quorvel::testing
