#!/usr/bin/env bash
# Starts the real game with -fullscreen, leaves fullscreen for the requested size, and plays
# while its window changes shape, as a player might: before each throw the
# window is made wider, taller, fullscreen (F11, Alt+Enter) and back, and maximised and back.
# At every shape a screenshot must show the 1024 x 768 picture filling one dimension with its
# aspect kept and black bars on the other; each throw aims at the point of the picture the
# end-to-end test aims at, through the window pixel that shows it. (That a click reaches the
# game as the same back-buffer pixel at every shape is checked exactly with the platform demo;
# here the game must keep playing and quit cleanly.) Keeps the screenshots and the log.
#
#   play_in_window_shapes.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1280x1024 "$@"

enter_run_folder

readonly picture_w=1024 picture_h=768 screen=1280x1024
start_window_manager
start_game -fullscreen
wait_geometry "$win" "$screen"
sleep 1
shot started-fullscreen "$win"
check_picture started-fullscreen 1280 1024
grep -qxF "Screen resolution: ${picture_w}x${picture_h}" stderr.log || fail "the back buffer is not the requested size"
xdotool windowactivate --sync "$win"
xdotool key F11
wait_geometry "$win" ${picture_w}x${picture_h}
xdotool key space
sleep 1.5

# Each throw at the next shape: "W H" resizes, "F11" and "alt+Return" toggle fullscreen,
# "max" and "unmax" maximise and restore.
shapes=("1000 400" "600 900" F11 F11 max unmax alt+Return alt+Return "1100 500")
throws=0
for shape in "${shapes[@]}"; do
  case "$shape" in
  F11 | alt+Return) xdotool key "$shape" ;;
  max) wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz ;;
  unmax) wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz ;;
  *)
    xdotool windowsize "$win" $shape
    wait_geometry "$win" "${shape/ /x}"
    ;;
  esac
  sleep 0.8
  size=$(geometry "$win")
  name="shape$throws-${shape/ /x}"
  shot "$name" "$win"
  check_picture "$name" "${size%x*}" "${size#*x}"
  fresh_runner
  sleep "$s_RunnerToMiddle"
  xdotool mousemove --window "$win" $(window_pixel 515 675) click 1
  throws=$((throws + 1))
  alive || fail "the game ended while throwing"
  sleep 1
done
echo "$throws throws at window shapes: ${shapes[*]}; bone breakers: $(grep -c '^Bone breaker !$' stderr.log || true)"

quit_with q 60
tail -1 stderr.log | grep -qxF "Saving best scores  ... [OK]" || fail "last line is not the save"
echo "quit cleanly"
