#!/usr/bin/env bash
# Builds the program and converts the bundled example survey into
# build/example/, with the icons beside the pages.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

out=build/example
rm -rf "$out"
mkdir -p "$out"
cp examples/survey.txt examples/quorvel.ini examples/macs.dat "$out"/
if compgen -G "assets/*.gif" > /dev/null; then cp assets/*.gif "$out"/; fi
status=0
(cd "$out" && ../quorvel < /dev/null) || status=$?
echo
echo "Open in a browser: $(pwd)/$out/survey.htm"
exit $status
