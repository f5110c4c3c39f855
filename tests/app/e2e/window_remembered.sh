#!/usr/bin/env bash
# The real game remembers its window, with a window manager on the virtual display: a window
# resized by the player comes back at that size on the next start (the game still draws at
# 1024 x 768 and shows it letterboxed), fullscreen comes back fullscreen and leaves it to the
# remembered size, and -size wins over the remembered size. Keeps the settings file.
#
#   window_remembered.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1280x1024 "$@"

enter_run_folder settings
game_config=$run/config
settings=$game_config/tumblewreck/settings
start_window_manager

# A player's size, kept at exit.
start_game
wait_geometry "$win" 1024x768
xdotool windowsize "$win" 800 600
wait_geometry "$win" 800x600
sleep 0.5
quit_with q 60
grep -qx 'window-width = 800' "$settings" && grep -qx 'window-height = 600' "$settings" &&
  grep -qx 'fullscreen = no' "$settings" || fail "the window was not kept: $(cat "$settings")"
grep -q '^Screen resolution: 1024x768$' stderr.log || fail "the game did not draw at its own size"

# Back at that size; then fullscreen, kept as such with the windowed size beside it.
start_game
wait_geometry "$win" 800x600
grep -q '^Screen resolution: 1024x768$' stderr.log || fail "a remembered window changed the game's size"
xdotool key F11
wait_geometry "$win" 1280x1024
quit_with q 60
grep -qx 'fullscreen = yes' "$settings" && grep -qx 'window-width = 800' "$settings" ||
  fail "fullscreen was not kept with the windowed size: $(cat "$settings")"

# Fullscreen again at the next start, and out of it to the remembered size.
start_game
wait_geometry "$win" 1280x1024
xdotool key F11
wait_geometry "$win" 800x600
quit_with q 60

# -size wins over the remembered window.
start_game -size 640 480
wait_geometry "$win" 640x480
quit_with q 60
cp "$settings" settings
echo "the window's size and fullscreen state come back; -size wins"
