#!/usr/bin/env bash
# Runs a Windows program under Wine's 64-bit loader in the project's Wine
# prefix (build-windows/wine, the one the test presets use), quietly.
#
#   tools/wine.sh PROGRAM [ARG ...]    run PROGRAM
#   tools/wine.sh --stop               end the prefix's Wine server
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$(dirname "$WINEPREFIX")"

# Debian puts the loader and the server outside PATH.
find_wine() {
  command -v "$1" 2> /dev/null ||
    { [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"; } ||
    { echo "wine.sh: $1 not found (package wine64)" >&2; exit 1; }
}

if [ "${1:-}" = "--stop" ]; then
  "$(find_wine wineserver)" -k 2> /dev/null || true
  exit 0
fi
exec "$(find_wine wine64)" "$@"
