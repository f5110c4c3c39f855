#!/usr/bin/env bash
# Runs the real game on a virtual display with its data damaged, one case of the table below at
# a time. Whatever the damage, the game must never end by a signal, hang, or report a sanitizer
# error, and a game that stops before it has started must not report success, leave objects
# behind or save the best scores.
#
#   damaged_data.sh <tumblewreck binary> <baked data folder> [named|every|all] [file-name filter]
#
# named runs the rows that name their file (and the one without a display), every the rows
# for every data file, all both (the default); the filter keeps the files whose path holds it.
set -euo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
rows=${3:-all}
filter=${4:-}

source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1024x768 "$@"

# One row per case: the data file (* for every file below data/, - for none), what is done to
# it, and what must come of it:
#   missing       the file is removed
#   empty         the file is emptied
#   cut:N         only its first N bytes are left
#   half          it is cut to half its length
#   flipped       sixteen of its bytes are inverted, spread evenly from the header to the end
#   no-display    the game is started without any display
# and
#   stops TEXT      the game ends by itself with exit code 255 (-1) and TEXT on standard error
#   stops-or-warns  the game stops (exit code not 0) naming the file, or it starts without
#                   the file (the start-up silence), names it, and shuts down cleanly
#   stops-or-runs   the game stops naming the file, or it starts (the damage left a file it
#                   can use) and shuts down cleanly
# A row for every file leaves out the files a row of their own names with the same damage.
readonly cases='
sounds/throw.wav              missing     stops data/sounds/throw.wav
sounds/ouch.wav               missing     stops data/sounds/ouch.wav
textures/logo.png             missing     stops data/textures/logo.png
textures/concrete.png         missing     stops data/textures/concrete.png
font/basefont.png             missing     stops data/font/basefont.png
characters/male.animesh       missing     stops data/characters/male.animesh
characters/male_casual.jpg    missing     stops data/characters/male_casual.jpg
characters/male_animations.txt missing    stops data/characters/male_animations.txt
sounds/crack.wav              cut:40      stops data/sounds/crack.wav
characters/male.animesh       cut:40      stops data/characters/male.animesh
textures/wood.png             cut:40      stops data/textures/wood.png
characters/male_casual.jpg    cut:40      stops data/characters/male_casual.jpg
levels/level-01.txt           missing     stops data/levels/level-01.txt: cannot open the level file
levels/level-03.txt           cut:130     stops data/levels/level-03.txt:5: pillar takes 3 values (x y h), this line has 1
-                             no-display  stops needs a graphical display
*                             missing     stops-or-warns
*                             empty       stops-or-warns
*                             half        stops-or-runs
*                             flipped     stops-or-runs
'

# Start-up takes a few seconds on the software renderer; a busy machine may need many more.
start_limit=${TUMBLEWRECK_DAMAGE_START_LIMIT:-120}

run=$(mktemp -d)
pid=
# Stops a game still running and removes the working copy.
clean_up() {
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$run"
}
trap clean_up EXIT
cp -r "$data" "$run/data"
cd "$run"

# damage <damage> <file> : does the damage to the working copy of the file.
damage() {
  local size
  size=$(stat -c %s "$2")
  case $1 in
    missing) rm -f "$2" ;;
    empty) : >"$2" ;;
    cut:*) truncate -s "${1#cut:}" "$2" ;;
    half) truncate -s $((size / 2)) "$2" ;;
    flipped)
      python3 - "$2" <<'EOF'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
for i in range(16):
    at = min(len(data) - 1, 4 + i * max(1, len(data) // 16))
    if at >= 0:
        data[at] ^= 0xFF
open(path, 'wb').write(data)
EOF
      ;;
    *)
      echo "unknown damage $1" >&2
      exit 2
      ;;
  esac
}

# launch_without_display : starts the game as launch_game does, with no display to open.
launch_without_display() {
  (
    unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
    exec "$game"
  ) >"$game_out" 2>"$game_log" &
  pid=$!
}

# ends_by_itself <seconds> : waits for the game to end; false if it still runs after that.
ends_by_itself() {
  local limit=$((SECONDS + $1))
  while alive; do
    ((SECONDS < limit)) || return 1
    sleep 0.2
  done
}

# stop_game : ends a game that runs, by force if it will not end.
stop_game() {
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# says <text> <files>... : whether the text is in one of the files.
says() {
  local text=$1
  shift
  grep -qaF -- "$text" "$@"
}

# first_line_with <text> : the first line of the game's output that holds the text.
first_line_with() { grep -haF -- "$1" "$game_log" "$game_out" | head -n 1; }

# run_case <file> <damage> <outcome> [text] : runs the game on the damaged data and judges how
# it ended; prints one line and returns 1 when the case failed.
run_case() {
  local file=$1 how=$2 outcome=$3 text=${4:-} name code=0 started=0
  local what="$file $how"
  [[ $file == - ]] && what=$how
  name=$(basename "$file")
  rm -f .scores "$game_out" "$game_log"
  if [[ $how == no-display ]]; then
    launch_without_display
  else
    launch_game
  fi
  game_started "$start_limit" || started=$?
  case $started in
    0)
      # SDL turns the terminate signal into a quit event: the game shuts down as on Esc.
      sleep 1
      kill -TERM "$pid" 2>/dev/null || true
      if ! ends_by_itself 20; then
        stop_game
        echo "FAIL $what: did not shut down within 20 s of the quit"
        return 1
      fi
      ;;
    2)
      stop_game
      echo "FAIL $what: no end and no start within ${start_limit}s"
      return 1
      ;;
  esac
  wait "$pid" || code=$?
  pid=
  if grep -qE "ERROR: (Address|Undefined|Leak|Thread)Sanitizer|runtime error:" "$game_log"; then
    echo "FAIL $what: sanitizer report"
    sed -n 1,30p "$game_log"
    return 1
  fi
  if ((code > 128 && code < 192)); then
    echo "FAIL $what: ended by signal $((code - 128))"
    tail -n 5 "$game_log"
    return 1
  fi

  if ((started == 0)); then
    case $outcome in
      stops)
        echo "FAIL $what: the game started and ran (exit code $code after the quit)"
        return 1
        ;;
      stops-or-*)
        if ((code != 0)); then
          echo "FAIL $what: started, then ended with $code"
          tail -n 5 "$game_log"
          return 1
        fi
        if [[ $outcome == stops-or-warns ]]; then
          if ! says "$name" "$game_log" "$game_out"; then
            echo "FAIL $what: the game started without it and said nothing"
            return 1
          fi
          echo "ok   $what: the game warned and ran: $(first_line_with "$name")"
        else
          echo "ok   $what: still usable, the game ran and shut down cleanly"
        fi
        return 0
        ;;
    esac
  fi

  # It stopped before it had started.
  if [[ $outcome == stops ]]; then
    if ((code != 255)); then
      echo "FAIL $what: the game ended with code $code"
      cat "$game_log"
      return 1
    fi
    if ! says "$text" "$game_log"; then
      echo "FAIL $what: the message does not say \"$text\":"
      cat "$game_log"
      return 1
    fi
  else
    if ((code == 0)); then
      echo "FAIL $what: stopped before starting but reported success"
      return 1
    fi
    if ! says "$name" "$game_log" "$game_out"; then
      echo "FAIL $what: stopped with $code without naming the file:"
      tail -n 5 "$game_log"
      return 1
    fi
    text=$name
  fi
  if grep -q 'memory leak tracker' "$game_log"; then
    echo "FAIL $what: the game left objects behind:"
    cat "$game_log"
    return 1
  fi
  if [[ -e .scores ]]; then
    echo "FAIL $what: a run that stopped saved .scores"
    return 1
  fi
  echo "ok   $what: stopped with $code: $(first_line_with "$text")"
}

# damaged_run <file> <damage> <outcome> [text] : one case on a damaged copy of the file (none
# for -), the file restored afterwards; counts the case and its failure.
damaged_run() {
  local file=$1
  cases_run=$((cases_run + 1))
  if [[ $file == - ]]; then
    run_case "$@" || failures=$((failures + 1))
    return
  fi
  cp -p "$data/$file" "$run/intact"
  damage "$2" "data/$file"
  run_case "$@" || failures=$((failures + 1))
  mv -f "$run/intact" "data/$file"
}

# named_row <file> <damage> : whether a row names the file with that damage.
named_row() {
  awk -v f="$1" -v d="$2" '$1 == f && $2 == d { found = 1 } END { exit !found }' <<<"$cases"
}

cases_run=0
failures=0
files=$(cd "$data" && find . -type f | sed 's|^\./||' | sort)
while read -r file how outcome text; do
  [[ -n "$file" ]] || continue
  if [[ $file == '*' ]]; then
    [[ $rows == named ]] && continue
    while read -r each; do
      [[ -n "$filter" && "$each" != *"$filter"* ]] && continue
      named_row "$each" "$how" && continue
      damaged_run "$each" "$how" "$outcome"
    done <<<"$files"
  else
    [[ $rows == every ]] && continue
    [[ -n "$filter" && "$file" != *"$filter"* ]] && continue
    [[ $file == - || -f "$data/$file" ]] || {
      echo "FAIL $file: no such data file"
      failures=$((failures + 1))
      continue
    }
    damaged_run "$file" "$how" "$outcome" "$text"
  fi
done <<<"$cases"

echo "$cases_run cases, $failures failed"
((cases_run > 0 && failures == 0))
