#!/usr/bin/env bash
# Watching recordings in the real game on a virtual display: a run played and left with q is
# kept as the level's last run; "tumblewreck -replay FILE" shows it with the replay's banner and
# keys along the bottom, and Esc then ends the program; a damaged file ends the run before the
# window, named. Kept as the level's best, the same run is watched from the title with v, where
# Esc only goes back to the title and q still quits. Keeps screenshots.
#
#   watch_replay.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder
game_data_home=$run/data-home
mkdir -p "$game_data_home"
replays=$game_data_home/tumblewreck/replays

# Pixels (per 100000) of the overlay's orange game font in the strip along the bottom, where
# the banner of a watched recording goes and the recorded screens write nothing of that colour.
banner_pixels() {
  convert "$artifacts/$1.png" -crop 1024x100+0+668 +repage \
    -fx '(r>0.75 && g>0.3 && g<0.8 && b<0.3) ? 1 : 0' -format '%[fx:mean*100000]' info: | cut -d. -f1
}

# A run of level 1 with two throws, left unfinished.
start_game
xdotool key space
sleep 1
throw_runner
throw_runner
sleep 1
quit_with q 20
last=$replays/level-01-last.twreplay
[[ -s "$last" ]] || fail "no last run kept in $replays"

# Watched from the command line.
start_game -replay "$last"
sleep 2
shot replay
watched=$(banner_pixels replay)
((watched > 1000)) || fail "the replay's banner is not on screen ($watched of 100000 in the bottom strip)"
quit_with Escape 20

# A file that does not read: the run ends before the window, naming it.
head -c 40 "$last" >"$run/cut.twreplay"
launch_game -replay "$run/cut.twreplay"
status=0
wait "$pid" || status=$?
pid=
((status != 0)) || fail "a cut replay was accepted"
grep -qF "$run/cut.twreplay" "$game_log" || fail "the message does not name the cut file"
[[ -z "$(window_named '^Tumblewreck')" ]] || fail "a window opened for a cut replay"

# From the title: v shows the level's best, Esc goes back, q quits.
cp "$last" "$replays/level-01-best.twreplay"
start_game
sleep 4
shot title
xdotool key v
sleep 2
shot title-watching
watched=$(banner_pixels title-watching)
((watched > 1000)) || fail "v on the title shows no replay ($watched of 100000 in the bottom strip)"
xdotool key Escape
sleep 1
alive || fail "Esc while watching ended the game instead of going back"
shot title-back
back=$(banner_pixels title-back)
((back < watched / 10)) || fail "the replay's banner stayed after Esc ($back against $watched)"
quit_with q 20
