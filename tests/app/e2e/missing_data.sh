#!/usr/bin/env bash
# Starts the real game with one data file missing, then damaged, at a time: each run must end
# by itself with exit code 255 (-1) and a message naming the file, never with a crash, a hang
# or objects left behind, and must not save the best scores. Last, without any display.
#
#   missing_data.sh <tumblewreck binary> <baked data folder>
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1024x768 "$@"
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy

missing=(sounds/throw.wav sounds/ouch.wav textures/logo.png textures/concrete.png font/basefont.png
         characters/male.animesh characters/male_casual.jpg characters/male_animations.txt)
damaged=(sounds/crack.wav characters/male.animesh textures/wood.png characters/male_casual.jpg)
failures=0
for entry in "${missing[@]/#/missing:}" "${damaged[@]/#/damaged:}"; do
  how=${entry%%:*}
  file=${entry#*:}
  run=$(mktemp -d)
  cp -r "$data" "$run/data"
  if [[ $how == missing ]]; then
    rm "$run/data/$file"
  else
    head -c 40 "$data/$file" >"$run/data/$file"
  fi
  code=0
  (cd "$run" && timeout 120 "$game" >stdout.log 2>stderr.log) || code=$?
  if ((code != 255)); then
    echo "FAIL: with $file $how the game ended with code $code"
    failures=$((failures + 1))
  elif ! grep -qF "data/$file" "$run/stderr.log"; then
    echo "FAIL: with $file $how the message does not name it:"
    failures=$((failures + 1))
  elif grep -q 'memory leak tracker' "$run/stderr.log"; then
    echo "FAIL: with $file $how the game left objects behind:"
    failures=$((failures + 1))
  else
    echo "ok: with $file $how: $(grep -F "data/$file" "$run/stderr.log" | head -1)"
  fi
  ((failures == 0)) || cat "$run/stderr.log"
  [[ ! -e "$run/.scores" ]] || { echo "FAIL: a failed run saved .scores"; failures=$((failures + 1)); }
  rm -rf "$run"
  ((failures == 0)) || exit 1
done

# No display at all: the game says so at once instead of running unseen.
run=$(mktemp -d)
ln -s "$data" "$run/data"
code=0
(cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$game" >/dev/null 2>stderr.log) || code=$?
if ((code != 255)) || ! grep -q 'needs a graphical display' "$run/stderr.log"; then
  echo "FAIL: without a display the game ended with code $code:"
  cat "$run/stderr.log"
  rm -rf "$run"
  exit 1
fi
echo "ok: without a display: $(grep 'display' "$run/stderr.log")"
rm -rf "$run"
