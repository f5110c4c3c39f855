# The run folder of the end-to-end game tests, and how a player throws in them. Source after
# x_helpers.sh; the throws need $win, the game's window.

# game_test_inside_x <screen WxH> <tumblewreck binary> <baked data folder> <artifacts folder> :
# sets game, data and artifacts from the script's arguments (absolute paths), then runs the
# script again inside a virtual display of that size (see run_inside_x).
game_test_inside_x() {
  local screen=$1
  shift
  game=$(realpath "$1")
  data=$(realpath "$2")
  artifacts=$(realpath -m "$3")
  run_inside_x "$screen" "$@"
}

# enter_run_folder [file to keep]... : makes a fresh folder with the game's data linked in and
# enters it (its path in $run); empties the screenshots and logs of $artifacts. On exit the
# game ($pid) and the window manager ($wm_pid) are stopped, and the logs and the files named
# are kept in $artifacts.
enter_run_folder() {
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png "$artifacts"/*.log
  run=$(mktemp -d)
  pid=
  wm_pid=
  kept=("$@")
  trap leave_run_folder EXIT
  ln -s "$data" "$run/data"
  cd "$run"
}
leave_run_folder() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
  if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; fi
  cd "$run"
  cp ./*.log ${kept[@]+"${kept[@]}"} "$artifacts"/ 2>/dev/null || true
  cd /
  rm -rf "$run"
}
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
