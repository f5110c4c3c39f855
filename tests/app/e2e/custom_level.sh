#!/usr/bin/env bash
# A level of the player's own, written by hand, in the real game on a virtual display: -check
# judges it (and names every fault of a broken copy by its line); -level plays it alone, its
# title on the title screen, and a win keeps its best score in .level-scores under the level's
# content while .scores keeps the built-in levels' sixteen entries untouched; put in the
# player's level folder, the same level (written another way) follows level 0 in the title's
# choice and brings its score along. Keeps screenshots.
#
#   custom_level.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder .level-scores mine.txt

# A wide gate low in front of the runners: its beam is the one target, easy to hit.
cat >mine.txt <<'EOF'
# Made by hand for the test.
title Low gate
gate -3 3.5 6 1.5
EOF
"$game" -check mine.txt >check.log 2>&1 || fail "-check refused the level: $(cat check.log)"
grep -qxF 'mine.txt: a good level, "Low gate": 3 boxes' check.log || fail "-check said: $(cat check.log)"
printf 'title Broken\ngate -3 1 6 1.5\ntower 6 0 3\n' >broken.txt
code=0
"$game" -check broken.txt >check.log 2>&1 || code=$?
((code == 1)) || fail "-check of a broken level ended with $code"
expected=$'broken.txt:2: y must be a number from 2 to 7, not 1\nbroken.txt:3: tower takes 4 values (n x y h), this line has 3'
[[ "$(cat check.log)" == "$expected" ]] || fail "-check of a broken level said: $(cat check.log)"
echo "-check: the level is good; the broken copy has its two faults named by line"

# -level with a broken file ends before any window, naming the faults.
code=0
"$game" -level broken.txt >stdout.log 2>stderr.log || code=$?
((code == 255)) || fail "-level with a broken file ended with $code"
grep -qF "broken.txt:3: tower takes 4 values" stderr.log || fail "-level with a broken file said: $(cat stderr.log)"
[[ ! -e .scores ]] || fail "a run that never started saved .scores"

# -level plays the file alone: space starts it, r shows which level it is.
start_game -level mine.txt
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 4.5
shot 1-title-custom
xdotool key Right
xdotool key space
sleep 1
xdotool key r
sleep 0.5
grep -qxF 'Level "Low gate" restarted' stderr.log || fail "space did not start the level file: $(tail -3 stderr.log)"
began=$SECONDS
throws=0
won=0
fresh_runner
while ((throws < 30 && SECONDS - began < 300)); do
  throw_runner
  throws=$((throws + 1))
  alive || fail "the game ended while throwing"
  if grep -qF "**** Well done!" stderr.log; then
    won=1
    break
  fi
done
((won == 1)) || fail "the low gate was not won in $throws throws"
sleep 2
shot 2-custom-complete
took=$(sed -n 's/^It took \([0-9]*\) poor guys\.$/\1/p' stderr.log | head -1)
grep -qF "     ! BEST score !" stderr.log || fail "a first win is a best score"
! grep -qF "Par for this level" stderr.log || fail "a par was given for a level without one"
quit_with q 60
echo "won the level file with $took figures ($throws throws)"

# The score is the level's own; the built-in levels' file has none.
[[ $(stat -c %s .scores) -eq 68 ]] || fail ".scores is $(stat -c %s .scores) bytes"
entries=$(od -An -v -t d4 -j 4 .scores | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[[ "$entries" == "$(printf '65535 %.0s' $(seq 16) | sed 's/ $//')" ]] || fail ".scores entries changed: $entries"
hash=$(grep -vE '^(#|$)' .level-scores | awk '{ print $1 }')
grep -qxE "[0-9a-f]{16} $took" .level-scores || fail ".level-scores holds no score $took: $(cat .level-scores)"
[[ ! -e .level-scores.tmp ]] || fail "the temporary score file was left behind"
echo "the score is kept in .level-scores under $hash; .scores keeps 16 empty entries"

# In the player's level folder, the same boxes written another way follow level 0 and bring
# their score: the level is the one chosen right after the first unwon level 1.
game_data_home=$run/data-home
mkdir -p "$game_data_home/tumblewreck/levels"
printf '# the same level\ntitle  The same gate, from the folder\n\ngate  -3.0 3.5  6 1.50   # one beam\n' \
  >"$game_data_home/tumblewreck/levels/gate.txt"
start_game
grep -qF "Levels of your own: 1 in $game_data_home/tumblewreck/levels" stderr.log ||
  fail "the level folder was not read: $(cat stderr.log)"
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 4.5
xdotool key Right
sleep 0.3
shot 3-title-choice
xdotool key space
sleep 1
xdotool key r
sleep 0.5
grep -qxF 'Level "The same gate, from the folder" restarted' stderr.log || fail "the right arrow did not choose the level: $(tail -3 stderr.log)"
quit_with q 60
grep -qxF "$hash $took" .level-scores || fail "the score was lost: $(cat .level-scores)"
echo "the level from the folder is chosen after level 1 and shares the score of the same boxes"
