#!/usr/bin/env bash
# Cross-builds quorvel.exe and quorvel-macs.exe for 64-bit Windows with
# MinGW-w64 into build-windows/ (preset windows), then runs the unit tests
# and the Windows end-to-end tests (preset windows-e2e) under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh g++-mingw-w64-x86-64-posix wine64 googletest \
  libgtest-dev libxml2-utils libz-mingw-w64-dev zlib1g-dev dpkg-dev tcl
jobs=$(nproc)

# SQLite is not packaged for MinGW: its single-file source is made from
# Debian's own sqlite3 source package, fetched with apt-get source under a
# source list, state and cache of its own (its deb-src lines made from the
# machine's deb822 sources), so the machine's apt configuration and lists
# stay as they are.  Made once, in build-windows-sqlite/.
sqlite=$PWD/build-windows-sqlite
if [ ! -s "$sqlite/amalgamation/sqlite3.c" ]; then
  rm -rf "$sqlite"
  mkdir -p "$sqlite/apt/sources.list.d" "$sqlite/apt/state/lists/partial" \
    "$sqlite/apt/cache/archives/partial" "$sqlite/source" "$sqlite/amalgamation"
  : > "$sqlite/apt/sources.list"
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -e "$sources" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$sources"
    echo
  done > "$sqlite/apt/sources.list.d/deb-src.sources"
  apt=(apt-get -q -o "Dir::Etc::SourceList=$sqlite/apt/sources.list"
       -o "Dir::Etc::SourceParts=$sqlite/apt/sources.list.d"
       -o "Dir::State=$sqlite/apt/state" -o "Dir::Cache=$sqlite/apt/cache")
  "${apt[@]}" update
  (cd "$sqlite/source" && "${apt[@]}" source sqlite3)
  tree=$(find "$sqlite/source" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -1)
  # The amalgamation is made by the source's own tools (tclsh among them),
  # for the build machine.
  mkdir -p "$sqlite/make"
  (cd "$sqlite/make" && "$tree/configure" --disable-tcl > configure.log &&
    make -j "$jobs" sqlite3.c > make.log)
  cp "$sqlite/make/sqlite3.c" "$sqlite/make/sqlite3.h" "$sqlite/amalgamation/"
fi

cmake --preset windows -DQUORVEL_SQLITE_DIR="$sqlite/amalgamation"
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
