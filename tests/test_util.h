// Helpers shared by the tests: a temporary folder that is removed even when
// an assertion fails, whole-file reads and writes, and texts as UTF-16.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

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

// How often `part` stands in `text`, overlaps counted.
std::size_t occurrences(const std::string& text, const std::string& part);

// `utf8` (well-formed) as a file saved as UTF-16 stores it: the byte order
// mark, then each character as one or two 16-bit units.
std::string utf16WithMark(std::string_view utf8, bool bigEndian);

}  // namespace quorvel::testing
