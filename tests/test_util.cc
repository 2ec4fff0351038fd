/*
 * Creates a uniquely named temporary folder and removes it, with its contents, when the object
 * dies. Reads and writes whole files as raw bytes, and lists or snapshots folders for tests to
 * compare. Turns UTF-8 into UTF-16 bytes with a byte order mark. Looks programs up on the search
 * path, and through requireTool either skips the current test or fails it when one is missing,
 * depending on CI.
 */
#include "test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvel::testing {

ScopedTempDir::ScopedTempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false when the name already exists, so the loop draws another number;
  // other errors throw out of the constructor.
  for (;;) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() /
        ("quorvel-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Tests may take write or search rights away; give them back first.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // Both calls take an error_code so the destructor never throws, even if the folder is already
  // gone.
  std::filesystem::remove_all(path_, ignored);
}

std::string ScopedTempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void writeFile(const std::string& path, std::string_view content) {
  // Binary mode keeps bytes as given, so CR LF and 0x1A reach the file unchanged on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool fileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

std::string utf16WithMark(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  const auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length; continuation bytes are not checked, since the input
    // must be well-formed.
    const std::size_t length = byte < 0x80   ? 1
                               : byte < 0xE0 ? 2
                               : byte < 0xF0 ? 3
                                             : 4;
    // The mask keeps the lead byte's payload bits: for "é" (C3 A9), 0xC3 & 0x1F = 0x03, then (0x03
    // << 6) | 0x29 = 0xE9.
    char32_t codePoint = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      codePoint = (codePoint << 6) | (utf8[i + k] & 0x3F);
    }
    i += length;
    if (codePoint < 0x10000) {
      put(codePoint);
    } else {
      // U+1F600 minus 0x10000 is 0xF600, which gives the units D83D and DE00.
      put(0xD800 + ((codePoint - 0x10000) >> 10));
      put(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string findProgram(std::string_view program) {
#ifdef _WIN32
  const char kSeparator = ';';
  const char* const kDefault = "";
#else
  const char kSeparator = ':';
  const char* const kDefault = "/usr/bin:/bin";
#endif
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : kDefault);
  std::string dir;
  while (std::getline(dirs, dir, kSeparator)) {
    // Empty entries such as in "::/usr/bin" are skipped rather than read as the current folder.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + std::string(program);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(candidate, ignored)) continue;
#ifndef _WIN32
    if (::access(candidate.c_str(), X_OK) != 0) continue;
#endif
    return candidate;
  }
  return "";
}

namespace {

// GTEST_SKIP returns from the function it stands in, so it stands alone.
void skipTest(const std::string& message) { GTEST_SKIP() << message; }

}  // namespace

std::string requireTool(std::string_view program, std::string_view package) {
  // A name with a slash is checked as a path as it stands, with no search and no execute check.
  if (program.find('/') != std::string_view::npos) {
    std::error_code ignored;
    if (std::filesystem::exists(program, ignored)) return std::string(program);
  } else if (std::string full = findProgram(program); !full.empty()) {
    return full;
  }
  const std::string message =
      std::string(program) + " is missing: install package " +
      std::string(package) + " (tools/test.sh installs it as root)";
  const char* ci = std::getenv("CI");
  // CI set to an empty string counts as not set, so the test is skipped.
  if (ci != nullptr && *ci != '\0') {
    ADD_FAILURE() << message;
  } else {
    skipTest(message);
  }
  return "";
}

std::map<std::string, int> ogrLayerCounts(const std::string& listing) {
  std::map<std::string, int> counts;
  std::istringstream lines(listing);
  std::string line;
  std::string layer;
  while (std::getline(lines, line)) {
    // The starts-with test drops the 12 characters of "Layer name: ".
    if (line.rfind("Layer name: ", 0) == 0) layer = line.substr(12);
    if (line.rfind("Feature Count: ", 0) == 0) {
      // A count goes under the last layer name seen, or under "" before any; atoi gives 0 for a
      // non-number.
      counts[layer] = std::atoi(line.substr(15).c_str());
    }
  }
  return counts;
}

std::vector<std::string> fileNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator's order is unspecified, so sorting makes results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name =
        std::filesystem::relative(entry.path(), dir).string();
    files[name] =
        entry.is_directory() ? "<dir>" : readFile(entry.path().string());
  }
  return files;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace quorvel::testing
