#!/usr/bin/env bash
# Runs every command the README shows (each line of its ```sh blocks, with
# its continuation lines) as shown, in order, in a scratch copy of the
# project folder as tools/example.sh leaves it: examples/, assets/, and
# build/quorvel and build/quorvel-macs being the programs under test.  HOME
# is a scratch folder too, holding ~/drive/survey.txt as the recipe's first
# step (an export from the survey tool) would: the bundled example.  Every
# command must end with status 0; then the files the recipe makes are
# checked, a GeoJSON file among them by ogrinfo: one layer with every point
# of the KML map.
#
# tools/test.sh is not run here: it is what runs this test.  With
# --with-example, tools/example.sh runs in a copy of the source tree, and
# the README's `cmake --install` installs that build into ~/.local.  The man
# pages, in doc/ and as installed, must name this version in their footer.
#
# When a command needs a Debian package that is missing, nothing is run:
# with CI set in the environment that is a failure naming the package,
# otherwise the test is skipped (status 77) with that message.
#
#   tests/readme_commands.sh SOURCE_DIR QUORVEL QUORVEL_MACS [--with-example]
set -uo pipefail
src=$(realpath "$1")
quorvel=$(realpath "$2")
macs=$(realpath "$3")
with_example=${4:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The README's commands, one a line, continuation lines joined.
mapfile -t commands < <(awk '
  /^[ \t]*```sh[ \t]*$/ { inside = 1; next }
  /^[ \t]*```/ { inside = 0; next }
  inside {
    sub(/^[ \t]+/, "")
    if (sub(/\\$/, "")) { pending = pending $0; next }
    line = pending $0
    pending = ""
    if (line != "" && line !~ /^#/) print line
  }' "$src/README.md")
[ ${#commands[@]} -gt 0 ] || { echo "FAIL: no commands found in README.md"; exit 1; }

# What a command needs from outside the project: a word of it, and the
# Debian package that brings it.
needs=(
  "ogrmerge.py gdal-bin" "ogrinfo gdal-bin" "ogr2ogr gdal-bin"
  "gpsbabel gpsbabel" "/usr/share/ieee-data/ ieee-data"
)
missing=()
for command in "${commands[@]}"; do
  for need in "${needs[@]}"; do
    word=${need% *}
    package=${need#* }
    [[ $command == *"$word"* ]] || continue
    if [[ $word == /* ]]; then
      [ -e "$word" ] && continue
    else
      command -v "$word" > /dev/null && continue
    fi
    missing+=("$word (package $package)")
  done
done
if [ ${#missing[@]} -gt 0 ]; then
  message="missing for the README's commands: ${missing[*]}; tools/test.sh installs them as root"
  if [ -n "${CI:-}" ]; then
    echo "FAIL: $message"
    exit 1
  fi
  echo "SKIPPED: $message"
  exit 77
fi

# The project folder after tools/example.sh, and the recipe's survey.
project=$work/project
mkdir -p "$project/build" "$work/home/drive"
cp -R "$src/examples" "$src/assets" "$project/"
ln -s "$quorvel" "$project/build/quorvel"
ln -s "$macs" "$project/build/quorvel-macs"
cp "$src/examples/survey.txt" "$work/home/drive/survey.txt"
# Five evenings' WiGLE files for the recipe's merge.
mkdir -p "$work/home/drive/week"
for day in mon tue wed thu fri; do
  cp "$src/examples/drive.csv" "$work/home/drive/week/$day.csv"
done
# A Vistumbler save, zipped as Vistumbler saves a .vsz.
printf '%s\r\n' \
  $'\xEF\xBB\xBF# Vistumbler VS1 - Detailed Export Version 4.0' \
  '1|N 4707.4074|W 12207.4074|08|0.9|61.2|-17.3|40.1|24.9|90.0|2025-03-21|20:00:01.000' \
  'home|00:06:25:00:00:01|Maker|WPA2-Personal|CCMP|3|802.11n|6|1 2|6 9|80|-45|Infrastructure|label|1,80,-45' \
  > "$work/data.vs1"
python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1], "data.vs1")' "$work/data.vs1" "$work/home/drive/laptop.vsz"

# An airodump-ng capture's files for the recipe's airodump line.
mkdir -p "$work/home/drive/air"
cp "$src"/tests/data/airodump/drive-01.* "$work/home/drive/air/"

# A Kismet log and the WiGLE app's database of one network each, for the
# recipe's databases (the sqlite3 shell, as Kismet and the app lay them out).
if ! command -v sqlite3 > /dev/null; then
  echo "missing for the recipe's databases: sqlite3 (package sqlite3)"
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi
sqlite3 "$work/home/drive/Kismet-20250615-15-06-40-1.kismet" <<'SQL'
CREATE TABLE KISMET (kismet_version TEXT, db_version INT, db_module TEXT);
INSERT INTO KISMET VALUES ('2025-09-R1', 9, 'kismetlog');
CREATE TABLE devices (first_time INT, last_time INT, devkey TEXT, phyname TEXT,
  devmac TEXT, strongest_signal INT, min_lat REAL, min_lon REAL, max_lat REAL,
  max_lon REAL, avg_lat REAL, avg_lon REAL, bytes_data INT, type TEXT,
  device BLOB, UNIQUE(phyname, devmac) ON CONFLICT REPLACE);
CREATE TABLE packets (ts_sec INT, ts_usec INT, phyname TEXT, sourcemac TEXT,
  destmac TEXT, transmac TEXT, frequency REAL, devkey TEXT, lat REAL, lon REAL,
  alt REAL, speed REAL, heading REAL, packet_len INT, signal INT,
  datasource TEXT, dlt INT, packet BLOB, error INT, tags TEXT, datarate REAL,
  hash INT, packetid INT, packet_full_len INT);
INSERT INTO devices (first_time, last_time, phyname, devmac, strongest_signal,
  type, device) VALUES (1750000000, 1750000100, 'IEEE802.11',
  '00:06:25:00:00:01', -50, 'Wi-Fi AP',
  '{"kismet.device.base.channel": "6", "kismet.device.base.frequency": 2437000,
    "dot11.device": {"dot11.device.advertised_ssid_map": [
      {"dot11.advertisedssid.ssid": "home", "dot11.advertisedssid.channel": "6",
       "dot11.advertisedssid.crypt_bitfield": 67176456}]}}');
INSERT INTO packets (ts_sec, phyname, sourcemac, lat, lon, signal) VALUES
  (1750000000, 'IEEE802.11', '00:06:25:00:00:01', 47.1, -122.2, -50);
SQL
sqlite3 "$work/home/drive/wiglewifi.sqlite" <<'SQL'
CREATE TABLE network (bssid text primary key not null, ssid text not null,
  frequency int not null, capabilities text not null, lasttime long not null,
  lastlat double not null, lastlon double not null,
  type text not null default 'W', bestlevel integer not null default 0,
  bestlat double not null default 0, bestlon double not null default 0);
CREATE TABLE location (_id integer primary key autoincrement,
  bssid text not null, level integer not null, lat double not null,
  lon double not null, altitude double not null, accuracy float not null,
  time long not null);
PRAGMA user_version = 2;
INSERT INTO network VALUES ('00:06:25:00:00:01', 'home', 2437,
  '[WPA2-PSK-CCMP][ESS]', 1750000000000, 47.1, -122.2, 'W', -50, 47.1, -122.2);
INSERT INTO location (bssid, level, lat, lon, altitude, accuracy, time) VALUES
  ('00:06:25:00:00:01', -50, 47.1, -122.2, 0, 5, 1750000000000);
SQL

# A copy of the source tree without its builds, for tools/example.sh.
copyTree() {
  mkdir "$work/tree"
  (cd "$src" && tar --exclude='./build*' --exclude=./.git -cf - .) |
    (cd "$work/tree" && tar -xf -)
}

for command in "${commands[@]}"; do
  case $command in
    tools/test.sh*)
      echo "not run: $command (it runs this test)"
      continue
      ;;
    tools/example.sh*)
      if [ "$with_example" != "--with-example" ]; then
        echo "not run here: $command (the release build's test runs it)"
        continue
      fi
      copyTree
      dir=$work/tree
      ;;
    "cmake --install"*)
      # It installs the build tools/example.sh made in the copy.
      if [ "$with_example" != "--with-example" ]; then
        echo "not run here: $command (the release build's test runs it)"
        continue
      fi
      dir=$work/tree
      ;;
    *) dir=$project ;;
  esac
  echo "\$ $command"
  status=0
  (cd "$dir" && HOME=$work/home bash -c "$command") < /dev/null \
    > "$work/output.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    # Each step builds on the ones before: the first failure says it all.
    echo "FAIL: status $status from: $command"
    sed 's/^/    /' "$work/output.txt" | tail -n 40
    exit 1
  fi
done

# What the commands made.
if [ "$with_example" = "--with-example" ]; then
  [ -s "$work/tree/build/example/survey.htm" ] ||
    fail "tools/example.sh wrote no build/example/survey.htm"
fi
# The install into ~/.local, man pages included, each naming this version
# in its footer as the one read from the tree does.
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
footerOf() {
  if command -v man > /dev/null; then
    MANWIDTH=80 man -l "$1" 2> /dev/null | tail -n 1
  else
    gzip -cdf "$1" | sed -n '1s/^\.TH .*"\(quorvel [^"]*\)".*/\1/p'
  fi
}
pages=("$src/doc/quorvel.1" "$src/doc/quorvel-macs.1")
if [ "$with_example" = "--with-example" ]; then
  prefix=$work/home/.local
  for file in bin/quorvel bin/quorvel-macs share/quorvel/earth.gif \
    share/doc/quorvel/README.md share/doc/quorvel/changelog.gz; do
    [ -s "$prefix/$file" ] || fail "cmake --install put no $file into the prefix"
  done
  pages+=("$prefix/share/man/man1/quorvel.1.gz"
    "$prefix/share/man/man1/quorvel-macs.1.gz")
fi
for page in "${pages[@]}"; do
  footer=$(footerOf "$page")
  [[ $footer == *"quorvel $version"* && $footer != *@* ]] ||
    fail "the footer of $page is \"$footer\", not of quorvel $version"
done

drive=$work/home/drive
for file in survey.htm survey_2.htm survey_3.htm survey.kml survey.gpx macs.dat \
  survey-overview.html survey-networks.csv survey.geojson; do
  [ -s "$drive/$file" ] || fail "the recipe made no ~/drive/$file"
done
for icon in "$src"/assets/*.gif; do
  cmp -s "$icon" "$drive/$(basename "$icon")" ||
    fail "the recipe left no $(basename "$icon") as assets/ has it beside the pages"
done
[ -s "$drive/phone/drive.html" ] || fail "the recipe made no ~/drive/phone/drive.html"
# A run on files finds a maker table (the example's, beside the file) and
# writes the icons beside its pages.
grep -q 'Linksys Group' "$drive/phone/drive.html" ||
  fail "the recipe's ~/drive/phone/drive.html shows no maker"
for icon in "$src"/assets/*.gif; do
  cmp -s "$icon" "$drive/phone/$(basename "$icon")" ||
    fail "the recipe left no $(basename "$icon") beside ~/drive/phone/drive.html"
done
for page in kismet/all.html phone/app.html; do
  grep -q 'home' "$drive/$page" 2> /dev/null ||
    fail "the recipe's ~/drive/$page does not show the database's network"
done
# The same networks five times over: one row each, less the few near home.
merged=$(cat "$drive"/week/all*.htm* 2> /dev/null | grep -c '<tr>')
single=$(cat "$drive"/phone/drive*.htm* 2> /dev/null | grep -c '<tr>')
[ "$merged" -gt $((single / 2)) ] && [ "$merged" -lt "$single" ] ||
  fail "the merged report holds $merged rows, the single file $single"
# The full registry, not the example's table of a few makers.
pairs=$(grep -c '^[0-9a-f]\{6\}$' "$drive/macs.dat" 2> /dev/null)
[ "${pairs:-0}" -gt 10000 ] || fail "the recipe's macs.dat holds ${pairs:-0} keys"
for geojson in "$drive"/*.geojson; do
  [ -e "$geojson" ] || continue
  points=$(grep -c '<Placemark' "$drive/survey.kml")
  listing=$(ogrinfo -ro -so -al "$geojson" 2>&1)
  layers=$(grep -c '^Layer name: ' <<< "$listing")
  count=$(sed -n 's/^Feature Count: //p' <<< "$listing")
  if [ "$layers" -ne 1 ] || [ "$count" != "$points" ]; then
    fail "$(basename "$geojson"): $layers layers, ${count:-no} features for $points points"
    echo "$listing" | head -n 40
  fi
done
for csv in "$drive"/*.csv; do
  [ -e "$csv" ] || continue
  rows=$(($(wc -l < "$csv") - 1))
  points=$(grep -c '<wpt ' "$drive/survey.gpx")
  [ "$rows" -eq "$points" ] ||
    fail "$(basename "$csv"): $rows rows for $points waypoints"
done

[ "$failures" -eq 0 ] || exit 1
echo "every command of the README ran as shown"
