#!/usr/bin/env bash
# Damages every data file in turn and runs the real game on each damage: the file missing,
# empty, cut to half its length, and with bytes flipped across it. The game must either stop
# with a message naming the damaged file, or (where the damage leaves a file it can use, or
# one it can do without and says so) start and shut down cleanly; it must never end by a
# signal, hang, or report a sanitizer error.
#
#   damaged_data.sh <tumblewreck binary> <baked data folder> [file-name filter]
set -uo pipefail
game=$(realpath "$1")
data=$(realpath "$2")
filter=${3:-}

source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1024x768 "$@"
export TUMBLEWRECK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy

# Start-up takes a few seconds on the software renderer; a busy machine may need many more.
start_limit=${TUMBLEWRECK_DAMAGE_START_LIMIT:-90}

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp -r "$data" "$run/data"
cd "$run"

failures=0
cases=0

# damage <case> <file>: one kind of damage to the working copy of the file.
damage() {
  local kind=$1 file=$2 size
  size=$(stat -c %s "$file")
  case $kind in
    missing) rm -f "$file" ;;
    empty) : >"$file" ;;
    truncated) truncate -s $((size / 2)) "$file" ;;
    flipped)
      # Sixteen bytes inverted, spread evenly from the header to the end.
      python3 - "$file" <<'EOF'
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
  esac
}

# outcome <file> <kind>: runs the game on the damaged data and judges how it ended.
outcome() {
  local file=$1 kind=$2 pid code=0 started=0 limit
  rm -f .scores stdout.log stderr.log
  "$game" >stdout.log 2>stderr.log &
  pid=$!
  limit=$((SECONDS + start_limit))
  while kill -0 "$pid" 2>/dev/null; do
    if grep -qasF "Init thread  [OK]" stderr.log; then
      started=1
      sleep 1
      # SDL turns the terminate signal into a quit event: the game shuts down as on Esc.
      kill -TERM "$pid" 2>/dev/null
      break
    fi
    if ((SECONDS >= limit)); then
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      echo "FAIL $file $kind: no end and no start within ${start_limit}s"
      return 1
    fi
    sleep 0.2
  done
  local waited=$((SECONDS + 20))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < waited)); do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "FAIL $file $kind: did not shut down within 20 s of the quit"
    return 1
  fi
  wait "$pid" || code=$?
  if grep -qE "ERROR: (Address|Undefined|Leak|Thread)Sanitizer|runtime error:" stderr.log; then
    echo "FAIL $file $kind: sanitizer report"
    sed -n 1,30p stderr.log
    return 1
  fi
  if ((code > 128 && code < 192)); then
    echo "FAIL $file $kind: ended by signal $((code - 128))"
    tail -n 5 stderr.log
    return 1
  fi
  if ((started)); then
    if ((code != 0)); then
      echo "FAIL $file $kind: started, then ended with $code"
      tail -n 5 stderr.log
      return 1
    fi
    # A file the game can do without (the start-up silence) may be missing or empty, but
    # not in silence.
    case $kind in
      missing | empty)
        if ! grep -qaF "$(basename "$file")" stderr.log stdout.log; then
          echo "FAIL $file $kind: the game started without it and said nothing"
          return 1
        fi
        echo "ok   $file $kind: the game warned and ran: $(grep -haF "$(basename "$file")" stderr.log | head -n 1)"
        return 0
        ;;
    esac
    echo "ok   $file $kind: still usable, the game ran and shut down cleanly"
    return 0
  fi
  if ((code == 0)); then
    echo "FAIL $file $kind: stopped before starting but reported success"
    return 1
  fi
  if ! grep -qaF "$(basename "$file")" stderr.log stdout.log; then
    echo "FAIL $file $kind: stopped with $code without naming the file:"
    tail -n 5 stderr.log
    return 1
  fi
  echo "ok   $file $kind: stopped with $code naming it: $(grep -haF "$(basename "$file")" stderr.log stdout.log | head -n 1)"
  return 0
}

while IFS= read -r file; do
  [[ -n "$filter" && "$file" != *"$filter"* ]] && continue
  for kind in missing empty truncated flipped; do
    cp -p "$data/${file#data/}" "$file.intact"
    damage "$kind" "$file"
    cases=$((cases + 1))
    outcome "$file" "$kind" || failures=$((failures + 1))
    mv -f "$file.intact" "$file"
  done
done < <(find data -type f | sort)

echo "$cases cases, $failures failed"
((failures == 0))
