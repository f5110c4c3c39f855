#!/usr/bin/env bash
# Starts the real game on a display of its own and takes the display away while it runs: the
# game must end by itself within a few seconds (the window system's library ends it with exit
# code 1), never hang on the vanished display or abort.
#
#   display_goes_away.sh <tumblewreck binary> <baked data folder>
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy

run=$(mktemp -d)
ln -s "$data" "$run/data"
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
server=$!
read -r -t 10 number <&3 || { echo "FAIL: the X server did not start"; exit 1; }
(cd "$run" && DISPLAY=":$number" exec "$game" >"$run/out.txt" 2>&1) &
player=$!
for _ in $(seq 1 100); do
  grep -q "Init thread  \[OK\]" "$run/out.txt" 2>/dev/null && break
  sleep 0.2
done
sleep 1
kill "$server"
code=-1
for _ in $(seq 1 50); do
  if ! kill -0 "$player" 2>/dev/null; then
    wait "$player" && code=0 || code=$?
    break
  fi
  sleep 0.2
done
if [[ $code == -1 ]]; then
  kill -9 "$player"
  echo "FAIL: the game still ran 10 s after its display went away"
  cat "$run/out.txt"
  exit 1
fi
if [[ $code != 1 ]]; then
  echo "FAIL: the game ended with exit code $code after its display went away (1 expected)"
  cat "$run/out.txt"
  exit 1
fi
rm -rf "$run"
echo "the game ended with exit code 1 after its display went away"
