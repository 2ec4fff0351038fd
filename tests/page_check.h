// Checks pages as a browser would meet them: each parses under libxml2's
// HTML parser without an error or a warning, and every page it links to
// (and, when asked, every image it shows) stands beside it.
#pragma once

#include <string>

namespace quorvel::testing {

// Every problem found in the .htm files of `dir`, one per line; empty
// when there is none.
std::string pageProblems(const std::string& dir, bool withImages);

}  // namespace quorvel::testing
