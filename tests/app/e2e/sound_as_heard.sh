#!/usr/bin/env bash
# Plays the real game on a virtual X display with SDL's disk audio driver, which writes what
# the sound device would play to a file, and checks the recording as a player would hear the
# game: the scream of the title figure, a throw sound at every click, impact sounds after the
# throws (the bone-breaker crack exactly as often as the log says), the win sound when the
# level is won, and silence while nothing happens. Keeps the recording and the log.
#
#   sound_as_heard.sh <tumblewreck binary> <baked data folder> <sound_events binary> <artifacts folder>
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
events=$(realpath "$3")
artifacts=$(realpath -m "$4")
here=$(dirname "$(realpath "$0")")

source "$here/../../support/x_helpers.sh"
run_inside_x 1024x768 "$@"

source "$here/play_helpers.sh"
rm -f "$artifacts"/recording.raw
enter_run_folder recording.raw
# The one test that hears the game: SDL's disk driver instead of the tests' silent one.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$run/recording.raw

# Where the recording is now, in ms: 44100 frames of 4 bytes per second. The driver writes
# as the device plays, so this is the moment of the game's sound timeline.
now_ms() { echo $(($(stat -c %s recording.raw 2>/dev/null || echo 0) * 10 / 1764)); }

start_game
xdotool windowfocus --sync "$win" 2>/dev/null || true

# The title figure falls and settles; then nothing happens until the player presses space.
sleep 6
quiet_from=$(now_ms)
sleep 1.5
quiet_to=$(now_ms)
xdotool key space
sleep 1.5
fresh_runner

# watch <seconds> : waits, noting in won_at where the recording was when the win was logged.
won_at=
watch() {
  local until_ms=$(($(date +%s%N) / 1000000 + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
  while (($(date +%s%N) / 1000000 < until_ms)); do
    if [[ -z "$won_at" ]] && grep -qF "**** Well done!" stderr.log; then won_at=$(now_ms); fi
    sleep 0.05
  done
}
# Throws that all go the same way keep hitting the same crates: the cursor moves round a few
# points below the runner's head, so that the figures reach every part of the towers.
aims=("515 675" "470 690" "560 690" "515 645" "440 670" "590 670")
clicks=()
while ((${#clicks[@]} < 60 && SECONDS < 420)) && [[ -z "$won_at" ]]; do
  watch "$s_RunnerToMiddle"
  [[ -z "$won_at" ]] || break
  read -r x y <<<"${aims[$((${#clicks[@]} % ${#aims[@]}))]}"
  clicks+=("$(now_ms)")
  xdotool mousemove --window "$win" "$x" "$y" click 1
  alive || fail "the game ended while throwing"
done
watch 2.5
[[ -n "$won_at" ]] || fail "no level won after ${#clicks[@]} throws: the win sound could not be heard"
quit_with q 60

recorded=$(now_ms)
echo "recording: $recorded ms; ${#clicks[@]} throws at ${clicks[*]} ms; won at about $won_at ms"
((recorded > 10000)) || fail "the recording holds only $recorded ms"
# A new sound stops the one playing, so a sound may be heard for as little as one device
# buffer before the next one cuts it: each is recognised by its first 25 ms, about a buffer.
"$events" --window 25 recording.raw "$data/sounds" "$quiet_from" "$quiet_to" >events.log
cat events.log
# starts <sound regex> <from ms> <to ms> : how many starts of those sounds lie in [from, to].
starts() { awk -v re="^($1)\$" -v a="$2" -v b="$3" '$1 == "start" && $2 ~ re && $3 >= a && $3 <= b { n++ } END { print n + 0 }' events.log; }

(($(starts argh 0 2000) >= 1)) || fail "no scream of the title figure in the first two seconds"
peak=$(awk '$1 == "peak" { print $4 }' events.log)
((peak < 100)) || fail "sound (peak $peak) between $quiet_from and $quiet_to ms, while nothing happened"

# The win sound where the win was logged. A sound in the very frame of the win (the scream
# of the last figure, an impact) stops it before it is heard at all: that sound then starts
# where the win was logged.
win_start=$(awk -v a=$((won_at - 1000)) -v b=$((won_at + 300)) \
  '$1 == "start" && $2 == "win" && $3 >= a && $3 <= b { print $3; exit }' events.log)
if [[ -z "$win_start" ]]; then
  cut_by=$(awk -v a=$((won_at - 300)) -v b=$((won_at + 300)) \
    '$1 == "start" && $2 != "throw" && $3 >= a && $3 <= b { print $2, $3; exit }' events.log)
  [[ -n "$cut_by" ]] || fail "no win sound where the win was logged ($won_at ms)"
  read -r cut_by win_start <<<"$cut_by"
  echo "the win sound was cut at once by the $cut_by sound at $win_start ms"
fi
# A click throws at once: its sound starts within the next frame and device buffers (a busy
# machine draws few frames). After it, the figure hits something (the scream may come
# first). The click that wins the level may be cut by the win sound at once, and one after
# the win throws nothing: those are left out.
next=("${clicks[@]:1}" "$recorded")
thrown=0
with_impact=0
for i in "${!clicks[@]}"; do
  at=${clicks[$i]}
  ((at + 1000 < win_start)) || continue
  thrown=$((thrown + 1))
  (($(starts throw $((at - 50)) $((at + 1000))) == 1)) || fail "no throw sound for the click at $at ms"
  if (($(starts 'collide|ouch|crack' $((at + 100)) ${next[$i]}) >= 1)); then with_impact=$((with_impact + 1)); fi
done
((thrown >= 1)) || fail "no throw before the win to listen to"
echo "throw sounds at all $thrown clicks before the win; impact sounds after $with_impact of them"
((with_impact * 4 >= thrown * 3)) || fail "impact sounds after only $with_impact of $thrown throws"
cracks=$(starts crack 0 "$recorded")
breakers=$(grep -c '^Bone breaker !$' stderr.log || true)
((cracks == breakers)) || fail "$cracks crack sounds, but the log has $breakers bone breakers"
echo "the title scream, every throw, impacts, $cracks bone breakers, the win and the quiet title were heard"
