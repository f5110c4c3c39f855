#!/usr/bin/env bash
# Installs what is missing (build and test tools), builds everything and runs every test
# headless. Set TUMBLEWRECK_PRESET=asan for the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh test
preset=${TUMBLEWRECK_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
ctest --test-dir "build/$preset" --output-on-failure -j2 --timeout 600

# Short fuzz runs of every file reader (clang's libFuzzer), on top of the corpus replays above.
scripts/fuzz.sh "${TUMBLEWRECK_FUZZ_SECONDS:-10}"
