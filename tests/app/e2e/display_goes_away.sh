#!/usr/bin/env bash
# Starts the real game on a display of its own and takes the display away while it runs: the
# game must end by itself within a few seconds (the window system's library ends it with exit
# code 1), never hang on the vanished display or abort.
#
#   display_goes_away.sh <tumblewreck binary> <baked data folder>
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"

run=$(mktemp -d)
pid=
server=
# Stops whatever still runs and removes the run folder.
clean_up() {
  if [[ -n "$pid" ]]; then kill -9 "$pid" 2>/dev/null || true; fi
  if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap clean_up EXIT
ln -s "$data" "$run/data"
cd "$run"

# A server of its own rather than run_inside_x: the test ends it under the game.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 &
server=$!
read -r -t 10 number <&3 || { echo "FAIL: the X server did not start"; exit 1; }
export DISPLAY=":$number"

start_game
sleep 1
kill "$server"
server=
code=-1
for _ in $(seq 1 50); do
  if ! alive; then
    wait "$pid" && code=0 || code=$?
    pid=
    break
  fi
  sleep 0.2
done
((code != -1)) || fail "the game still ran 10 s after its display went away"
((code == 1)) || fail "the game ended with exit code $code after its display went away (1 expected)"
echo "the game ended with exit code 1 after its display went away"
