#!/usr/bin/env bash
# Gives the demo's window other shapes as a player would (resizing wider and taller,
# maximising, fullscreen with F11 and Alt+Enter and back) and checks from screenshots that its
# 800 x 600 picture fills one dimension with its aspect kept and black bars on the other, that
# a click on a point of the picture reaches the application as the same back-buffer pixel at
# every shape (clicks on the bars land on the picture's edge), that the fullscreen keys never
# reach the application, and that Esc still closes the window.
#
#   window_shapes.sh <platform_demo binary> <artifacts folder>
set -euo pipefail
demo=$(realpath "$1")
artifacts=$(realpath -m "$2")
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1280x1024 "$@"

make_run_folder
game_log=$run/stderr.log
out=$run/stdout.log
game_out=$out

readonly picture_w=800 picture_h=600 screen=1280x1024
start_window_manager
"$demo" 0 "" echo >"$out" 2>"$game_log" &
pid=$!
wait_for_window '^Tumblewreck' 60
wait_geometry "$win" ${picture_w}x${picture_h}
xdotool windowactivate --sync "$win"

# click_picture <x> <y> : left click on the window pixel that shows back-buffer pixel (x, y)
# in the last checked screenshot.
clicks=()
click_picture() {
  xdotool mousemove --window "$win" $(window_pixel "$1" "$2") click 1
  clicks+=("button 1 flags 1 at $1 $2" "button 1 flags 2 at $1 $2")
}
# click_window <wx> <wy> <x> <y> : a click at window pixel (wx, wy) must reach the
# application as back-buffer pixel (x, y).
click_window() {
  xdotool mousemove --window "$win" "$1" "$2" click 1
  clicks+=("button 1 flags 1 at $3 $4" "button 1 flags 2 at $3 $4")
}
# reshape <W> <H> <name> : resize, screenshot the window, check the picture, click on it.
reshape() {
  xdotool windowsize "$win" "$1" "$2"
  wait_geometry "$win" "$1x$2"
  sleep 0.5
  shot "$3" "$win"
  check_picture "$3" "$1" "$2"
  click_picture 300 240
  click_picture 799 599
}

reshape 1000 400 1-wider
click_window 5 200 0 300      # left bar
click_window 995 0 799 0      # right bar, top edge
reshape 500 700 2-taller
click_window 250 3 400 0      # top bar
click_window 250 696 400 599  # bottom bar

# Fullscreen covers the screen and goes back to the earlier size, with either key.
for keys in F11 alt+Return; do
  xdotool key "$keys"
  wait_geometry "$win" "$screen"
  sleep 0.5
  shot "3-fullscreen-${keys/+/-}"
  check_picture "3-fullscreen-${keys/+/-}" 1280 1024
  click_picture 300 240
  xdotool key "$keys"
  wait_geometry "$win" 500x700
done
echo "fullscreen and back with F11 and with Alt+Enter"

# Maximised by the window manager: larger than before, still the whole picture.
wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
limit=$((SECONDS + 5))
until [[ "$(geometry "$win")" != 500x700 ]]; do
  ((SECONDS < limit)) || fail "the window was not maximised"
  sleep 0.1
done
sleep 0.5
size=$(geometry "$win")
shot 4-maximised "$win"
check_picture 4-maximised "${size%x*}" "${size#*x}"
click_picture 300 240
wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
wait_geometry "$win" 500x700
echo "maximised to $size and back"

sleep 0.3
got=$(grep -E '^button' "$out" || true)
expected=$(printf '%s\n' "${clicks[@]}")
if [[ "$got" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$got") >&2 || true
  fail "the clicks did not reach the application as back-buffer pixels (diff: expected, got)"
fi
echo "${#clicks[@]} button events, all at the expected back-buffer pixels"
# Return (key 13, scan code 40) and F11 (scan code 68) belong to the window framework.
if grep -E '^(key (down|up) 13|scan (down|up) (40|68))$' "$out"; then
  fail "a fullscreen key reached the application"
fi

quit_with Escape 5
echo "Esc still closes the window"
