# Helpers for the scripts that drive a real window on a virtual X display with xdotool.
# Source it after setting:
#   pid       the process under test (empty once it has ended)
#   game_log  its standard error, shown when a check fails (default stderr.log)
#   game_out  its standard output, shown too when it has any (default stdout.log)
#   artifacts the folder that keeps screenshots
#   game      the game's program, for start_game
# The tests' environment (no dialogs, no sound card) comes from ctest (QUARN_TEST_ENVIRONMENT
# in cmake/Quarn.cmake); run by hand, a script stops at once without it rather than hang on a
# dialog.

game_log=${game_log:-stderr.log}
game_out=${game_out:-stdout.log}
if [[ -z "${TUMBLEWRECK_NO_DIALOGS:-}" ]]; then
  echo "FAIL: TUMBLEWRECK_NO_DIALOGS is not set: run the test through ctest, which sets the tests' environment" >&2
  exit 1
fi

fail() {
  echo "FAIL: $*" >&2
  echo "--- standard error of the program:" >&2
  cat "$game_log" >&2 || true
  if [[ -s "$game_out" ]]; then
    echo "--- standard output of the program:" >&2
    cat "$game_out" >&2
  fi
  exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
# wait_for <seconds> <fixed text> : until the program's standard error holds the text.
wait_for() {
  local limit=$((SECONDS + $1))
  until grep -qF -- "$2" "$game_log"; do
    alive || fail "the program ended while waiting for \"$2\""
    ((SECONDS < limit)) || fail "no \"$2\" after $1 s"
    sleep 0.2
  done
}
# window_named <title regex> : the id of the first window whose title matches, if there is one.
window_named() { xdotool search --name "$1" 2>/dev/null | head -1; }
# wait_for_window <title regex> <seconds> : until the program shows a window whose title
# matches; sets win.
wait_for_window() {
  local limit=$((SECONDS + $2))
  until win=$(window_named "$1") && [[ -n "$win" ]]; do
    alive || fail "the program ended before its window \"$1\" showed"
    ((SECONDS < limit)) || fail "no window \"$1\" after $2 s"
    sleep 0.2
  done
}
# launch_game [arguments]... : starts the game ($game) in the background from the current
# folder, its standard output in $game_out and its standard error in $game_log; sets pid.
# Each start keeps its settings in $game_config and finds the player's own levels below
# $game_data_home: by default fresh folders, so that no run sees what another remembered (a
# test of remembering sets the same folder for two starts) nor the developer's own levels.
launch_game() {
  local config=${game_config:-$(mktemp -d "${run:-${TMPDIR:-/tmp}}/config.XXXXXX")}
  local data_home=${game_data_home:-$(mktemp -d "${run:-${TMPDIR:-/tmp}}/data-home.XXXXXX")}
  XDG_CONFIG_HOME=$config XDG_DATA_HOME=$data_home "$game" "$@" >"$game_out" 2>"$game_log" &
  pid=$!
}
# game_started <seconds> : waits until the game has started (its start-up log ends with
# "Init thread  [OK]") and shows its window; sets win. Returns 0 then, 1 when the game ended
# first, 2 when it did neither within the time.
game_started() {
  local limit=$((SECONDS + $1))
  win=
  until grep -qasF "Init thread  [OK]" "$game_log" && win=$(window_named '^Tumblewreck') && [[ -n "$win" ]]; do
    alive || return 1
    ((SECONDS < limit)) || return 2
    sleep 0.2
  done
}
# start_game [arguments]... : starts the game on the test display as a player would and waits
# until it has started and shows its window; sets pid and win.
start_game() {
  launch_game "$@"
  local started=0
  game_started 180 || started=$?
  case $started in
    1) fail "the game ended during its start-up" ;;
    2) fail "the game did not start (\"Init thread  [OK]\" and its window) within 180 s" ;;
  esac
}
# quit_with <key> <seconds> : presses the key and expects the program to end within that
# time with exit status 0.
quit_with() {
  xdotool key "$1"
  local limit=$((SECONDS + $2)) status=0
  while alive; do
    ((SECONDS < limit)) || fail "still running $2 s after $1"
    sleep 0.1
  done
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "exit status $status after $1"
}
# make_run_folder : a fresh scratch folder in $run, removed on exit once the program ($pid)
# and the window manager ($wm_pid) are stopped; empties the screenshots of $artifacts.
make_run_folder() {
  run=$(mktemp -d)
  pid=
  wm_pid=
  trap remove_run_folder EXIT
  mkdir -p "$artifacts"
  rm -f "$artifacts"/*.png
}
remove_run_folder() {
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
  if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; fi
  rm -rf "$run"
}
# shot <name> [window] : screenshot of the whole screen, or of one window only.
shot() { import -window "${2:-root}" "$artifacts/$1.png"; }

# Starts a small window manager (maximise and fullscreen are its business) with no menus,
# tray or start-up programs; sets wm_pid.
start_window_manager() {
  local config
  config=$(mktemp)
  echo '<?xml version="1.0"?><JWM></JWM>' >"$config"
  jwm -f "$config" 2>/dev/null &
  wm_pid=$!
  # Ready once it answers as the EWMH window manager. On a loaded machine the new server has
  # once refused the manager's first connection ("could not open display"): a manager that
  # ended without answering is started again until the time is up.
  local limit=$((SECONDS + 10))
  until wmctrl -m >/dev/null 2>&1; do
    ((SECONDS < limit)) || fail "the window manager did not start"
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      sleep 0.5
      jwm -f "$config" 2>/dev/null &
      wm_pid=$!
    fi
    sleep 0.1
  done
  rm -f "$config"
}
# geometry <window> : "WxH" of the window's client area.
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'; }
# wait_geometry <window> <WxH> : until the window has that size (5 s at most).
wait_geometry() {
  local limit=$((SECONDS + 5))
  until [[ "$(geometry "$1")" == "$2" ]]; do
    ((SECONDS < limit)) || fail "window is $(geometry "$1"), expected $2"
    sleep 0.1
  done
}
# picture_box <png> : "W H X Y", the box that holds every pixel that is not black, that is the
# picture without its bars.
picture_box() {
  convert "$1" -bordercolor black -border 1 -fuzz 2% -trim -format '%w %h %X %Y' info: |
    awk '{ x = $3; y = $4; sub(/^\+/, "", x); sub(/^\+/, "", y); print $1, $2, x - 1, y - 1 }'
}

# check_picture <screenshot name> <W> <H> : the back buffer's picture (picture_w x picture_h)
# fills the W x H window as large as fits, centred, with its aspect kept and only black
# around it (one pixel of slack for rounding); sets box_w, box_h, box_x and box_y.
check_picture() {
  local w h
  if (($2 * picture_h <= $3 * picture_w)); then
    w=$2
    h=$(((2 * $2 * picture_h + picture_w) / (2 * picture_w)))
  else
    h=$3
    w=$(((2 * $3 * picture_w + picture_h) / (2 * picture_h)))
  fi
  read -r box_w box_h box_x box_y < <(picture_box "$artifacts/$1.png")
  echo "$1: picture ${box_w}x${box_h} at ($box_x, $box_y) in $2x$3"
  local expected=("$w" "$h" $((($2 - w) / 2)) $((($3 - h) / 2))) got=("$box_w" "$box_h" "$box_x" "$box_y") i
  for i in 0 1 2 3; do
    local d=$((got[i] - expected[i]))
    ((d >= -1 && d <= 1)) || fail "$1: picture ${got[*]} (w h x y), expected ${expected[*]}"
  done
}
# window_pixel <x> <y> : "wx wy", the window pixel that shows back-buffer pixel (x, y) in the
# picture last measured by check_picture.
window_pixel() {
  echo $((box_x + ((2 * $1 + 1) * box_w) / (2 * picture_w))) $((box_y + ((2 * $2 + 1) * box_h) / (2 * picture_h)))
}
# run_inside_x <W>x<H> <the script's arguments> : runs the calling script again on a virtual X
# display of that size, unless it already runs on one.
run_inside_x() {
  local screen=$1
  shift
  if [[ -z "${TUMBLEWRECK_INSIDE_X:-}" ]]; then
    TUMBLEWRECK_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$@"
  fi
}
