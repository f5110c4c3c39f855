#!/usr/bin/env bash
# Long fuzzing runs, one target after another, in a build directory of the caller's choice,
# at the lowest CPU priority (the machine is shared). Afterwards the committed seeds, the
# corpus and the new finds are cut to the smallest set that keeps their coverage (inputs of
# at most 4 KiB) in <build>/merged/<Name>, ready to replace fuzz/corpus/<Name>; every run's
# last lines are logged.
# Usage: scripts/fuzz_hours.sh <seconds-per-target> <build-dir> <Name>...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:?seconds per target}
build=${2:?build directory}
shift 2
[[ $# -gt 0 ]] || { echo "name at least one fuzz target"; exit 2; }
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUMBLEWRECK_FUZZ=ON -DTUMBLEWRECK_TESTS=OFF -DTUMBLEWRECK_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
nice -n 19 cmake --build "$build" -j 2 --target "${@/#/fuzz_}"
mkdir -p "$build/logs"
for name in "$@"; do
  found="$build/found/$name"
  mkdir -p "$found"
  log="$build/logs/$name.log"
  echo "== fuzzing $name for ${seconds}s (log $log)"
  status=0
  ASAN_OPTIONS=detect_leaks=1 nice -n 19 "$build/fuzz/fuzz_$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$found/" \
    "$found" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|ERROR|SUMMARY|timeout|leak' "$log" | tail -n 8 || true
  echo "== $name exit status $status"
  merged=$(mktemp -d)
  nice -n 19 "$build/fuzz/fuzz_$name" -set_cover_merge=1 -max_len=4096 "$merged" "fuzz/corpus/$name" "$found" \
    >"$build/logs/$name.merge.log" 2>&1 || true
  echo "== $name corpus after merge: $(ls "$merged" | wc -l) files, $(du -sk "$merged" | cut -f1) KiB"
  rm -rf "$build/merged/$name" && mkdir -p "$build/merged" && mv "$merged" "$build/merged/$name"
done
