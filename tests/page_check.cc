#include "page_check.h"

#include <cctype>
#include <filesystem>

#include "program_runner.h"
#include "test_util.h"

namespace quorvel::testing {
namespace {

// A link's file name as the browser looks it up: each "%XX" is the byte
// it names.
std::string percentDecoded(const std::string& target) {
  std::string name;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded. A '%' with too few characters after it is
    // kept, so "50%25" gives "50%" while a trailing "50%" stays "50%".
    if (target[i] == '%' && i + 2 < target.size() &&
        std::isxdigit(static_cast<unsigned char>(target[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(target[i + 2]))) {
      name.push_back(
          static_cast<char>(std::stoi(target.substr(i + 1, 2), nullptr, 16)));
      // Together with the loop's ++i, this steps past both hex digits.
      i += 2;
    } else {
      name.push_back(target[i]);
    }
  }
  return name;
}

}  // namespace

std::string pageProblems(const std::string& dir, bool withImages) {
  std::string problems;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string name = entry.path().filename().string();
    ProgramResult parsed =
        runProgram(QUORVEL_XMLLINT, dir, "", {}, {"--html", "--noout", name});
    // A zero status alone is not enough: any warning text on either stream makes the page fail.
    if (parsed.status != 0 || !parsed.errors.empty() ||
        !parsed.output.empty()) {
      problems += name + ": xmllint says (" + std::to_string(parsed.status) +
                  ") " + parsed.errors + parsed.output + "\n";
    }
    const std::string text = readFile(entry.path().string());
    for (std::string attribute : {"href=\"", "src=\""}) {
      if (attribute == "src=\"" && !withImages) continue;
      for (std::size_t at = text.find(attribute); at != std::string::npos;
           at = text.find(attribute, at + 1)) {
        std::size_t start = at + attribute.size();
        // Without a closing quote, find gives npos, and the target runs to the end of the page
        // text.
        std::string target = text.substr(start, text.find('"', start) - start);
        if (target.rfind("https://", 0) == 0) continue;
        if (!fileExists(dir + "/" + percentDecoded(target))) {
          problems += name + ": names " + target + ", which is not there\n";
        }
      }
    }
  }
  return problems;
}

}  // namespace quorvel::testing
