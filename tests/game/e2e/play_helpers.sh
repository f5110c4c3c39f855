# How a player throws in the end-to-end game tests. Source after x_helpers.sh, with $win the
# game's window.
#
# A runner crosses the front in about 5 s, so a click 2.65 s after it appears catches it near
# the middle; the cursor well below its head flings it up into the towers. Every throw brings
# the next runner at once; after a pause (screenshots are slow on a busy machine) the timing
# is set afresh with fresh_runner.

# Drops the runner where it is, then calls a new one.
fresh_runner() {
  xdotool key c
  sleep 0.3
  xdotool key c
}
# Seconds from a fresh runner (or a throw) until the next runner is near the middle.
s_RunnerToMiddle=2.65
# Clicks well below the head of a runner in the middle.
throw_now() { xdotool mousemove --window "$win" 515 675 click 1; }
# Waits for the runner to reach the middle and throws it.
throw_runner() {
  sleep "$s_RunnerToMiddle"
  throw_now
}
