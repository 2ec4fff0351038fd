// Helpers shared by the tests: a temporary folder that is removed even when
// an assertion fails, whole-file reads and writes, texts as UTF-16, and the
// outside programs some tests read the output with.
#pragma once

#include <cstddef>
#include <map>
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

// Every file and folder below `dir` by its relative name, with its content
// ("<dir>" for a folder).
std::map<std::string, std::string> snapshot(const std::string& dir);

// The names of the entries of the folder `dir` (not below it), sorted.
std::vector<std::string> fileNames(const std::string& dir);

// How often `part` stands in `text`, overlaps counted.
std::size_t occurrences(const std::string& text, const std::string& part);

// `utf8` (well-formed) as a file saved as UTF-16 stores it: the byte order
// mark, then each character as one or two 16-bit units.
std::string utf16WithMark(std::string_view utf8, bool bigEndian);

// The full name of `program` on the search path, or empty when it is not
// there.
std::string findProgram(std::string_view program);

// The full name of an outside program a test needs (a reader of the maps, a
// browser), which tools/test.sh installs from Debian package `package`; a
// `program` with a slash in it is a file that must exist, such as
// "/usr/share/ieee-data/oui.txt".
// When it is missing, the current test fails with a message naming the
// package if CI is set in the environment, and is skipped with that message
// otherwise; either way the result is empty and the test should return:
//
//   const std::string ogrinfo = requireTool("ogrinfo", "gdal-bin");
//   if (ogrinfo.empty()) return;
std::string requireTool(std::string_view program, std::string_view package);

// The feature count of each layer in a listing of GDAL's ogrinfo
// ("Layer name: X" ... "Feature Count: N"), by layer name.
std::map<std::string, int> ogrLayerCounts(const std::string& listing);

}  // namespace quorvel::testing
