// The overview's style sheet and script, built into the program from
// src/overview/overview.css and overview.js by cmake/embed_files.cmake, and
// the script's SHA-256 (64 hex digits), which the page's security policy
// names as the one script allowed to run.
#pragma once

#include <string_view>

namespace quorvel {

extern const std::string_view kOverviewStyle;
extern const std::string_view kOverviewScript;
extern const std::string_view kOverviewScriptSha256;

}  // namespace quorvel
