#!/usr/bin/env bash
# Types and clicks into the demo's window as a player would and checks what the shell hands
# to the application: keys as lower-case characters (space 32), button codes and flags.
set -euo pipefail
demo=$1
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
out=$(mktemp)
game_log=/dev/null
game_out=$out

"$demo" 0 "" echo >"$out" &
pid=$!
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -f "$out"' EXIT
wait_for_window Tumblewreck 30
xdotool windowfocus --sync "$win"
xdotool mousemove --window "$win" 100 120
xdotool key w shift+d space
xdotool click 1
xdotool click 3
sleep 0.5
xdotool key Escape
status=0
wait "$pid" || status=$?
pid=
expected="key down 119
key up 119
key down 100
key up 100
key down 32
key up 32
button 1 flags 1 at 100 120
button 1 flags 2 at 100 120
button 4 flags 1 at 100 120
button 4 flags 2 at 100 120
key down 27"
# Shift itself has no character and reaches the application only as a raw key message.
got=$(grep -E "^(key|button)" "$out" || true)
if [[ "$got" != "$expected" ]]; then
  echo "expected:"
  echo "$expected"
  echo "got:"
  echo "$got"
  exit 1
fi
echo "input reached the shell as expected"
exit "$status"
