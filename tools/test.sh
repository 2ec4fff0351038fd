#!/usr/bin/env bash
# Installs every Debian package the tests use, builds everything with
# warnings as errors and runs every test: once in the release build, once
# with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and
# once for Windows under Wine.  The builds are the presets of
# CMakePresets.json.  Needs root (or sudo) the first time, to install.
set -euo pipefail
cd "$(dirname "$0")/.."

# What the tests run besides the project's own programs, by package.  A
# test that finds a program missing says which package to install, and
# fails when CI is set (see requireTool in tests/test_util.h).
packages=(
  libgtest-dev libbenchmark-dev  # the test and benchmark frameworks
  libxml2-utils                  # xmllint: the pages and maps well-formed
  gpsbabel gdal-bin              # the maps read back; the README's map commands
  python3 sqlite3                # the CSV read back
  chromium python3-websocket tidy  # the overview in a browser, and checked
  ieee-data                      # the README's recipe makes macs.dat from it
  g++-mingw-w64-x86-64-posix wine64 googletest  # tools/windows.sh
  zlib1g-dev libz-mingw-w64-dev  # zlib inflates Vistumbler's .vsz
)
tools/install-deps.sh "${packages[@]}"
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
