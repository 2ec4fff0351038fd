#!/usr/bin/env bash
# Cross-builds quorvel.exe and quorvel-macs.exe for 64-bit Windows with
# MinGW-w64 into build-windows/ (preset windows), then runs the unit tests
# and the Windows end-to-end tests (preset windows-e2e) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh g++-mingw-w64-x86-64-posix wine64 googletest \
  libgtest-dev libxml2-utils libz-mingw-w64-dev zlib1g-dev
jobs=$(nproc)

cmake --preset windows
cmake --build --preset windows -j "$jobs"

# One Wine prefix for the whole run (the test presets name it too): its
# first start takes a while.
tools/wine.sh wineboot --init > /dev/null 2>&1 || true

ctest --preset windows

# The end-to-end tests run on this machine and start quorvel.exe in Wine.
cmake --preset windows-e2e > /dev/null
cmake --build --preset windows-e2e -j "$jobs"
ctest --preset windows-e2e
tools/wine.sh --stop
