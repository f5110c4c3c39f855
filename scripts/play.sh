#!/usr/bin/env bash
# Installs what is missing, builds the game and its data, and starts it from the
# checkout's root, where data/ and the best-score file .scores live (both survive rebuilds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh build
cmake --preset release -DTUMBLEWRECK_TESTS=OFF -DTUMBLEWRECK_BENCH=OFF >/dev/null
# Only what playing needs: the game and its baked data.
cmake --build --preset release --target tumblewreck bake_data
rm -rf data.new && cp -r build/release/data data.new && rm -rf data && mv data.new data
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Tumblewreck needs a graphical display (DISPLAY is not set)." >&2
  exit 1
fi
exec build/release/app/tumblewreck "$@"
