#!/usr/bin/env bash
# Builds the two programs (preset example: the release build without the
# test suite) and converts the bundled example survey into build/example/,
# with the icons beside the pages (--icons), the overview and the KML and
# GPX maps, which it also copies into examples/.  Needs only g++, cmake and
# make.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset example > /dev/null
cmake --build --preset example -j "$(nproc)"

out=build/example
rm -rf "$out"
mkdir -p "$out"
cp examples/survey.txt examples/quorvel.ini examples/macs.dat "$out"/
status=0
(cd "$out" && ../quorvel --icons --overview --kml --gpx < /dev/null) || status=$?
echo
echo "Open in a browser: $(pwd)/$out/survey.htm"
echo "or the whole survey on one page: $(pwd)/$out/survey-overview.html"
# The example maps in examples/ are the ones this run makes.
if [ "$status" -eq 0 ]; then
  cp "$out/survey.kml" "$out/survey.gpx" examples/
  echo "Open in Google Earth or a GIS: $(pwd)/$out/survey.kml"
  echo "Open in a GPS tool: $(pwd)/$out/survey.gpx (both copied to examples/)"
fi
exit $status
