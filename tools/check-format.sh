#!/usr/bin/env bash
# Checks that the project's C++ sources are formatted as .clang-format says;
# prints what would change and fails if anything would.  Mend with
#   clang-format -i FILE ...
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format > /dev/null || tools/install-deps.sh clang-format
mapfile -t files < <({
  find src tests fuzz bench -type f \( -name '*.cc' -o -name '*.h' \)
  find tools -maxdepth 1 -type f -name '*.cc'
} | sort)
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format says"
