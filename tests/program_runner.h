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

// What runProgramWith changes about a run.
struct ProgramSetup {
  std::vector<int> closed;  // standard descriptors (0, 1, 2) closed in the
                            // program; what it writes there is not collected
  unsigned timeLimit = 0;   // seconds before the program is killed (0: no
                            // limit), so a program that hangs fails a test
                            // with status -1 instead of stopping it
  bool fileRightsBindRoot = false;  // as for runProgram
  unsigned long fileSizeLimit = 0;  // bytes, as `ulimit -f` sets it (0: no
                                    // limit), with SIGXFSZ at its default
  // As for runProgram: called with the standard output so far as more of
  // it arrives, on an output pipe of `outputPipeSize` bytes when given.
  std::function<void(const std::string&)> onOutput = {};
  int outputPipeSize = 0;
};

// As runProgram with no input, set up as `setup` says.
ProgramResult runProgramWith(const std::string& program,
                             const std::string& workingDir,
                             const ProgramSetup& setup,
                             const std::vector<std::string>& args = {});

}  // namespace quorvel::testing
