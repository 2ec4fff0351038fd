#!/usr/bin/env bash
# Times whole conversions at survey scale and prints, for each number of
# access points: the median wall time of RUNS runs (5 unless set), the peak
# resident memory, the copy floor (copying the pages the run produced into a
# new folder, the least any converter writing them must spend), the median
# and the largest ratio of a run to its copy, the time per access point,
# and the user time per access point.  At 100,000 access points it also
# times GPSBabel writing its HTML page of the same points and counts the
# run's system calls with strace, into a fresh folder and again into the
# folder that holds that run's pages;
# the targets stand next to the figures.  Then, on 100,000 access points,
# the run with both maps (--kml --gpx) and the run with the CSV and the
# GeoJSON (--csv --geojson) against the run without them, and GPSBabel
# writing only the KML from the same points; then the lookup
# micro-benchmark with a small and a full-size manufacturer table; then
# what memory grows with (bytes a pair of the maker table, bytes a page,
# bytes a network of --merge, ten WiGLE files with and without it);
# then the hostile inputs, each converted with both maps (--kml --gpx):
# the exit status, wall time and peak resident memory of a run on each
# (overlong lines, devices, a UTF-16 survey, ...), against the 16 MiB
# target; last, the overview of 100,000 access points: the run's peak
# memory with it, and with it on a Vistumbler file of 64 sightings a
# network (and two copies of it merged); the writer handed 64 sightings a network and a track
# (quorvel_overview_bench): its file against all the pages plus 12 bytes a
# sighting and its peak memory; in headless Chromium the time to open it
# (median of RUNS), a zoom step, a frame of a drag, a selection, a sort by
# SNR and a filter keystroke (bench/overview_bench.py); then the same for
# 1,000,000 networks of one sighting each: size, opening, sort, keystroke.
#
# Between the maps and the lookup: a NetStumbler log of 100,000 access
# points with 10 samples each against its text summary, in turns.
# Then the files part compares, in interleaved runs: a WiGLE file of 1,000,000
# observations of 100,000 networks against the 100,000-AP summary (target
# at most 3 times its time), with the peak memory of each and the bytes a
# network takes; and --merge of five 20,000-AP summaries that share half
# their networks with the next against the same five without it (target
# at most 1.5 times); and a Vistumbler .vs1 of 1,000,000 history entries of
# 100,000 networks, and the same as a .vsz, against the WiGLE file (target
# at most its time).  Then the exclusions: reading 1,000,000 rules
# against reading their bytes, and the cost per network of a run with
# them against one without (target at most 1.5 times).  Then a Kismet log
# of 10,000 networks and 1,000,000 packets against its floor, the sqlite3
# shell reading its packets' five columns (target at most 1.5 times), with
# the run's peak memory.  Then the rules of a network's position on
# simulated drives (the median and 90th percentile of their error), and a
# WiGLE file of 1,000,000 rows with --position=estimated (and with --merge,
# and with the maps and the track) against the run without (target at most
# 1.15 times), with the peak memory of each and the bytes a network it
# adds.  Then the drive's track: the WiGLE file with every map against the
# same with --no-track (target at most 1.15 times).
#
#   bench/run.sh [COUNT ...]      default: 10000 100000 1000000
#   bench/run.sh hostile          the hostile inputs only
#   bench/run.sh memory           what memory grows with only
#   bench/run.sh log              the log against its summary only
#   bench/run.sh overview         the overview only
#   bench/run.sh files            the files part only
#   bench/run.sh track            the drive's track against --no-track only
#   bench/run.sh exclusions       the exclusions only
#   bench/run.sh kismet           the Kismet log against its floor only
#   bench/run.sh position         the position rules and the estimate's cost only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
runs=${RUNS:-5}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)

"$root/tools/install-deps.sh" time strace sqlite3 gpsbabel ieee-data libgtest-dev \
  libbenchmark-dev libxml2-utils chromium python3-websocket
(cd "$root" && cmake --preset release > /dev/null &&
  cmake --build --preset release -j "$(nproc)" > /dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The full IEEE registry when it is installed, else a made-up table of the
# same size.
if [ -f /usr/share/ieee-data/oui.txt ] && [ -x "$build/quorvel-macs" ]; then
  "$build/quorvel-macs" /usr/share/ieee-data/oui.txt > macs.dat 2> /dev/null
  table="IEEE registry"
else
  "$build/make-survey" --table 32000 > macs.dat
  table="made-up table"
fi
pairs=$(grep -c -v -e '^/' -e '^$' macs.dat)
pairs=$((pairs / 2))
echo "manufacturer table: $table, $pairs pairs; $runs runs each, 25 rows per page"
printf 'survey.txt\npages/out\nhtm\n25\nBenchmark survey\n' > quorvel.ini

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
now() { echo "$EPOCHREALTIME"; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
timed() {  # times one command into the files $1 (seconds) and $2 (KiB)
  local times=$1 memory=$2 start end
  shift 2
  sync
  start=$(now)
  /usr/bin/time -f '%M' -o rss.txt "$@" < /dev/null > /dev/null
  end=$(now)
  calc "$end - $start" >> "$times"; echo >> "$times"
  cat rss.txt >> "$memory"
}
# "met" or "MISSED", by an awk condition.
verdict() { awk "BEGIN { print (($1) ? \"met\" : \"MISSED\") }"; }

# Hostile inputs, each run in a folder of its own with the table above:
# a line (or an access point's columns) past 1 MiB is refused as a read
# error, devices and FIFOs as files that cannot be opened, so the peak
# memory stays small whatever the input.  Every run writes both maps
# besides the pages, so their buffers count too.
hostileInputs() {
  echo
  echo "hostile input (peak memory of one run each, with --kml --gpx)"
  printf '%-46s %6s %9s %9s\n' "input" "status" "seconds" "peak MiB"
  local hostilePeak=0
  # N bytes of the character C.
  xs() { head -c "$1" /dev/zero | tr '\0' "$2"; }
  dataLine() {  # SSID [TYPE FLAGS]
    printf 'N 40.1\tW 75.1\t( %s )\t%s\t( 00:06:25:00:00:01 )\t14:00:00 (GMT)\t' \
      "$1" "${2:-BSS}"
    printf '[ 30 -65 -95 ]\t# (  )\t%s\t00000040\t100\t110\t6\r\n' "${3:-0011}"
  }
  hostile() {  # NAME COMMAND...: COMMAND writes survey.txt or changes the others
    local name=$1
    shift
    rm -rf hostile && mkdir hostile
    cp macs.dat hostile/macs.dat
    printf 'survey.txt\nout\nhtm\n25\nHostile input\n' > hostile/quorvel.ini
    (cd hostile && set +o pipefail && "$@")  # yes | head ends by a broken pipe
    local start end status=0
    start=$(now)
    (cd hostile && /usr/bin/time -f '%M' -o ../rss.txt "$build/quorvel" \
      --kml --gpx < /dev/null > /dev/null 2>&1) || status=$?
    end=$(now)
    local peak
    peak=$(tail -1 rss.txt)
    printf '%-46s %6d %9.3f %9.2f\n' "$name" "$status" \
      "$(calc "$end - $start")" "$(calc "$peak / 1024")"
    [ "$peak" -le "$hostilePeak" ] || hostilePeak=$peak
    rm -rf hostile
  }
  longLine() { xs 300000000 x > survey.txt; }
  longLineAfterWord() { { printf 'N '; xs 300000000 x; } > survey.txt; }
  shortLines() { yes abc | head -c 300000000 > survey.txt; }
  zeroSummary() { ln -s /dev/zero survey.txt; }
  zeroTable() { "$build/make-survey" 100 > survey.txt && ln -sf /dev/zero macs.dat; }
  quoteSsid() { dataLine "$(xs $((1048576 - 200)) '"')" > survey.txt; }
  longSsid() { dataLine "$(xs 1048576 S)" > survey.txt; }
  longTitle() {
    "$build/make-survey" 100 > survey.txt
    { printf 'survey.txt\nout\nhtm\n25\n'
      yes $'\xdf\xbf' | tr -d '\n' | head -c $((1048576 - 1000)); echo; } > quorvel.ini
  }
  titleAndSsid() { longTitle && quoteSsid; }
  # One such SSID for each folder of the KML: encrypted, open and ad-hoc.
  threeSsids() {
    local ssid
    ssid=$(xs $((1048576 - 200)) '"')
    { dataLine "$ssid"; dataLine "$ssid" BSS 0001
      dataLine "$ssid" ad-hoc 0002; } > survey.txt
  }
  manyTabs() { { printf 'N '; xs 100000 '\t'; echo; } > survey.txt; }
  utf16Survey() {
    { printf '\377\376'
      "$build/make-survey" 100000 5 | iconv -f WINDOWS-1252 -t UTF-16LE; } > survey.txt
  }
  hostile "a 300 MB line without white space" longLine
  hostile "a 300 MB line after 'N '" longLineAfterWord
  hostile "300 MB of short lines without white space" shortLines
  hostile "/dev/zero as the summary" zeroSummary
  hostile "/dev/zero as macs.dat" zeroTable
  hostile "an SSID of 1 MiB less 200 bytes, all quotes" quoteSsid
  hostile "an SSID of 1 MiB (refused)" longSsid
  hostile "a title of 1 MiB less 1,000 bytes, U+07FF" longTitle
  hostile "that title and that SSID of quotes" titleAndSsid
  hostile "three such SSIDs, one of each kind" threeSsids
  hostile "100,000 tabs after a first word" manyTabs
  hostile "a UTF-16 survey of 100,000 access points" utf16Survey
  printf 'peak memory of a hostile input with both maps, largest: %.2f MiB (target under 16 MiB: %s)\n' \
    "$(calc "$hostilePeak / 1024")" "$(verdict "$hostilePeak < 16 * 1024")"
}

# What memory grows with, each the difference of two peaks over the
# difference of the sizes: the manufacturer table by its pairs (made-up
# tables, a small survey) and the run by its pages (one access point a
# page, the table above).
memoryGrowth() {
  echo
  echo "memory growth (peak resident memory of one run each)"
  printf '%-34s %12s %10s\n' "run" "input MB" "peak MiB"
  rm -rf growth && mkdir growth
  cp macs.dat growth/registry.dat
  local peaks=()
  peakOf() {  # NAME INPUT: one run in growth/, its peak in KiB into peaks
    (cd growth && /usr/bin/time -f '%M' -o ../rss.txt "$build/quorvel" \
      < /dev/null > /dev/null)
    peaks+=("$(tail -1 rss.txt)")
    printf '%-34s %12.1f %10.2f\n' "$1" "$(calc "$(stat -c %s "growth/$2") / 1000000")" \
      "$(calc "${peaks[-1]} / 1024")"
  }
  "$build/make-survey" 100 > growth/survey.txt
  printf 'survey.txt\nout\nhtm\n25\nT\n' > growth/quorvel.ini
  local small=100000 large=1000000
  "$build/make-survey" --table "$small" > growth/macs.dat
  peakOf "a table of $small pairs" macs.dat
  "$build/make-survey" --table "$large" > growth/macs.dat
  peakOf "a table of $large pairs" macs.dat
  printf 'the maker table: %.0f bytes a pair\n' \
    "$(calc "(${peaks[1]} - ${peaks[0]}) * 1024 / ($large - $small)")"

  cp growth/registry.dat growth/macs.dat
  printf 'survey.txt\nout\nhtm\n1\nT\n' > growth/quorvel.ini
  local few=10000 many=50000
  "$build/make-survey" "$few" 5 > growth/survey.txt
  peakOf "$few pages of one access point" survey.txt
  rm -f growth/out*.htm
  "$build/make-survey" "$many" 5 > growth/survey.txt
  peakOf "$many pages of one access point" survey.txt
  printf 'the pages of a run: %.0f bytes a page\n' \
    "$(calc "(${peaks[3]} - ${peaks[2]}) * 1024 / ($many - $few)")"
  rm -f growth/out*.htm

  # --merge holds every network to the end: 100,000 against 1,000,000 of
  # them (SSIDs short enough to need no heap), 10,000 rows a page so that
  # the pages count for little.
  few=100000 many=1000000
  mergePeak() {  # COUNT: one --merge run in growth/, its peak into peaks
    "$build/make-survey" "$1" 5 > growth/survey.txt
    (cd growth && /usr/bin/time -f '%M' -o ../rss.txt "$build/quorvel" \
      --no-wait --no-icons --merge --rows=10000 -o m survey.txt \
      < /dev/null > /dev/null)
    peaks+=("$(tail -1 rss.txt)")
    printf '%-34s %12.1f %10.2f\n' "--merge of $1 networks" \
      "$(calc "$(stat -c %s growth/survey.txt) / 1000000")" \
      "$(calc "${peaks[-1]} / 1024")"
    rm -f growth/m*.html
  }
  mergePeak "$few"
  mergePeak "$many"
  local merged
  merged=$(calc "(${peaks[5]} - ${peaks[4]}) * 1024 / ($many - $few)")
  printf -- '--merge: %.0f bytes a network besides the SSID'"'"'s heap (target at most 200: %s)\n' \
    "$merged" "$(verdict "$merged <= 200")"

  # Ten WiGLE drives of the same 20,000 networks: each grouped table is
  # kept to its page pass without --merge, let go once walked with it.
  local drives=()
  for k in 0 1 2 3 4 5 6 7 8 9; do
    "$build/make-survey" --wigle 20000 100000 > "growth/w$k.csv"
    drives+=("w$k.csv")
  done
  wiglePeak() {  # LABEL ARGS...: one run in growth/, its peak into peaks
    local label=$1
    shift
    (cd growth && /usr/bin/time -f '%M' -o ../rss.txt "$build/quorvel" \
      --no-wait --no-icons --rows=10000 -o w "$@" < /dev/null > /dev/null 2>&1)
    peaks+=("$(tail -1 rss.txt)")
    printf '%-34s %12s %10.2f\n' "$label" "" "$(calc "${peaks[-1]} / 1024")"
    rm -f growth/w*.html
  }
  wiglePeak "one WiGLE file" w0.csv
  wiglePeak "ten WiGLE files" "${drives[@]}"
  wiglePeak "ten WiGLE files, --merge" --merge "${drives[@]}"
  printf 'ten WiGLE files: %.0f bytes a network of each kept table; with --merge %+.2f MiB over one file\n' \
    "$(calc "(${peaks[7]} - ${peaks[6]}) * 1024 / (9 * 20000)")" \
    "$(calc "(${peaks[8]} - ${peaks[6]}) / 1024")"
  rm -rf growth
}
case "${1:-}" in
  hostile)
    hostileInputs
    exit 0
    ;;
  memory)
    memoryGrowth
    exit 0
    ;;
esac
# The native log against the text summary of the same access points: the
# two runs in turns, each into a fresh folder, so both see the same drift
# of the machine; the pages must be the same.
logAgainstSummary() {
  local count=100000 r
  echo
  "$build/make-survey" "$count" 5 > summary.txt
  "$build/make-survey" --log "$count" 5 > survey.ns1
  printf 'summary.txt\npages/out\nhtm\n25\nBenchmark survey\n' > summary.ini
  printf 'survey.ns1\npages/out\nhtm\n25\nBenchmark survey\n' > log.ini
  : > summary.times; : > summary.memory; : > log.times; : > log.memory
  for ((r = 0; r < runs; r++)); do
    for kind in summary log; do
      rm -rf pages "pages.$kind" && mkdir pages
      cp "$kind.ini" quorvel.ini
      timed "$kind.times" "$kind.memory" "$build/quorvel"
      mv pages "pages.$kind"
    done
  done
  diff -rq pages.summary pages.log > /dev/null ||
    echo "the log's pages differ from its summary's: MISSED"
  local summarySeconds logSeconds
  summarySeconds=$(median < summary.times)
  logSeconds=$(median < log.times)
  printf '%10s %-34s %10s %10s %10s\n' "APs" "input" "MB" "seconds" "peak MiB"
  printf '%10d %-34s %10.1f %10.3f %10.2f\n' "$count" "text summary" \
    "$(calc "$(stat -c %s summary.txt) / 1000000")" "$summarySeconds" \
    "$(calc "$(sort -n summary.memory | tail -1) / 1024")"
  printf '%10d %-34s %10.1f %10.3f %10.2f\n' "$count" \
    "NetStumbler log, 10 samples each" \
    "$(calc "$(stat -c %s survey.ns1) / 1000000")" "$logSeconds" \
    "$(calc "$(sort -n log.memory | tail -1) / 1024")"
  printf 'log against its summary, medians of %d runs in turns: %.2f times the time (target at most 1.5: %s)\n' \
    "$runs" "$(calc "$logSeconds / $summarySeconds")" \
    "$(verdict "$logSeconds <= 1.5 * $summarySeconds")"
  rm -rf pages.summary pages.log summary.txt survey.ns1 summary.ini log.ini
  printf 'survey.txt\npages/out\nhtm\n25\nBenchmark survey\n' > quorvel.ini
}

report() {  # one line of the table; leaves the median in $seconds
  local peak
  seconds=$(median < "$2.times")
  peak=$(sort -n "$2.memory" | tail -1)
  printf '%10d %-34s %10.3f %10.2f\n' "$mapsCount" "$1" "$seconds" \
    "$(calc "$peak / 1024")"
}
# The overview of 100,000 access points: the run with it against the run
# without, in turns; then the writer handed 64 sightings a network and a
# track of 3,000 points (quorvel_overview_bench), its file against all
# the pages and its peak memory; the page in Chromium.  Then 1,000,000
# networks of one sighting each.
overview() {
  local count=100000 peak pages size sightings bound
  echo
  echo "overview of $count access points"
  "$build/make-survey" "$count" 5 > survey.txt
  : > plain.times; : > plain.memory; : > overview.times; : > overview.memory
  for ((r = 0; r < runs; r++)); do
    rm -rf pages && mkdir pages
    timed plain.times plain.memory "$build/quorvel"
    rm -rf pages && mkdir pages
    timed overview.times overview.memory "$build/quorvel" --overview
  done
  printf '%10s %-34s %10s %10s\n' "APs" "run" "seconds" "peak MiB"
  mapsCount=$count
  report "pages" plain
  report "pages, --overview" overview
  peak=$(sort -n overview.memory | tail -1)
  printf 'peak memory with --overview: %.2f MiB (target under 32 MiB: %s)\n' \
    "$(calc "$peak / 1024")" "$(verdict "$peak < 32 * 1024")"
  # The run handing the overview 64 sightings a network, from a Vistumbler
  # file, and merging two copies of it (128 a network, 64 kept): its peak
  # memory, beside the same runs without the overview.
  "$build/make-survey" --vistumbler "$count" $((count * 64)) > drive.vs1
  cp drive.vs1 again.vs1
  : > vs1.times; : > vs1.memory; : > vs1o.times; : > vs1o.memory
  : > vs1m.times; : > vs1m.memory; : > vs1mo.times; : > vs1mo.memory
  for ((r = 0; r < runs; r++)); do
    rm -rf sight && mkdir sight
    timed vs1.times vs1.memory "$build/quorvel" --base sight/d drive.vs1
    rm -rf sight && mkdir sight
    timed vs1o.times vs1o.memory "$build/quorvel" --overview --base sight/d drive.vs1
    rm -rf sight && mkdir sight
    timed vs1m.times vs1m.memory "$build/quorvel" --merge --base sight/d \
      drive.vs1 again.vs1
    rm -rf sight && mkdir sight
    timed vs1mo.times vs1mo.memory "$build/quorvel" --overview --merge \
      --base sight/d drive.vs1 again.vs1
  done
  report "vs1, 64 sightings a network" vs1
  report "vs1, --overview" vs1o
  report "two vs1, --merge" vs1m
  report "two vs1, --merge --overview" vs1mo
  peak=$(sort -n vs1o.memory | tail -1)
  printf 'peak memory with --overview and 64 sightings a network: %.2f MiB (target under 64 MiB: %s)\n' \
    "$(calc "$peak / 1024")" "$(verdict "$peak < 64 * 1024")"
  printf '  with --merge of two copies: %.2f MiB, the merge alone %.2f MiB (its own cost, not the overview'"'"'s)\n' \
    "$(calc "$(sort -n vs1mo.memory | tail -1) / 1024")" \
    "$(calc "$(sort -n vs1m.memory | tail -1) / 1024")"
  rm -rf sight drive.vs1 again.vs1
  pages=$(cat pages/out*.htm | wc -c)
  "$build/quorvel_overview_bench" survey.txt macs.dat big.html 64 3000 > writer.txt
  size=$(stat -c %s big.html)
  sightings=$(awk '$1 == "sightings" { print $2 }' writer.txt)
  bound=$(calc "2 * $pages + 12 * $sightings")
  printf 'overview with 64 sightings a network and a track of %d points: %.1f MiB, all %d pages %.1f MiB, %d sightings kept\n' \
    "$(awk '$1 == "track" { print $2 }' writer.txt)" "$(calc "$size / 1048576")" \
    "$(ls pages/out*.htm | wc -l)" "$(calc "$pages / 1048576")" "$sightings"
  printf '  its size against 2 times the pages plus 12 bytes a sighting: %.2f (target at most 1: %s)\n' \
    "$(calc "$size / $bound")" "$(verdict "$size <= $bound")"
  peak=$(awk '$1 == "peak_kib" { print $2 }' writer.txt)
  printf '  peak memory of the writer: %.2f MiB (target under 64 MiB: %s)\n' \
    "$(calc "$peak / 1024")" "$(verdict "$peak < 64 * 1024")"
  rm -rf pages
  if ! command -v chromium > /dev/null; then
    echo "Chromium: skipped (chromium is not installed)"
    return
  fi
  browser() {  # PAGE NAME TARGET-MS: the line NAME of the browser's figures
    local figure
    figure=$(awk -v n="$2" '$1 == n { print $2 }' browser.txt)
    printf '  %-10s %6d ms %s (target under %d ms: %s)\n' "$2" "$figure" \
      "$(awk -v n="$2" '$1 == n { $1 = $2 = ""; print substr($0, 3) }' browser.txt)" \
      "$3" "$(verdict "$figure < $3")"
  }
  echo "Chromium, $count networks with their sightings (load: median of $runs, the others the slowest):"
  /usr/bin/python3 "$root/bench/overview_bench.py" "$PWD/big.html" "$runs" > browser.txt
  browser big.html load 3000
  browser big.html zoom 50
  browser big.html pan 50
  browser big.html select 100
  browser big.html sort 500
  browser big.html keystroke 200

  count=1000000
  echo
  echo "overview of $count networks, one sighting each"
  "$build/make-survey" "$count" 5 > survey.txt
  "$build/quorvel_overview_bench" survey.txt macs.dat big.html 1 3000 > writer.txt
  size=$(stat -c %s big.html)
  printf 'overview %.1f MB (target at most 60 MB: %s), written in %.2f s\n' \
    "$(calc "$size / 1000000")" "$(verdict "$size <= 60000000")" \
    "$(awk '$1 == "seconds" { print $2 }' writer.txt)"
  echo "Chromium, $count networks:"
  /usr/bin/python3 "$root/bench/overview_bench.py" "$PWD/big.html" "$runs" > browser.txt
  browser big.html load 5000
  browser big.html sort 1000
  browser big.html keystroke 500
  rm -f big.html writer.txt browser.txt
}

# Files named on the command line: WiGLE CSV against the summary, and
# --merge against the plain run of the same files, each pair in turns
# into fresh folders.
filesPart() {
  echo
  echo "files on the command line ($runs interleaved runs each, medians)"
  "$build/make-survey" 100000 5 > summary.txt
  "$build/make-survey" --wigle 100000 1000000 > wigle.csv
  "$build/make-survey" --airodump-log 100000 1000000 > drive-01.log.csv
  "$build/make-survey" --vistumbler 100000 1000000 > drive.vs1
  python3 -c 'import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1], "data.vs1")' drive.vs1 drive.vsz
  for k in 0 1 2 3 4; do
    "$build/make-survey" --first $((k * 10000)) 20000 > "drive$k.txt"
  done
  local drives=(drive0.txt drive1.txt drive2.txt drive3.txt drive4.txt)
  : > summary.times; : > summary.memory; : > wigle.times; : > wigle.memory
  : > concat.times; : > concat.memory; : > merge.times; : > merge.memory
  : > airodump.times; : > airodump.memory
  : > vs1.times; : > vs1.memory; : > vsz.times; : > vsz.memory
  for ((r = 0; r < runs; r++)); do
    rm -rf pages && mkdir pages
    timed summary.times summary.memory "$build/quorvel" --no-wait -o pages/s summary.txt
    rm -rf pages && mkdir pages
    timed wigle.times wigle.memory "$build/quorvel" --no-wait -o pages/w wigle.csv
    rm -rf pages && mkdir pages
    timed airodump.times airodump.memory "$build/quorvel" --no-wait \
      --input-utc-offset=+01:00 -o pages/a drive-01.log.csv
    timed vs1.times vs1.memory "$build/quorvel" --no-wait -o pages/v drive.vs1
    rm -rf pages && mkdir pages
    timed vsz.times vsz.memory "$build/quorvel" --no-wait -o pages/z drive.vsz
    rm -rf pages && mkdir pages
    timed concat.times concat.memory "$build/quorvel" --no-wait -o pages/c "${drives[@]}"
    rm -rf pages && mkdir pages
    timed merge.times merge.memory "$build/quorvel" --no-wait --merge -o pages/m "${drives[@]}"
  done
  local merged
  merged=$(cat pages/m*.htm* | grep -c '^  <tr>$' || true)
  rm -rf pages
  printf '%-52s %10s %10s\n' "run" "seconds" "peak MiB"
  line() {  # LABEL NAME: prints the line, leaves the median in $seconds
    seconds=$(median < "$2.times")
    printf '%-52s %10.3f %10.2f\n' "$1" "$seconds" \
      "$(calc "$(sort -n "$2.memory" | tail -1) / 1024")"
  }
  line "summary, 100,000 APs ($(du -m summary.txt | cut -f1) MiB)" summary
  local summarySeconds=$seconds
  line "WiGLE, 1,000,000 rows of 100,000 networks ($(du -m wigle.csv | cut -f1) MiB)" wigle
  local ratio
  ratio=$(calc "$seconds / $summarySeconds")
  printf 'WiGLE against the summary: %.2f times the time (target at most 3: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 3")"
  local growth
  growth=$(calc "$(sort -n wigle.memory | tail -1) - $(sort -n summary.memory | tail -1)")
  printf 'WiGLE memory: peak %+.2f MiB over the summary run, %.0f bytes a network\n' \
    "$(calc "$growth / 1024")" "$(calc "$growth * 1024 / 100000")"
  local wigleSeconds
  wigleSeconds=$(median < wigle.times)
  line "airodump-ng log.csv, the same 1,000,000 rows ($(du -m drive-01.log.csv | cut -f1) MiB)" airodump
  ratio=$(calc "$seconds / $wigleSeconds")
  printf 'airodump-ng log against WiGLE: %.2f times the time (target at most 1: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 1")"
  line "Vistumbler .vs1, 1,000,000 entries of 100,000 networks ($(du -m drive.vs1 | cut -f1) MiB)" vs1
  ratio=$(calc "$seconds / $wigleSeconds")
  printf 'Vistumbler .vs1 against the WiGLE CSV of as many rows: %.2f times the time (target at most 1: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 1")"
  line "the same as a .vsz ($(du -m drive.vsz | cut -f1) MiB)" vsz
  ratio=$(calc "$seconds / $wigleSeconds")
  printf 'Vistumbler .vsz against the WiGLE CSV: %.2f times the time (target at most 1: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 1")"
  line "five 20,000-AP summaries, one after another" concat
  local concatSeconds=$seconds
  line "the same with --merge ($merged rows)" merge
  ratio=$(calc "$seconds / $concatSeconds")
  printf -- '--merge against the plain run: %.2f times the time (target at most 1.5: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 1.5")"
  rm -f summary.txt wigle.csv drive-01.log.csv drive.vs1 drive.vsz \
    "${drives[@]}"
}
# The exclusions: a file of 1,000,000 rules (three in five bssid, one
# ssid, one near: zones of 20 to 200 m over 20 by 20 degrees around the
# survey), none of which takes a network of the survey.  Reading it, in
# a run on 100 access points, against reading its bytes (cat); then the
# cost per network of a run on 100,000 access points with those rules
# against the same without rules, each the difference to the run on 100
# (so reading the rules counts in neither), in interleaved runs.  That
# difference of two runs is small beside the time to read the rules, so
# on a busy machine the processor time (user and system) tells it better
# than the wall time: both are shown, the target is on the first.
exclusionsPart() {
  echo
  echo "exclusions ($runs interleaved runs each, medians)"
  local rules=1000000 count=100000
  awk -v n="$rules" 'BEGIN {
    srand(7)
    for (i = 0; i < n; i++) {
      k = i % 5
      if (k < 3) {
        printf "bssid 02:5e:%02x:%02x:%02x:%02x\n", int(i / 16777216) % 256,
          int(i / 65536) % 256, int(i / 256) % 256, i % 256
      } else if (k == 3) {
        printf "ssid rule %d\n", i
      } else {
        printf "near %.7f,%.7f,%d\n", 30 + rand() * 20, -85 + rand() * 20,
          20 + int(rand() * 181)
      }
    }
  }' > rules.txt
  "$build/make-survey" "$count" 5 > many.txt
  "$build/make-survey" 100 5 > few.txt
  local kind
  for kind in read few many fewRules manyRules; do
    : > "$kind.times"; : > "$kind.cpu"; : > "$kind.memory"
  done
  cpuTimed() {  # NAME COMMAND...: wall and processor time, peak memory
    local name=$1 start end
    shift
    sync
    start=$(now)
    /usr/bin/time -f '%M %U %S' -o rss.txt "$@" < /dev/null > /dev/null
    end=$(now)
    calc "$end - $start" >> "$name.times"; echo >> "$name.times"
    awk '{ print $1 >> "'"$name"'.memory"; print $2 + $3 >> "'"$name"'.cpu" }' rss.txt
  }
  ruled() {  # NAME SURVEY [OPTION]: one run into a fresh folder
    local name=$1 survey=$2
    shift 2
    rm -rf pages && mkdir pages
    cpuTimed "$name" "$build/quorvel" --no-wait "$@" -o pages/out "$survey"
  }
  for ((r = 0; r < runs; r++)); do
    cpuTimed read cat rules.txt
    ruled few few.txt
    ruled fewRules few.txt --exclude-from=rules.txt
    ruled many many.txt
    ruled manyRules many.txt --exclude-from=rules.txt
  done
  rm -rf pages
  printf '%-50s %10s %10s %10s\n' "run" "seconds" "cpu s" "peak MiB"
  line() {  # LABEL NAME
    printf '%-50s %10.3f %10.3f %10.2f\n' "$1" "$(median < "$2.times")" \
      "$(median < "$2.cpu")" "$(calc "$(sort -n "$2.memory" | tail -1) / 1024")"
  }
  line "cat of the $(du -m rules.txt | cut -f1) MiB rules file" read
  line "100 APs" few
  line "100 APs, 1,000,000 rules" fewRules
  line "100,000 APs" many
  line "100,000 APs, 1,000,000 rules" manyRules
  local readSeconds reading
  readSeconds=$(median < read.times)
  reading=$(calc "$(median < fewRules.times) - $(median < few.times)")
  printf 'reading 1,000,000 rules: %.3f s, %.1f times the time to read their bytes\n' \
    "$reading" "$(calc "$reading / $readSeconds")"
  perNetwork() {  # SUFFIX: microseconds a network without and with rules
    local few many fewRules manyRules
    few=$(median < "few.$1"); many=$(median < "many.$1")
    fewRules=$(median < "fewRules.$1"); manyRules=$(median < "manyRules.$1")
    plain=$(calc "($many - $few) * 1000000 / ($count - 100)")
    withRules=$(calc "($manyRules - $fewRules) * 1000000 / ($count - 100)")
  }
  local plain withRules
  perNetwork cpu
  printf 'per network, processor time, 1,000,000 rules against none: %.3f us against %.3f us, %.2f times (target at most 1.5: %s)\n' \
    "$withRules" "$plain" "$(calc "$withRules / $plain")" \
    "$(verdict "$withRules <= 1.5 * $plain")"
  perNetwork times
  printf 'per network, wall time, 1,000,000 rules against none: %.3f us against %.3f us, %.2f times\n' \
    "$withRules" "$plain" "$(calc "$withRules / $plain")"
  rm -f rules.txt many.txt few.txt
}
# A Kismet log against the least any reader of its packets spends: the
# sqlite3 shell selecting the columns the reader takes, in turns.
kismetPart() {
  echo
  echo "a Kismet log ($runs interleaved runs each, medians)"
  rm -f drive.kismet
  "$build/make-survey" --kismet 10000 1000000 | sqlite3 drive.kismet
  : > floor.times; : > floor.memory; : > kismet.times; : > kismet.memory
  for ((r = 0; r < runs; r++)); do
    timed floor.times floor.memory sqlite3 -readonly drive.kismet \
      "SELECT sourcemac, lat, lon, signal, ts_sec FROM packets"
    rm -rf pages && mkdir pages
    timed kismet.times kismet.memory "$build/quorvel" --no-wait -o pages/k drive.kismet
  done
  rm -rf pages
  local floor seconds ratio
  floor=$(median < floor.times)
  seconds=$(median < kismet.times)
  ratio=$(calc "$seconds / $floor")
  printf '%-52s %10s %10s\n' "run" "seconds" "peak MiB"
  printf '%-52s %10.3f %10.2f\n' \
    "sqlite3 reading the packets ($(du -m drive.kismet | cut -f1) MiB)" "$floor" \
    "$(calc "$(sort -n floor.memory | tail -1) / 1024")"
  printf '%-52s %10.3f %10.2f\n' "quorvel, 10,000 networks, 1,000,000 packets" \
    "$seconds" "$(calc "$(sort -n kismet.memory | tail -1) / 1024")"
  printf 'Kismet log against its floor: %.2f times the time (target at most 1.5: %s)\n' \
    "$ratio" "$(verdict "$ratio <= 1.5")"
  rm -f drive.kismet floor.* kismet.*
}
if [ "${1:-}" = kismet ]; then
  kismetPart
  exit 0
fi
# Where the access points are: the rules of the position compared on
# simulated drives (tools/drive_sim.cc), then the cost of the estimate on
# a WiGLE file of 1,000,000 rows of 100,000 networks, each run below
# against the plain run in turns.  A run is a label and its options, one
# line of `variants`.
positionPart() {
  echo
  echo "where the access points are: the rules on simulated drives"
  "$build/drive-sim"
  echo
  echo "the estimate's cost on a WiGLE file ($runs interleaved runs each, medians)"
  # A car's drive (a street grid, a fix a second), so the track is one.
  "$build/make-survey" --wigle-drive 100000 1000000 > wigle.csv
  local variants=(
    "plain|"
    "--position=estimated|--position=estimated"
    "--merge|--merge"
    "--merge --position=estimated|--merge --position=estimated"
    "the maps, --no-track|--kml --gpx --geojson --no-track"
    "the maps, the track, --position=estimated|--kml --gpx --geojson --position=estimated"
  )
  local variant name options k
  for k in "${!variants[@]}"; do : > "position$k.times"; : > "position$k.memory"; done
  for ((r = 0; r < runs; r++)); do
    for k in "${!variants[@]}"; do
      options=${variants[$k]#*|}
      rm -rf pages && mkdir pages
      # shellcheck disable=SC2086
      timed "position$k.times" "position$k.memory" "$build/quorvel" --no-wait \
        $options -o pages/w wigle.csv
    done
  done
  rm -rf pages
  printf '%-52s %10s %10s %8s %14s\n' "run" "seconds" "peak MiB" "ratio" "bytes/network"
  local plainSeconds plainPeak seconds peak ratio
  plainSeconds=$(median < position0.times)
  plainPeak=$(sort -n position0.memory | tail -1)
  for k in "${!variants[@]}"; do
    variant=${variants[$k]}
    name=${variant%%|*}
    seconds=$(median < "position$k.times")
    peak=$(sort -n "position$k.memory" | tail -1)
    ratio=$(calc "$seconds / $plainSeconds")
    printf '%-52s %10.3f %10.2f %8.2f %14.0f\n' "WiGLE 1,000,000 rows, $name" \
      "$seconds" "$(calc "$peak / 1024")" "$ratio" \
      "$(calc "($peak - $plainPeak) * 1024 / 100000")"
  done
  seconds=$(median < position1.times)
  printf -- '--position=estimated against the plain run: %.2f times the time (target at most 1.15: %s)\n' \
    "$(calc "$seconds / $plainSeconds")" "$(verdict "$seconds <= 1.15 * $plainSeconds")"
  plainSeconds=$(median < position4.times)
  seconds=$(median < position5.times)
  printf -- 'the maps with --position=estimated and the track against the maps with --no-track: %.2f times the time (target at most 1.15: %s)\n' \
    "$(calc "$seconds / $plainSeconds")" "$(verdict "$seconds <= 1.15 * $plainSeconds")"
  rm -f wigle.csv position*.times position*.memory
}
if [ "${1:-}" = position ]; then
  positionPart
  exit 0
fi
if [ "${1:-}" = hostile ]; then
  hostileInputs
  exit 0
fi
if [ "${1:-}" = exclusions ]; then
  exclusionsPart
  exit 0
fi
if [ "${1:-}" = overview ]; then
  overview
  exit 0
fi
if [ "${1:-}" = log ]; then
  logAgainstSummary
  exit 0
fi
if [ "${1:-}" = files ]; then
  filesPart
  exit 0
fi

# The drive's track: a WiGLE file of 1,000,000 rows of a car's drive on a
# street grid (a fix a second, 10 rows a fix) converted with every map
# (--kml --gpx --geojson) against the same with --no-track, in turns into
# fresh folders; the ratio of the medians against its target, the peak
# memory of each and the points the track kept (the GPX's trkpt).  Then the
# same for the benchmark's usual WiGLE file, whose positions jump tens of
# metres at random on every row, so thinning keeps half of them: the worst
# a track can be, no target.
trackPart() {
  echo
  echo "the drive's track ($runs interleaved runs each, medians)"
  printf '%-58s %10s %10s\n' "run" "seconds" "peak MiB"
  local kind
  for kind in --wigle-drive --wigle; do
    "$build/make-survey" "$kind" 100000 1000000 > wigle.csv
    : > track.times; : > track.memory; : > notrack.times; : > notrack.memory
    local r points
    for ((r = 0; r < runs; r++)); do
      rm -rf pages && mkdir pages
      timed notrack.times notrack.memory "$build/quorvel" --no-wait --kml \
        --gpx --geojson --no-track -o pages/n wigle.csv
      rm -rf pages && mkdir pages
      timed track.times track.memory "$build/quorvel" --no-wait --kml --gpx \
        --geojson -o pages/t wigle.csv
      points=$(grep -c '<trkpt' pages/t.gpx || true)
    done
    rm -rf pages
    local without with label
    label="a car's drive"
    [ "$kind" = --wigle ] && label="random jumps"
    without=$(median < notrack.times)
    with=$(median < track.times)
    printf '%-58s %10.3f %10.2f\n' \
      "WiGLE, 1,000,000 rows ($label), every map, --no-track" "$without" \
      "$(calc "$(sort -n notrack.memory | tail -1) / 1024")"
    printf '%-58s %10.3f %10.2f\n' "the same with the track ($points points kept)" \
      "$with" "$(calc "$(sort -n track.memory | tail -1) / 1024")"
    local ratio
    ratio=$(calc "$with / $without")
    if [ "$kind" = --wigle-drive ]; then
      printf 'the track against --no-track: %.3f times the time (target at most 1.15: %s)\n' \
        "$ratio" "$(verdict "$ratio <= 1.15")"
    else
      printf 'the track of random jumps against --no-track: %.3f times the time\n' \
        "$ratio"
    fi
  done
  rm -f wigle.csv track.* notrack.*
}
if [ "${1:-}" = track ]; then
  trackPart
  exit 0
fi

# The survey's points as GPSBabel's unicsv: latitude, longitude, network
# name and MAC address.
surveyAsCsv() {
  awk -F '\t' 'BEGIN { print "lat,lon,name,desc" }
    /^#/ || NF < 5 { next }
    {
      split($1, lat, " "); split($2, lon, " ")
      name = substr($3, 3, length($3) - 4); gsub(/"/, "\"\"", name)
      mac = substr($5, 3, length($5) - 4)
      printf "%s%s,%s%s,\"%s\",\"%s\"\n", lat[1] == "S" ? "-" : "", lat[2],
        lon[1] == "W" ? "-" : "", lon[2], name, mac
    }' survey.txt
}

printf '%10s %10s %10s %10s %8s %8s %12s %12s\n' "APs" "seconds" \
  "peak MiB" "copy s" "ratio" "largest" "us per AP" "user us/AP"
declare -A perAp rss ratio largestRatio userPerAp
for n in "${counts[@]}"; do
  "$build/make-survey" "$n" 5 > survey.txt
  : > times; : > copies; : > memory; : > ratios; : > user
  for ((r = 0; r < runs; r++)); do
    rm -rf pages copy && mkdir pages
    sync
    start=$(now)
    /usr/bin/time -f '%M %U' -o rss.txt "$build/quorvel" < /dev/null > /dev/null
    end=$(now)
    run=$(calc "$end - $start")
    echo "$run" >> times
    awk '{ print $1 >> "memory"; print $2 >> "user" }' rss.txt
    start=$(now)
    cp -r pages copy
    end=$(now)
    copy=$(calc "$end - $start")
    echo "$copy" >> copies
    calc "$run / $copy" >> ratios; echo >> ratios
  done
  seconds=$(median < times)
  floor=$(median < copies)
  peak=$(sort -n memory | tail -1)
  perAp[$n]=$(calc "$seconds * 1000000 / $n")
  rss[$n]=$peak
  ratio[$n]=$(calc "$seconds / $floor")
  largestRatio[$n]=$(sort -g ratios | tail -1)
  userPerAp[$n]=$(calc "$(median < user) * 1000000 / $n")
  printf '%10d %10.3f %10.2f %10.3f %8.2f %8.2f %12.3f %12.3f\n' "$n" \
    "$seconds" "$(calc "$peak / 1024")" "$floor" \
    "${ratio[$n]}" "${largestRatio[$n]}" "${perAp[$n]}" "${userPerAp[$n]}"

  if [ "$n" -eq 100000 ]; then
    # GPSBabel's HTML page of the same points, timed beside these runs.
    quorvel100k=$seconds
    surveyAsCsv > points.csv
    : > babel
    for ((r = 0; r < runs; r++)); do
      rm -f babel.html
      sync
      start=$(now)
      gpsbabel -i unicsv -f points.csv -o html -F babel.html
      end=$(now)
      calc "$end - $start" >> babel; echo >> babel
    done
    babel100k=$(median < babel)
    rm -f points.csv babel.html
    # Into a fresh folder, then again into the folder that now holds
    # those pages: a rerun, the common case.
    rm -rf pages && mkdir pages
    strace -c -f -S calls -o strace.txt "$build/quorvel" < /dev/null > /dev/null
    syscalls=$(awk '$NF == "total" { print $4 }' strace.txt)
    # The biggest: the first rows between the two rules, by count.
    biggestOf() {
      awk '/^-/ { rule++; next } rule == 1 && NF >= 5 {
             printf "%s%s %s", sep, $NF, $4; sep = ", "
             if (++shown == 5) exit }' strace.txt
    }
    biggest=$(biggestOf)
    strace -c -f -S calls -o strace.txt "$build/quorvel" < /dev/null > /dev/null
    rerunSyscalls=$(awk '$NF == "total" { print $4 }' strace.txt)
    rerunBiggest=$(biggestOf)
  fi
done
rm -rf pages copy

if [ -n "${quorvel100k:-}" ]; then
  printf 'ratio to the copy floor at 100,000 APs: median %.2f, largest of %d runs %.2f (target at most 1.5 in every run: %s)\n' \
    "${ratio[100000]}" "$runs" "${largestRatio[100000]}" \
    "$(verdict "${largestRatio[100000]} <= 1.5")"
  printf 'GPSBabel, HTML page of the same 100,000 points from unicsv: %.3f s; Quorvel %.3f s: %.2f times as fast (target at least 1.5: %s)\n' \
    "$babel100k" "$quorvel100k" "$(calc "$babel100k / $quorvel100k")" \
    "$(verdict "$babel100k / $quorvel100k >= 1.5")"
  printf 'system calls at 100,000 APs (strace -c -f), into a fresh folder: %d (target under 20,000: %s)\n' \
    "$syscalls" "$(verdict "$syscalls < 20000")"
  echo "  the biggest: $biggest"
  printf 'system calls at 100,000 APs, rerun into the folder of its own pages: %d (target under 25,000: %s)\n' \
    "$rerunSyscalls" "$(verdict "$rerunSyscalls < 25000")"
  echo "  the biggest: $rerunBiggest"
fi
# The user time of a run is counted in clock ticks: the larger the run,
# the finer the figure.
for n in "${counts[@]}"; do
  [ "$n" -ge 100000 ] || continue
  printf 'user time per AP at %d APs: %.3f us (target at most 1 us: %s)\n' \
    "$n" "${userPerAp[$n]}" "$(verdict "${userPerAp[$n]} <= 1")"
done
if [ ${#rss[@]} -gt 0 ]; then
  top=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  printf 'peak memory, largest over the sizes: %.2f MiB (target under 16 MiB: %s)\n' \
    "$(calc "$top / 1024")" "$(verdict "$top < 16 * 1024")"
fi

if [ -n "${perAp[100000]:-}" ] && [ -n "${perAp[1000000]:-}" ]; then
  printf 'time per AP at 1,000,000 against 100,000: %+.1f%%\n' \
    "$(calc "(${perAp[1000000]} / ${perAp[100000]} - 1) * 100")"
fi
# The machine's speed drifts between the sizes' runs; the ratio to the copy
# floor measured beside them cancels most of that drift.
if [ -n "${ratio[100000]:-}" ] && [ -n "${ratio[1000000]:-}" ]; then
  change=$(calc "(${ratio[1000000]} / ${ratio[100000]} - 1) * 100")
  printf 'ratio to the copy floor at 1,000,000 against 100,000: %+.1f%% (target within 20%%: %s)\n' \
    "$change" "$(verdict "$change <= 20 && $change >= -20")"
fi
if [ -n "${rss[10000]:-}" ] && [ -n "${rss[1000000]:-}" ]; then
  growth=$(calc "(${rss[1000000]} - ${rss[10000]}) / 1024")
  printf 'peak memory at 1,000,000 against 10,000: %+.2f MiB (target flat, within 1 MiB: %s)\n' \
    "$growth" "$(verdict "$growth < 1 && $growth > -1")"
fi

# The maps, on 100,000 access points: the run with both maps and the run
# without them in turns, so that both see the same drift of the machine.
# GPSBabel writes only the KML, from the same points as unicsv (latitude,
# longitude, name and MAC address).
mapsCount=100000
echo
"$build/make-survey" "$mapsCount" 5 > survey.txt
mkdir -p probe
help=$(cd probe && "$build/quorvel" --help < /dev/null 2>&1 || true)
rmdir probe
: > plain.times; : > plain.memory; : > maps.times; : > maps.memory
: > babel.times; : > babel.memory; : > exports.times; : > exports.memory
case "$help" in *--kml*) maps=1 ;; *) maps=0 ;; esac
case "$help" in *--geojson*) exports=1 ;; *) exports=0 ;; esac
surveyAsCsv > points.csv
for ((r = 0; r < runs; r++)); do
  rm -rf pages && mkdir pages
  timed plain.times plain.memory "$build/quorvel"
  if [ "$exports" -eq 1 ]; then
    rm -rf pages && mkdir pages
    timed exports.times exports.memory "$build/quorvel" --csv --geojson
    ls -l pages/out-networks.csv pages/out.geojson > exports.sizes
  fi
  if [ "$maps" -eq 1 ]; then
    rm -rf pages && mkdir pages
    timed maps.times maps.memory "$build/quorvel" --kml --gpx
  fi
  if command -v gpsbabel > /dev/null; then
    timed babel.times babel.memory \
      gpsbabel -i unicsv -f points.csv -o kml -F babel.kml
  fi
done
printf '%10s %-34s %10s %10s\n' "APs" "run" "seconds" "peak MiB"
report "pages" plain
plainSeconds=$seconds
if [ "$maps" -eq 1 ]; then
  report "pages, --kml --gpx" maps
  mapsSeconds=$seconds
  printf 'pages and both maps against pages alone: %.2f times the time\n' \
    "$(calc "$mapsSeconds / $plainSeconds")"
  ls -l pages/out.kml pages/out.gpx |
    awk '{ printf "%s: %.1f MiB\n", $9, $5 / 1048576 }'
else
  echo "maps: skipped (no --kml option)"
fi
if [ "$exports" -eq 1 ]; then
  report "pages, --csv --geojson" exports
  printf 'pages, CSV and GeoJSON against pages alone: %.2f times the time\n' \
    "$(calc "$seconds / $plainSeconds")"
  awk '{ printf "%s: %.1f MiB\n", $9, $5 / 1048576 }' exports.sizes
else
  echo "CSV and GeoJSON: skipped (no --geojson option)"
fi
if [ -s babel.times ]; then
  report "GPSBabel, unicsv to KML" babel
  babelSeconds=$seconds
  if [ "$maps" -eq 1 ]; then
    printf 'GPSBabel KML alone against Quorvel pages and both maps: %.2f\n' \
      "$(calc "$babelSeconds / $mapsSeconds")"
  else
    printf 'GPSBabel KML alone against Quorvel pages alone: %.2f\n' \
      "$(calc "$babelSeconds / $plainSeconds")"
  fi
else
  echo "GPSBabel: skipped (gpsbabel is not installed)"
fi
rm -rf pages points.csv babel.kml

logAgainstSummary
filesPart
exclusionsPart
kismetPart
positionPart
trackPart

if [ -x "$build/quorvel_lookup_bench" ]; then
  echo
  "$build/quorvel_lookup_bench" --benchmark_min_time=0.5
fi

memoryGrowth
hostileInputs

overview
