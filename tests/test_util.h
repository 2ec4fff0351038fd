// Helpers shared by the tests: a temporary folder that is removed even when
// an assertion fails, whole-file reads and writes, and running a program in
// a folder of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string file(std::string_view name) const;

 private:
  std::string path_;
};

void writeFile(const std::string& path, std::string_view content);
// The whole file, or "<missing>" when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct ProgramResult {
  int status = -1;     // exit status, or -1 when the program did not exit
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
};

// Runs `program` with `args` in `workingDir`, with `input` as its standard
// input, and waits for it.  `onOutput`, when given, is called with the
// standard output so far each time more of it arrives.
ProgramResult runProgram(
    const std::string& program, const std::string& workingDir,
    std::string_view input = "",
    const std::function<void(const std::string&)>& onOutput = {},
    const std::vector<std::string>& args = {});

}  // namespace quorvel::testing
