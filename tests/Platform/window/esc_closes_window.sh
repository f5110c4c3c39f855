#!/usr/bin/env bash
# Starts the demo with no frame limit in the current X display, presses Esc in its window
# and expects the program to end cleanly within five seconds.
set -euo pipefail
demo=$1
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
game_log=/dev/null
game_out=/dev/null

"$demo" 0 &
pid=$!
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi' EXIT
wait_for_window Tumblewreck 30
xdotool windowfocus --sync "$win"
xdotool key Escape
for _ in $(seq 1 50); do
  alive || break
  sleep 0.1
done
if alive; then fail "the window is still open five seconds after Esc"; fi
status=0
wait "$pid" || status=$?
pid=
echo "closed by Esc, exit status $status"
exit "$status"
