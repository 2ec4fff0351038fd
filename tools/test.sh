#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: once in the
# release build, once with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, and once for Windows under Wine.  The builds are
# the presets of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh libgtest-dev libbenchmark-dev libxml2-utils \
  chromium python3-websocket tidy
# The tests that need a tool fail rather than skip when it is missing.
export CI=${CI:-1}
jobs=$(nproc)

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"

tools/windows.sh
