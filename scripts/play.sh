#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it from the
# checkout's root, where data/ and the best-score file .scores live (both survive rebuilds).
# Playing has its own build folder (build/play, tests and benchmarks off), so that it never
# changes what scripts/test.sh builds in build/release, whichever runs first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh build
cmake --preset play >/dev/null
# Only what playing needs: the game and its baked data (the build preset's targets).
cmake --build --preset play
rm -rf data.new && cp -r build/play/data data.new && rm -rf data && mv data.new data
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Tumblewreck needs a graphical display (DISPLAY is not set)." >&2
  exit 1
fi
exec build/play/app/tumblewreck "$@"
