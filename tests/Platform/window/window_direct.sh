#!/usr/bin/env bash
# At the back buffer's size the frames are drawn straight into the window; at any other size
# off screen and scaled. The pattern program's picture (an asymmetric one: see PatternScene)
# must look the same on screen and read back the same through the device in both ways: upright,
# with the culled triangle culled, the depth test working and the render target the right way
# up. The window is resized away from 1:1 and back, and each frame after a size change must be
# drawn the way that size needs, with no GL error on the way.
#
#   window_direct.sh <window_pattern binary> <artifacts folder>
set -euo pipefail
program=$(realpath "$1")
artifacts=$(realpath -m "$2")
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1280x1024 "$@"

make_run_folder
game_log=$run/output.log
game_out=/dev/null

readonly picture_w=640 picture_h=480
start_window_manager
"$program" >"$game_log" 2>&1 &
pid=$!
wait_for_window '^Tumblewreck window pattern' 60
wait_geometry "$win" ${picture_w}x${picture_h}
xdotool windowactivate --sync "$win"

# colour_at <png> <x> <y> : "R G B" of one pixel.
colour_at() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]\n" info:
}
# check_probes <screenshot name> : every probe the program printed shows its colour (2 per
# channel of slack) where the picture last measured by check_picture puts it on screen.
check_probes() {
  local x y r g b what got
  while read -r _ x y r g b what; do
    read -r -a got < <(colour_at "$artifacts/$1.png" $(window_pixel "$x" "$y"))
    for c in 0 1 2; do
      local want=("$r" "$g" "$b") d
      d=$((got[c] - want[c]))
      ((d >= -2 && d <= 2)) || fail "$1: $what shows (${got[*]}), expected ($r $g $b)"
    done
  done < <(grep '^probe ' "$game_log")
  echo "$1: every probe right on screen"
}
# nth_log_line <start> <count> <complaint> : the count-th line of the program's output that
# begins with the text, once there is one (waits up to 5 s, else fails with the complaint).
nth_log_line() {
  local limit=$((SECONDS + 5))
  until (($(grep -c "^$1" "$game_log") >= $2)); do
    ((SECONDS < limit)) || fail "$3"
    sleep 0.1
  done
  grep "^$1" "$game_log" | sed -n "$2p"
}
# read_back <count> <place> : the device's read-back of the next frame, the count-th asked for,
# is upright and was drawn in that place.
read_back() {
  xdotool key --window "$win" r
  local line
  line=$(nth_log_line 'read-back:' "$1" "no read-back after the key r")
  [[ "$line" == "read-back: upright ($2)" ]] || fail "read-back $1: \"$line\", expected upright ($2)"
  echo "$line"
}
# drawn_in <count> <place> : the count-th change of place has happened and went there.
drawn_in() {
  local line
  line=$(nth_log_line 'frame ' "$1" "the frames did not move to \"$2\"")
  [[ "$line" == *": $2" ]] || fail "change $1 of place: \"$line\", expected $2"
}
# look <W> <H> <name> : screenshot of the window at that size, the picture and its probes checked.
look() {
  sleep 0.5
  shot "$3" "$win"
  check_picture "$3" "$1" "$2"
  check_probes "$3"
}

drawn_in 1 "into the window"
look 640 480 1-direct
read_back 1 "into the window"

xdotool windowsize "$win" 1000 400
wait_geometry "$win" 1000x400
drawn_in 2 "off screen"
look 1000 400 2-scaled
read_back 2 "off screen"

xdotool windowsize "$win" 640 480
wait_geometry "$win" 640x480
drawn_in 3 "into the window"
look 640 480 3-direct-again
read_back 3 "into the window"

(($(grep -c '^frame ' "$game_log") == 3)) || fail "the frames changed place more often than the window size"
if grep '^GL error' "$game_log"; then
  fail "the GL driver reported errors"
fi
quit_with Escape 5
echo "into the window at 1:1, off screen when scaled, and back, the picture right each time"
