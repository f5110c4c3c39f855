#!/usr/bin/env bash
# What a newcomer meets, in the real game on a virtual display with SDL's disk audio driver:
# the first-throw hint on the playing screen until the first throw; r restarting the level;
# the title continuing at the first level not yet won, the arrows choosing among the won ones;
# m muting (the recording silent from then on, throws and all); the key help over the game;
# and all of it remembered by the next start (no hint, still muted). Keeps screenshots.
#
#   newcomer.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder recording.raw
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$run/recording.raw
game_config=$run/config

# Pixels (per 100000) of light text in the strip across the top of a screenshot, over the sky.
text_on_top() {
  convert "$artifacts/$1.png" -crop 1024x48+0+0 +repage -channel R -separate +channel -threshold 60% \
    -format '%[fx:mean*100000]' info: | cut -d. -f1
}
# Bytes of the recording so far.
recorded() { stat -c %s recording.raw 2>/dev/null || echo 0; }
# Whether the recording holds only silence from byte $1 on.
silent_from() { ! tail -c +"$(($1 + 1))" recording.raw | od -An -v -tx1 | grep -qv '^\( 00\)*$'; }
# The way the throw line's chevrons point along a line aimed up from the runner's head, from a
# screenshot: each chevron is widest at its open end and narrowest at its
# tip, so going down the line the width shrinks slowly and jumps back at the next chevron when
# the tips are at the bottom (towards the grip), and the other way round when they are at the
# top. Prints "grip" or "cursor" (where the tips are) and the largest jumps.
chevrons_point() {
  # The line's pixels: its colour runs from green to red with no blue, which nothing else on
  # the screen has (sky, grass, crates, figures all carry some).
  convert "$artifacts/$1.png" txt:- | awk -F'[,: ()]+' '
    NR > 1 && $5 + 0 < 8 && $3 + $4 > 100 {
      y = $2 + 0; x = $1 + 0
      if (!(y in lo) || x < lo[y]) lo[y] = x
      if (!(y in hi) || x > hi[y]) hi[y] = x
    }
    END {
      grow = 0; shrink = 0
      for (y = 0; y < 768; y++)
        if ((y in lo) && ((y + 1) in lo)) {
          d = (hi[y + 1] - lo[y + 1]) - (hi[y] - lo[y])
          if (d > grow) grow = d
          if (-d > shrink) shrink = -d
        }
      print (grow > 2 * shrink ? "grip" : shrink > 2 * grow ? "cursor" : "unclear"), grow, shrink
    }'
}
restarted_level() { sed -n 's/^Level \([0-9]*\) restarted$/\1/p' stderr.log | tail -1; }

# Levels 1 to 3 won before: the title continues at level 4 and the arrows reach 1 to 4.
printf 'd\0\0\0' >.scores
for level in $(seq 0 15); do
  case $level in 1 | 2 | 3) printf '\5\0\0\0' ;; *) printf '\377\377\0\0' ;; esac >>.scores
done

start_game
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 4.5
shot 1-title-level-choice
xdotool key space
sleep 1
xdotool key r
sleep 0.5
[[ "$(restarted_level)" == 4 ]] || fail "space on the title started level $(restarted_level), not 4, the first not won"

# The hint shows until the first throw.
sleep 1
shot 2-hint
(($(text_on_top 2-hint) > 100)) || fail "no first-throw hint across the top of the playing screen"
fresh_runner
throw_runner
sleep 1
shot 3-after-first-throw
(($(text_on_top 3-after-first-throw) < 20)) || fail "the hint is still shown after the first throw"

# The chevrons point the way the figure will fly: from the cursor towards the grip.
fresh_runner
sleep "$s_RunnerToMiddle"
xdotool mousemove --window "$win" 512 10
sleep 0.3
shot 3-aimed-up
read -r tips grow shrink <<<"$(chevrons_point 3-aimed-up)"
echo "aimed up: the chevrons' tips towards the $tips (widening jumps $grow px, narrowing $shrink px)"
[[ "$tips" == grip ]] || fail "the chevrons point towards the $tips, not the grip (jumps $grow, $shrink)"

# The key help over the game, and away again.
xdotool key h
sleep 0.7
shot 4-help
xdotool key h

# m mutes: nothing is heard from then on, not even throws.
xdotool key m
sleep 0.5
muted_at=$(recorded)
shot 5-muted
fresh_runner
throw_runner
throw_runner
sleep 1.5
(($(recorded) > muted_at + 44100)) || fail "the sound device stopped recording"
silent_from "$muted_at" || fail "sound was heard after m"
quit_with q 60

# The next start remembers: no hint, still muted; the title continues where it left off and
# the left arrow goes back to a won level.
grep -qx 'muted = yes' config/tumblewreck/settings || fail "the mute was not kept: $(cat config/tumblewreck/settings)"
grep -qx 'first-throw-made = yes' config/tumblewreck/settings || fail "the first throw was not kept"
rm -f recording.raw
start_game
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 4
xdotool key Left Left space
sleep 1
xdotool key r
sleep 0.5
[[ "$(restarted_level)" == 2 ]] || fail "two left arrows from level 4 started level $(restarted_level), not 2"
sleep 1
shot 6-second-start
(($(text_on_top 6-second-start) < 20)) || fail "the hint came back after a start with the first throw made"
fresh_runner
throw_runner
sleep 1.5
silent_from 0 || fail "the second start was not muted"
quit_with q 60
echo "hint, restart, level choice, help, mute and their memory as a newcomer meets them"
