#!/usr/bin/env bash
# A first start (an empty cache folder) shares its shader compiling with a hidden helper: the
# game started again, whose window never shows, and which is gone soon after the game's first
# frame. A later start, with the linked programs kept, starts none. The game's own output is
# the same either way.
#
#   first_start.sh <tumblewreck binary> <baked data folder> <artifacts folder>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/../../support/x_helpers.sh"
source "$here/play_helpers.sh"
game_test_inside_x 1024x768 "$@"

enter_run_folder
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$run/cache
export TUMBLEWRECK_FIRST_FRAME=report

# helpers_of <pid> : the helpers among its child processes (they carry the helper's variable).
helpers_of() {
  local stat
  for stat in /proc/[0-9]*/stat; do
    { read -r child _ _ parent _ <"$stat"; } 2>/dev/null || continue
    [[ "$parent" == "$1" ]] || continue
    tr '\0' '\n' <"/proc/$child/environ" 2>/dev/null | grep -q '^TUMBLEWRECK_SHADER_WARM_UP=' && echo "$child"
  done
  return 0
}

# start <n> [again] : starts the game and watches it until its first frame has been shown; sets
# seen to the helpers that were running meanwhile. A helper's window must never show.
start() {
  game_log=stderr$1.log
  "$game" >"stdout$1.log" 2>"$game_log" &
  pid=$!
  seen=
  local limit=$((SECONDS + 120))
  until grep -qF "first frame shown" "$game_log"; do
    if ! alive && [[ -z "${2:-}" ]] && grep -qF "cannot open a display" "$game_log"; then
      # Seen once under load in the whole suite, not since: the virtual display refused one
      # connection. Not what this test is about: one more try, said on the output.
      echo "start $1: the game could not open the display; starting it once more"
      start "$1" again
      return
    fi
    alive || fail "start $1: the game ended before its first frame"
    ((SECONDS < limit)) || fail "start $1: no first frame after 120 s"
    for helper in $(helpers_of "$pid"); do
      [[ " $seen " == *" $helper "* ]] || seen="$seen $helper"
    done
    [[ -z "$(xdotool search --onlyvisible --name 'shader warm-up' 2>/dev/null)" ]] ||
      fail "start $1: the helper's window is visible"
    sleep 0.02
  done
  [[ -n "$(xdotool search --sync --onlyvisible --name '^Tumblewreck' | head -1)" ]] ||
    fail "start $1: no game window"
}

# The game's output without the moments of its stages.
output_of() { cat "stdout$1.log"; grep -v "monotonic" "stderr$1.log"; }

start 1
[[ -n "$seen" ]] || fail "a first start started no helper"
# Once the game has shown its first frame the helper ends after the part it is drawing, and
# the game collects it: no process, not even a finished one, is left.
limit=$((SECONDS + 10))
for helper in $seen; do
  while [[ -e /proc/$helper ]]; do
    ((SECONDS < limit)) || fail "helper $helper still there 10 s after the first frame: $(cat /proc/$helper/stat)"
    sleep 0.1
  done
done
[[ -n "$(ls "$XDG_CACHE_HOME"/tumblewreck/*.program 2>/dev/null)" ]] || fail "no program kept after a first start"
quit_with Escape 20

# As before the first: no best scores yet.
rm -f .scores
# A game that cannot reach the display would fail the second start for a reason of its own.
limit=$((SECONDS + 10))
until xdotool getdisplaygeometry >/dev/null 2>&1; do
  ((SECONDS < limit)) || fail "the display stopped answering after the first start"
  sleep 0.1
done
start 2
[[ -z "$seen" ]] || fail "a start with programs kept started a helper:$seen"
quit_with Escape 20

diff <(output_of 1) <(output_of 2) >output.diff ||
  fail "the game's output differs between the first and the second start: $(cat output.diff)"
echo "first start with a helper, second without; same output"
