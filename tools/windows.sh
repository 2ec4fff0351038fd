#!/usr/bin/env bash
# Cross-builds quorvel.exe and quorvel-macs.exe for 64-bit Windows with
# MinGW-w64 into build-windows/, then runs the unit tests and the Windows
# end-to-end tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh g++-mingw-w64-x86-64-posix wine64 googletest
jobs=$(nproc)

cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON
cmake --build build-windows -j "$jobs"

# One Wine prefix for the whole run: its first start takes a while.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
/usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1 || true

(cd build-windows && /usr/lib/wine/wine64 ./quorvel_tests.exe)

# The end-to-end tests run on this machine and start quorvel.exe in Wine.
cmake -S . -B build-windows-e2e -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
  -DQUORVEL_WINDOWS_BUILD="$PWD/build-windows" > /dev/null
cmake --build build-windows-e2e -j "$jobs" --target quorvel_windows_tests
build-windows-e2e/quorvel_windows_tests
/usr/lib/wine/wineserver -k 2> /dev/null || true
