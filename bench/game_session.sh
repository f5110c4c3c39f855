#!/usr/bin/env bash
# One minute of the real game on a virtual display: the time from process start to the
# first frame on screen, and the peak resident memory of the session. Prints a table.
#
#   bench/game_session.sh [path/to/tumblewreck] [data folder] [seconds]
#
# Defaults: the README's build (build/release/game/tumblewreck, a Ninja Release build) and
# its baked data/.
# The first frame is taken as the first moment the window shows anything but black; the
# poll interval is printed beside the figure. The session throws a figure every few seconds
# so that ragdolls, contacts and sounds are part of what is measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=$(realpath "${1:-$root/build/release/game/tumblewreck}")
data=$(realpath "${2:-$(dirname "$(dirname "$game")")/data}")
seconds=${3:-60}

if [[ -z "${TUMBLEWRECK_BENCH_INSIDE_X:-}" ]]; then
  TUMBLEWRECK_BENCH_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$game" "$data" "$seconds"
fi

run=$(mktemp -d)
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
ln -s "$data" "$run/data"
cd "$run"
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

start=$(now_ms)
"$game" >stdout.log 2>stderr.log &
pid=$!

# The window, then its first non-black pixel at the centre.
win=
while [[ -z "$win" ]]; do
  kill -0 "$pid" 2>/dev/null || { echo "the game ended during start-up:" >&2; cat stderr.log >&2; exit 1; }
  win=$(xdotool search --name '^Tumblewreck' 2>/dev/null | head -1 || true)
  (( $(now_ms) - start < 120000 )) || { echo "no window after 120 s" >&2; exit 1; }
done
polls=0
first=
while [[ -z "$first" ]]; do
  eval "$(xdotool getwindowgeometry --shell "$win")"
  pixel=$(import -window root -crop "1x1+$((X + WIDTH / 2))+$((Y + HEIGHT / 4))" -depth 8 txt:- 2>/dev/null |
          tail -1 | grep -o '#[0-9A-F]\{6\}' || true)
  polls=$((polls + 1))
  if [[ -n "$pixel" && "$pixel" != "#000000" ]]; then
    first=$(now_ms)
  fi
  (( $(now_ms) - start < 120000 )) || { echo "nothing drawn after 120 s" >&2; exit 1; }
done
poll_ms=$(( (first - start) / polls ))

# Play: start the first level, then throw each runner as it reaches the middle (about
# 2.65 s after it appears) until the session time is up; a won level starts the next one.
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 1
xdotool key space
levels=0
throws=0
while (( $(now_ms) - start < seconds * 1000 )); do
  sleep 2.65
  xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT * 675 / 768)) click 1
  throws=$((throws + 1))
  if grep -qF "**** Well done!" stderr.log && (( $(grep -cF "**** Well done!" stderr.log) > levels )); then
    levels=$((levels + 1))
    sleep 2
    xdotool key space
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the game ended during the session:" >&2; cat stderr.log >&2; exit 1; }
done
peak_kb=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
xdotool key q
code=0
wait "$pid" || code=$?
pid=

printf '%-40s %12s\n' "figure" "value"
printf '%-40s %9d ms\n' "process start to first frame" "$((first - start))"
printf '%-40s %9d ms\n' "  (screen poll interval, about)" "$poll_ms"
printf '%-40s %9.1f MB\n' "peak resident memory, ${seconds} s session" "$(echo "$peak_kb / 1024" | bc -l)"
printf '%-40s %12d\n' "throws in the session" "$throws"
printf '%-40s %12d\n' "levels won in the session" "$levels"
printf '%-40s %12d\n' "exit code" "$code"
