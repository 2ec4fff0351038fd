#!/usr/bin/env bash
# Builds the two packages and tries each as a user would.
#   The Debian package (preset deb, from the release build): lintian must
#   find no error; it is unpacked into a scratch root with dpkg-deb -x and
#   the installed quorvel converts the example the package ships.
#   The Windows zip (preset windows-zip, from the MinGW build): unpacked, its
#   README and licence must have CR LF line ends, and its quorvel.exe, run
#   under Wine, converts its example into the same pages as on Linux with
#   CR LF line ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

tools/install-deps.sh libgtest-dev libbenchmark-dev libxml2-utils lintian \
  dpkg-dev file g++-mingw-w64-x86-64-posix wine64 googletest ieee-data
jobs=$(nproc)
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package-test: no version in CMakeLists.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'tools/wine.sh --stop; rm -rf "$work"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }
# Runs a build step quietly, showing its output only when it fails.
quiet() { "$@" > "$work/step.log" 2>&1 || { cat "$work/step.log" >&2; return 1; }; }

# The example's 60 access points at 25 a page.
pages=(survey.htm survey_2.htm survey_3.htm)

echo "== Debian package"
quiet cmake --preset release
quiet cmake --build --preset release -j "$jobs"
quiet cpack --preset deb
deb="build/quorvel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "$deb was not made"

echo "lintian $deb:"
status=0
lintian --display-info --pedantic --fail-on error "$deb" \
  2> >(grep -v "running with root privileges" >&2) || status=$?
[ "$status" -eq 0 ] || fail "lintian reports errors (status $status)"
echo "lintian: no errors"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/quorvel usr/bin/quorvel-macs usr/share/quorvel/earth.gif \
  usr/share/quorvel/macs.dat \
  usr/share/man/man1/quorvel.1.gz usr/share/man/man1/quorvel-macs.1.gz \
  usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz \
  usr/share/doc/quorvel/README.md usr/share/doc/quorvel/examples/quorvel.ini; do
  [ -f "$work/root/$file" ] || fail "the package lacks /$file"
done

mkdir "$work/linux"
cp "$work/root/usr/share/doc/quorvel/examples/"* "$work/linux/"
status=0
(cd "$work/linux" && "$work/root/usr/bin/quorvel" < /dev/null > console.txt) ||
  status=$?
[ "$status" -eq 0 ] || fail "the installed quorvel ended with status $status"
for page in "${pages[@]}"; do
  [ -f "$work/linux/$page" ] || fail "the installed quorvel wrote no $page"
done
(cd "$work/linux" && "$work/root/usr/bin/quorvel" --no-wait -o wigle/drive \
  drive.csv < /dev/null > wigle.txt 2>&1) ||
  fail "the installed quorvel ended with status $? on the example WiGLE file"
# The extension is the example settings' (htm): quorvel.ini stands there.
[ -f "$work/linux/wigle/drive.htm" ] ||
  fail "the installed quorvel wrote no page of the example WiGLE file"
# Without a macs.dat near the file, the package's own table gives makers.
mkdir "$work/alone"
cp "$work/linux/drive.csv" "$work/alone/"
(cd "$work/alone" && "$work/root/usr/bin/quorvel" --no-wait drive.csv \
  < /dev/null > console.txt 2>&1) ||
  fail "the installed quorvel ended with status $? on drive.csv alone"
grep -q "Makers from $work/root/usr/share/quorvel/macs.dat" \
  "$work/alone/console.txt" ||
  fail "the installed quorvel did not take the package's maker table"
[ -f "$work/alone/ap.gif" ] || fail "the installed quorvel wrote no icons"
"$work/root/usr/bin/quorvel-macs" --help > /dev/null ||
  fail "the installed quorvel-macs --help failed"
echo "installed quorvel: status 0, ${#pages[@]} pages; the WiGLE example converted"

echo "== Windows zip"
quiet cmake --preset windows
quiet cmake --build --preset windows -j "$jobs"
quiet cpack --preset windows-zip
zip="build-windows/quorvel-${version}-win64.zip"
[ -f "$zip" ] || fail "$zip was not made"

mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$root/$zip")
unpacked="$work/zip/quorvel-${version}-win64"
for file in quorvel.exe quorvel-macs.exe macs.dat icons/earth.gif \
  examples/survey.txt README.txt LICENSE.txt; do
  [ -f "$unpacked/$file" ] || fail "the zip lacks $file"
done
for file in README.txt LICENSE.txt; do
  if grep -qv $'\r$' "$unpacked/$file"; then
    fail "$file in the zip has line ends other than CR LF"
  fi
done

mkdir "$work/windows"
cp "$unpacked/examples/"* "$work/windows/"
tools/wine.sh wineboot --init > /dev/null 2>&1 || true
status=0
(cd "$work/windows" && "$root/tools/wine.sh" "$unpacked/quorvel.exe" \
  < /dev/null > console.txt) || status=$?
[ "$status" -eq 0 ] || fail "quorvel.exe from the zip ended with status $status"
for page in "${pages[@]}"; do
  [ -f "$work/windows/$page" ] || fail "quorvel.exe wrote no $page"
  perl -pe 's/\n/\r\n/' "$work/linux/$page" | cmp -s - "$work/windows/$page" ||
    fail "$page from quorvel.exe is not the Linux page with CR LF line ends"
done
(cd "$work/windows" && "$root/tools/wine.sh" "$unpacked/quorvel-macs.exe" \
  --help < /dev/null > /dev/null) || fail "quorvel-macs.exe --help failed"
echo "quorvel.exe from the zip: status 0, ${#pages[@]} pages as on Linux"

echo "packages: $deb and $zip tried in ${SECONDS}s"
