#include "page_check.h"

#include <filesystem>
#include <regex>

#include "test_util.h"

namespace quorvel::testing {

std::string pageProblems(const std::string& dir, bool withImages) {
  std::string problems;
  const std::regex reference(withImages ? "(href|src)=\"([^\"]*)\""
                                        : "(href)=\"([^\"]*)\"");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".htm") continue;
    const std::string name = entry.path().filename().string();
    ProgramResult parsed = runProgram("/usr/bin/xmllint", dir, "", {},
                                      {"--html", "--noout", name});
    if (parsed.status != 0 || !parsed.errors.empty() || !parsed.output.empty()) {
      problems += name + ": xmllint says (" + std::to_string(parsed.status) +
                  ") " + parsed.errors + parsed.output + "\n";
    }
    const std::string text = readFile(entry.path().string());
    for (std::sregex_iterator it(text.begin(), text.end(), reference), end;
         it != end; ++it) {
      const std::string target = (*it)[2];
      if (target.rfind("https://", 0) == 0) continue;
      if (!fileExists(dir + "/" + target)) {
        problems += name + ": names " + target + ", which is not there\n";
      }
    }
  }
  return problems;
}

}  // namespace quorvel::testing
