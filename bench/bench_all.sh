#!/usr/bin/env bash
# The machine's figures in one table, each beside the limit the game sets itself: it runs the
# physics benchmark, the renderer benchmark and a session of the real game on a virtual
# display, and gathers what they print. Nothing is asserted; a missed limit is marked.
#
#   bench/bench_all.sh <build folder> [session seconds=20]
#
# The build folder must hold bench_physics, bench_render, game/tumblewreck and the baked
# data/ (cmake --build <build folder> --target bench_all builds them and runs this).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?build folder}")
session=${2:-20}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

cd "$build"
echo "measuring: physics (about 20 s), renderer (about a minute), a ${session} s game session ..." >&2
bench/bench_physics 10 >"$logs/physics.txt"
bench/bench_render >"$logs/render.txt"
"$root/bench/game_session.sh" game/tumblewreck data "$session" >"$logs/session.txt"

# field <file> <fixed label> <awk field expression>: the figure on the line holding the label.
field() {
  local value
  value=$(grep '^|' "$1" | grep -F -- "$2" | head -n 1 | awk -F'|' "{ print $3 }" | tr -d ' %')
  [[ -n "$value" ]] || { echo "no \"$2\" in the output of $(basename "$1" .txt):" >&2; cat "$1" >&2; exit 1; }
  echo "$value"
}
# frame <scene> <mode>: median frame time (ms) of a renderer line, read-back excluded.
frame() {
  local value
  value=$(grep -F -- "$1" "$logs/render.txt" | grep -F -- "$2" | head -n 1 | awk '{ print $NF }')
  [[ -n "$value" ]] || { echo "no frame time for $1, $2:" >&2; cat "$logs/render.txt" >&2; exit 1; }
  echo "$value"
}
session_figure() {
  local value
  value=$(grep -F -- "$1" "$logs/session.txt" | head -n 1 | awk '{ print $(NF-1) }')
  [[ -n "$value" ]] || { echo "no \"$1\" in the game session's output:" >&2; cat "$logs/session.txt" >&2; exit 1; }
  echo "$value"
}

falling=$(field "$logs/physics.txt" "falling (first 150 steps)" '$3')
falling_worst=$(field "$logs/physics.txt" "falling (first 150 steps)" '$5')
resting=$(field "$logs/physics.txt" "at rest" '$3')
resting_worst=$(field "$logs/physics.txt" "at rest" '$5')
rate=$(field "$logs/physics.txt" "iterations per second, mean" '$3')
lowest_rate=$(field "$logs/physics.txt" "iterations per second, lowest" '$3')
cpu=$(field "$logs/physics.txt" "CPU use of one core" '$3')
first=$(session_figure "process start to first frame")
peak=$(session_figure "peak resident memory")

# verdict <value> <limit> <at-most|at-least>
verdict() {
  awk -v v="$1" -v l="$2" -v how="$3" 'BEGIN { ok = how == "at-most" ? v <= l : v >= l; print ok ? "met" : "MISSED" }'
}
row() { printf '| %-70s | %14s | %-22s | %-6s |\n' "$1" "$2" "$3" "$4"; }

echo
grep -F "Layout shown as level" "$logs/physics.txt" || true
row "figure" "this machine" "limit" ""
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..72})" "$(printf -- '-%.0s' {1..16})" \
  "$(printf -- '-%.0s' {1..24})" "$(printf -- '-%.0s' {1..8})"
row "physicsStep(0.0225), largest layout, boxes falling (mean)" "$falling ms" "2 ms (iteration pace)" \
  "$(verdict "$falling" 2 at-most)"
row "  worst step while falling" "$falling_worst ms" "2 ms" "$(verdict "$falling_worst" 2 at-most)"
row "physicsStep(0.0225), largest layout, at rest (mean)" "$resting ms" "2 ms" "$(verdict "$resting" 2 at-most)"
row "  worst step at rest" "$resting_worst ms" "2 ms" "$(verdict "$resting_worst" 2 at-most)"
row "physics thread, 10 s, 3 ragdolls: iterations/s (mean)" "$rate" ">= 499 (of 500)" \
  "$(verdict "$rate" 499 at-least)"
row "  lowest one-second window" "$lowest_rate" ">= 499" "$(verdict "$lowest_rate" 499 at-least)"
row "  CPU use (process CPU over wall; the main thread sleeps)" "$cpu %" "<= 10 % of one core" \
  "$(verdict "$cpu" 10 at-most)"
for scene in "title" "largest layout, 6 figures"; do
  for mode in "shadow map" "compatibility"; do
    ms=$(frame "$scene" "$mode")
    row "frame 1024 x 768, llvmpipe: $scene, $mode" "$ms ms" "16.7 ms (60 Hz)" "$(verdict "$ms" 16.7 at-most)"
  done
done
row "process start to first frame on screen (Xvfb)" "$first ms" "300 ms" "$(verdict "$first" 300 at-most)"
row "peak resident memory, ${session} s game session" "$peak MB" "150 MB" "$(verdict "$peak" 150 at-most)"
echo
grep -F "load average" "$logs/render.txt" || true
echo "cores: $(nproc); CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
