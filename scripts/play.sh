#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it from the
# checkout's root, where data/ and the best-score file .scores live (both survive rebuilds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh build
cmake --preset release -DTUMBLEWRECK_TESTS=OFF -DTUMBLEWRECK_BENCH=OFF >/dev/null
cmake --build --preset release
if [[ ! -x build/release/game/tumblewreck ]]; then
  echo "Tumblewreck: the build is complete, but the game itself is not there yet."
  exit 0
fi
rm -rf data.new && cp -r build/release/data data.new && rm -rf data && mv data.new data
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Tumblewreck needs a graphical display (DISPLAY is not set)." >&2
  exit 1
fi
exec build/release/game/tumblewreck "$@"
