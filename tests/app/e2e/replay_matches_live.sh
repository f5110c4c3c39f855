#!/usr/bin/env bash
# A replay looks like the run it recorded. In the real game on a virtual display, frame K of a
# run is saved as drawn live and again as drawn while its replay is watched (both at the game's
# own size, read back before the picture is scaled into the window: TUMBLEWRECK_SHOT_FRAME), and
# the two are compared pixel for pixel. They may differ only where the replay's storage moved
# an edge; the replay of another run, and the next frame of the same replay, differ by far more.
# Keeps the pictures, the recordings and the game's logs.
#
#   replay_matches_live.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder
rm -f "$artifacts"/*.twreplay
game_data_home=$run/data-home
mkdir -p "$game_data_home"
last_run=$game_data_home/tumblewreck/replays/level-01-last.twreplay

# The tolerance. A replay stores positions to 1/2048 of a unit and turns finely enough that no
# corner of a box or bone lands more than about 0.31 pixel from where it was drawn live (the
# round-trip test's worst), and most corners much less; the overlay's texts, rates and cursor
# are stored exactly. So a pixel can change only where an edge passes within a third of a pixel
# of its centre, and there, with no smoothing of edges, it takes the colour of the other side.
# The towers, figures and shadows have some 15,000 pixels of edge at this size: the worst shift
# everywhere at once would change about 4,700, while the runs measured changed 100 to 400. A
# 1,500-pixel limit (0.2 % of the picture) is several times what the storage moved in every run
# seen, and still fails a picture one frame off (a figure running or flying moves whole pixels a
# frame: over 10,000 differ). Colours within 2 % count as the same: finely stored turns still
# tint a lit face by a level or two.
tolerance=1500
fuzz=2%
# The replay's banner and keys are drawn over the bottom of a watched picture and nowhere on a
# live one: the bottom 100 rows (the banner and the frame-rate line under it) are left out of
# every comparison.
compared=1024x668+0+0

# The frame compared: late enough that even a machine drawing 150 frames a second reaches it
# after the first throw below (2.65 s into the run); runners are thrown until it is drawn, so
# that figures fly and crates fall in it however fast the machine draws.
frame=450

# Frames of a recording, from its header.
frame_count() { od -An -tu4 -j68 -N4 "$1" | tr -d ' '; }

# keep_run <name> : keeps the level's last run and the game's log under that name.
keep_run() {
  [[ -s "$last_run" ]] || fail "no last run kept as $last_run"
  cp "$last_run" "$artifacts/$1.twreplay"
  cp "$game_log" "$artifacts/$1.log"
}

# start_shooting <frame> <picture> <arguments>... : starts the game asking for the picture of
# that frame of a run (saved once it is drawn, as "Frame N saved" says).
start_shooting() {
  local frame=$1 picture=$2
  shift 2
  TUMBLEWRECK_SHOT_FRAME=$frame:$artifacts/$picture.png start_game "$@"
}

# watched <name> <frame> <picture> : frame of the kept recording <name> as its replay draws it.
watched() {
  start_shooting "$2" "$3" -replay "$artifacts/$1.twreplay"
  wait_for 120 "Frame $2 saved"
  quit_with Escape 20
  cp "$game_log" "$artifacts/$3.log"
}

# differing <picture> <picture> : pixels that differ beyond the fuzz, the bottom rows left out.
differing() {
  convert "$artifacts/$1.png" -crop "$compared" +repage "$run/a.png"
  convert "$artifacts/$2.png" -crop "$compared" +repage "$run/b.png"
  compare -metric AE -fuzz "$fuzz" "$run/a.png" "$run/b.png" null: 2>&1 || true
}

# throw_until_shot <seconds between throws> <x> <y> : throws the runner where it is with the
# cursor at (x, y), again and again, until frame $frame has been saved; then leaves the run
# with q.
throw_until_shot() {
  until grep -qF "Frame $frame saved" "$game_log"; do
    alive || fail "the game ended before frame $frame was drawn"
    xdotool mousemove --window "$win" "$2" "$3" click 1
    sleep "$1"
  done
  quit_with q 20
}

# Text pixels (per 100000) of the strip along the top, where the hint to throw stays until the
# run's first throw.
hint_pixels() {
  convert "$artifacts/$1.png" -crop 1024x60+0+0 +repage -fx '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0' \
    -format '%[fx:mean*100000]' info: | cut -d. -f1
}

# The run compared: the runner thrown from the middle into the towers, then more; frame K is
# saved as drawn live.
start_shooting "$frame" live
xdotool key space
sleep "$s_RunnerToMiddle"
throw_until_shot 0.8 515 675
keep_run run
(($(frame_count "$artifacts/run.twreplay") > frame)) || fail "the run kept is shorter than frame $frame"
(($(hint_pixels live) < 10)) || fail "frame $frame came before the run's first throw: make it later"

# Another run: its first figure thrown early, from where the runner starts, the rest at another
# pace from another point.
start_shooting "$frame" other-live
xdotool key space
sleep 1.2
throw_now
throw_until_shot 1.3 300 600
keep_run other

watched run "$frame" replay
watched run $((frame + 1)) replay-next
watched other "$frame" other-replay

same=$(differing live replay)
next=$(differing live replay-next)
other=$(differing live other-replay)
echo "Pixels of frame $frame differing beyond $fuzz (of $compared): its replay $same, the replay's next frame $next, the other run's replay $other; tolerance $tolerance"
[[ "$same" =~ ^[0-9]+$ && "$next" =~ ^[0-9]+$ && "$other" =~ ^[0-9]+$ ]] || fail "the pictures did not compare: $same / $next / $other"
((same <= tolerance)) || fail "frame $frame of the replay differs from the live one in $same pixels (tolerance $tolerance)"
((next > tolerance)) || fail "the comparison cannot tell frame $frame from the next ($next pixels differ)"
((other > 10 * tolerance)) || fail "the replay of another run looks like this one ($other pixels differ)"
