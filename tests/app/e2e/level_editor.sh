#!/usr/bin/env bash
# A level made in the real game's level editor on a virtual display, as a player makes one:
# "-edit FILE" on a new file, a gate put up with the mouse, made wider with the wheel and lower
# with [, a tower refused where it would stand inside the gate, another put up, dragged, removed
# with a right click and all of it undone (ctrl+z, u); saved with s into a file -check calls
# good; the editor's own solver run in the background with f until it has the par, saved again
# with it; the level played with p and left again with p; then the file solved by
# tumblewreck-solve and played with -level until it is won. Keeps screenshots of the editor.
#
#   level_editor.sh <tumblewreck binary> <baked data folder> <artifacts folder> <tumblewreck-solve binary>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"
solver=$(realpath "$4")

enter_run_folder made.txt

# Where the editor's camera shows ground points (x, y) of the level, in window pixels.
gate_middle="514 496"   # (0, 3.5)
tower_spot="391 458"    # (-2, 5)
tower_moved="635 457"   # (2, 5)
ghost_spot="635 440"    # about (2, 5.7)

# count <text> : how many lines of the game's log are exactly the text.
count() { grep -cxF -- "$1" "$game_log" || true; }
# wait_count <seconds> <n> <text> : until the log holds that line n times.
wait_count() {
  local limit=$((SECONDS + $1))
  until (($(count "$3") >= $2)); do
    alive || fail "the game ended while waiting for \"$3\" $2 times"
    ((SECONDS < limit)) || fail "not $2 times \"$3\" after $1 s"
    sleep 0.2
  done
}

start_game -edit made.txt
xdotool windowfocus --sync "$win" 2>/dev/null || true
wait_for 10 "Editing $run/made.txt: a new level, \"made\", 0 builders"
[[ ! -e made.txt ]] || fail "the editor wrote the file before it was saved"

# A gate 6 wide (the wheel, up eight notches from 2) with legs of 1.5 ([ once from 2).
xdotool key 2
xdotool mousemove --window "$win" $gate_middle
xdotool click --repeat 8 --delay 60 4
xdotool key bracketleft
sleep 0.3
xdotool click 1
wait_for 10 "Editor: placed gate -3 3.5 6 1.5"

# A tower where the gate's beam is: refused, with the reason on the screen.
xdotool key 1
sleep 0.3
xdotool click 1
wait_for 10 "Editor: refused: this tower would start inside the gate at 0, 3.5"
shot 1-editor-refused

# A tower put up, dragged across, removed with a right click; then all of it undone.
xdotool mousemove --window "$win" $tower_spot
sleep 0.3
xdotool click 1
wait_for 10 "Editor: placed tower 6 -2 5 1"
sleep 0.3
xdotool mousedown 1
for step in 430 470 510 550 590 635; do
  xdotool mousemove --window "$win" "$step" 457
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
wait_for 10 "Editor: moved tower 6 2 5 1"
sleep 0.3
xdotool click 3
wait_for 10 "Editor: removed tower 6 2 5 1"
xdotool key ctrl+z
xdotool key u
xdotool key u
wait_count 10 3 "Editor: undone"
echo "made a gate with the mouse, the wheel and [; a tower refused, placed, dragged, removed and undone"

# The pillar's ghost beside the gate, for the picture of the editor.
xdotool key 3
xdotool mousemove --window "$win" $ghost_spot
sleep 1
shot 2-editor

xdotool key s
wait_for 10 "Editor: saved $run/made.txt"
[[ "$(cat made.txt)" == $'title made\ngate -3 3.5 6 1.5' ]] || fail "the saved file holds: $(cat made.txt)"
"$game" -check made.txt >check.log 2>&1 || fail "-check refused the saved level: $(cat check.log)"
grep -qxF 'made.txt: a good level, "made": 3 boxes' check.log || fail "-check said: $(cat check.log)"
echo "saved a level -check calls good"

# The solver in the background: the editor keeps drawing and answering while it searches.
xdotool key f
wait_for 10 "Editor: solving with"
sleep 2
shot 3-editor-solving
xdotool key 1
sleep 0.3
xdotool key 3
wait_for 300 "Editor: the solver won the level with"
par=$(sed -n 's/^Editor: the solver won the level with .*: par \([0-9]*\)$/\1/p' "$game_log" | head -1)
sleep 0.5
shot 4-editor-par
xdotool key s
wait_count 10 2 "Editor: saved $run/made.txt"
grep -qE "^solution seed [0-9]+ par $par\$" made.txt || fail "the par $par is not in the file: $(cat made.txt)"
"$game" -check made.txt >check.log 2>&1 || fail "-check refused the level with its par: $(cat check.log)"
grep -qxF "made.txt: a good level, \"made\": 3 boxes, par $par" check.log || fail "-check said: $(cat check.log)"
echo "the editor's solver found par $par, saved with the level"

# p plays the level as -level plays it; p again comes back to the editor as it was.
xdotool key p
wait_for 10 'Editor: playing "made"'
sleep 2
shot 5-editor-playing
xdotool key p
wait_for 10 "Editor: back to editing"
quit_with q 60
[[ ! -e made.txt.unsaved ]] || fail "a saved level left changes aside"
echo "played the level from the editor and came back"

# The players' solver on the saved file.
code=0
"$solver" --seconds 120 made.txt >solve.log 2>solve-progress.log || code=$?
((code == 0)) || fail "tumblewreck-solve ended with $code: $(cat solve.log solve-progress.log)"
grep -qE '^"made" \(made.txt\): won with [0-9]+ figures?' solve.log || fail "tumblewreck-solve said: $(cat solve.log)"
echo "tumblewreck-solve: $(cat solve.log)"

# Played alone with -level, until it is won.
start_game -level made.txt
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 4.5
xdotool key space
sleep 1
began=$SECONDS
throws=0
won=0
fresh_runner
while ((throws < 30 && SECONDS - began < 300)); do
  throw_runner
  throws=$((throws + 1))
  alive || fail "the game ended while throwing"
  if grep -qF "**** Well done!" "$game_log"; then
    won=1
    break
  fi
done
((won == 1)) || fail "the level made in the editor was not won in $throws throws"
grep -qxF "Par for this level: $par" "$game_log" || fail "the par of the file was not given"
sleep 1
shot 6-level-won
quit_with q 60
echo "won the level made in the editor with -level ($throws throws)"
