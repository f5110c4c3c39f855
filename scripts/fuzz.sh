#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time.
# Usage: scripts/fuzz.sh [seconds-per-target=20] [target-name-filter]
# New inputs that libFuzzer finds go to build/fuzz/found/<Name>/, not into the committed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-20}
filter=${2:-}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTUMBLEWRECK_FUZZ=ON -DTUMBLEWRECK_TESTS=OFF -DTUMBLEWRECK_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" >/dev/null
targets=()
for source in fuzz/*.cpp; do
  name=$(basename "$source" .cpp)
  [[ "$name" == ReplayMain ]] && continue
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  targets+=("$name")
done
[[ ${#targets[@]} -eq 0 ]] && { echo "no fuzz targets"; exit 0; }
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"
for name in "${targets[@]}"; do
  mkdir -p "build/fuzz/found/$name"
  echo "== fuzzing $name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    "build/fuzz/found/$name" "fuzz/corpus/$name" 2>&1 | tail -n 12
done
