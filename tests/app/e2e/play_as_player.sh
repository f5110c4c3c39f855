#!/usr/bin/env bash
# Plays the real game on a virtual X display, driven with xdotool as a player would: start,
# title screen, space, aim and throw until the level is won (or enough throws were made),
# quit. Checks the console log (with the level's par after a win), the exit code and the
# best-score file; keeps screenshots.
#
#   play_as_player.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder

began=$SECONDS
# Pixels (per 100000) of the figures' red shirt above the runners' heads in a screenshot: a
# figure shows there only in the air or after a flight to the back of the scene.
red_up_high() {
  convert "$artifacts/$1.png" -crop 1024x440+0+0 +repage \
    \( -clone 0 -channel R -separate +channel -threshold 55% \) \
    \( -clone 0 -channel G -separate +channel -negate -threshold 70% \) \
    \( -clone 0 -channel B -separate +channel -negate -threshold 70% \) \
    -delete 0 -evaluate-sequence min -format '%[fx:mean*100000]' info: | cut -d. -f1
}

# Start: the log lines in order.
start_game -size 1024 768
expected=$'- Requested resolution: 1024x768\nInit UI      [OK]\nScreen resolution: 1024x768\n[none]\nInit thread  [OK]'
actual=$(grep -E '^(- Requested|Init UI|Screen resolution|\[none\]|Reading best|Init thread)' stderr.log)
[[ "$actual" == "$expected" ]] || fail "start-up log differs:"$'\n'"$actual"
[[ "$(cat stdout.log)" == "[ESC]    - quit" ]] || fail "standard output is not the key help alone: $(cat stdout.log)"
echo "start-up log in order (after $((SECONDS - began)) s)"

xdotool windowfocus --sync "$win" 2>/dev/null || true

# Title: logo at once, the prompt after 3 s.
sleep 5
shot 1-title
[[ $(identify -format '%k' "$artifacts/1-title.png") -gt 500 ]] || fail "the title screen is nearly blank"

# A level with a runner.
xdotool key space
sleep 1.5
shot 2-level
alive || fail "the game ended after space"

# Throws, until the level is won or enough were made.
throws=0
flew=0
won=0
fresh_runner
while ((throws < 30 && SECONDS - began < 420)); do
  throw_runner
  throws=$((throws + 1))
  if ((throws <= 3 && flew == 0)); then
    for k in 1 2 3; do
      sleep 0.2
      shot "3-throw$throws-$k"
      if (($(red_up_high "3-throw$throws-$k") > 15)); then flew=1; fi
    done
    fresh_runner
  fi
  alive || fail "the game ended while throwing"
  if grep -qF "**** Well done!" stderr.log; then won=1; break; fi
done
echo "$throws throws, a figure seen flown: $flew, level won: $won"
if ((won == 1)); then
  sleep 4
  shot 4-level-complete
  took=$(sed -n 's/^It took \([0-9]*\) poor guys\.$/\1/p' stderr.log | head -1)
  [[ -n "$took" ]] || fail "no \"It took N poor guys.\" line after the win"
  ((took >= 1 && took <= throws)) || fail "it took $took poor guys after $throws throws"
  grep -qF "     ! BEST score !" stderr.log || fail "a first win is a best score"
  grep -qE '^Number of bone breaker: [0-9]+$' stderr.log || fail "no bone breaker count"
  # The level's par from data/pars.txt, on the line after the documented ones and on screen.
  par=$(awk '$1 == "level" && $2 == 1 { print $NF }' data/pars.txt)
  if [[ -n "$par" ]]; then
    after=$(grep -A1 -E '^Number of bone breaker: [0-9]+$' stderr.log | sed -n 2p)
    [[ "$after" == "Par for this level: $par" ]] || fail "the line after the bone breakers is \"$after\", not the par $par"
  fi
else
  # Without a win (whose toppled crates need flying figures) the screenshots must show one.
  ((flew == 1)) || fail "no thrown figure was seen in the air or far back in the first three throws"
fi

# Quit: shutdown lines, exit code 0, a complete best-score file.
quit_with q 60
tail -1 stderr.log | grep -qxF "Saving best scores  ... [OK]" || fail "last line is not the save"
[[ $(stat -c %s .scores) -eq 68 ]] || fail ".scores is $(stat -c %s .scores) bytes"
[[ ! -e .scores.tmp ]] || fail "the temporary score file was left behind"
version=$(od -An -t d4 -N 4 .scores | tr -d ' ')
((version == 100)) || fail ".scores version $version"
level1=$(od -An -t d4 -j 8 -N 4 .scores | tr -d ' ')
if ((won == 1)); then
  ((level1 == took)) || fail "best score of level 1 is $level1, expected $took"
else
  ((level1 == 65535)) || fail "best score of an unfinished level 1 is $level1"
fi
echo "quit cleanly; .scores: version 100, level 1 best $level1 (total $((SECONDS - began)) s)"
