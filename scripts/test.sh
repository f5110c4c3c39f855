#!/usr/bin/env bash
# Installs what is missing (build and test tools), builds everything and runs every test
# headless. Set TUMBLEWRECK_PRESET=asan for the sanitizer build.
# The preset turns the tests on every time, whatever an earlier configure left in the build
# folder, and a run that finds no test at all fails.
# Narrower runs: TUMBLEWRECK_TEST_TARGETS (build targets, separated by spaces; default all),
# TUMBLEWRECK_TEST_REGEX (the tests to run, as ctest -R), TUMBLEWRECK_FUZZ_SECONDS (per fuzz
# target, default 10; 0 skips fuzzing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh test
preset=${TUMBLEWRECK_PRESET:-release}
cmake --preset "$preset" >/dev/null
read -r -a targets <<<"${TUMBLEWRECK_TEST_TARGETS:-}"
cmake --build --preset "$preset" ${targets[@]+--target "${targets[@]}"}
select=()
[[ -n "${TUMBLEWRECK_TEST_REGEX:-}" ]] && select=(-R "$TUMBLEWRECK_TEST_REGEX")
ctest --test-dir "build/$preset" --output-on-failure --no-tests=error -j2 --timeout 600 ${select[@]+"${select[@]}"}

# Short fuzz runs of every file reader (clang's libFuzzer), on top of the corpus replays above.
fuzz_seconds=${TUMBLEWRECK_FUZZ_SECONDS:-10}
if ((fuzz_seconds > 0)); then
  scripts/fuzz.sh "$fuzz_seconds"
fi
