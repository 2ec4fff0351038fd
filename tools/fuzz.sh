#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (60 unless given),
# starting from the seed corpus in fuzz/corpus/.  Fails on any finding; the
# input that caused it is left in build-fuzz/findings/.
#
#   tools/fuzz.sh [SECONDS] [TARGET ...]    targets: settings summary table conversion log wigle
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings summary table conversion log wigle)

tools/install-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz -j "$(nproc)" \
  --target "${targets[@]/#/fuzz_}" > /dev/null

findings="$(pwd)/build-fuzz/findings"
mkdir -p "$findings"
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  echo "== fuzz_$target for ${seconds}s"
  status=0
  build-fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 -dict="$(pwd)/fuzz/summary.dict" \
    -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    "$work" "$(pwd)/fuzz/corpus/$target" > "$work.log" 2>&1 || status=$?
  grep -E "stat::number_of_executed_units|SUMMARY|ERROR|deadly|Test unit written" \
    "$work.log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "$work.log" >&2
    echo "fuzz_$target: finding (status $status), see $findings" >&2
    rm -rf "$work" "$work.log"
    exit 1
  fi
  rm -rf "$work" "$work.log"
done
echo "fuzzing: no findings"
