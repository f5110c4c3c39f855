#!/usr/bin/env bash
# Types and clicks into the demo's window as a player would and checks what the shell hands
# to the application: keys as lower-case characters (space 32), button codes and flags.
set -u
demo=$1
out=$(mktemp)
"$demo" 0 "" echo >"$out" &
pid=$!
if ! xdotool search --sync --name Tumblewreck windowfocus --sync >/dev/null 2>&1; then
    echo "no Tumblewreck window appeared"
    kill "$pid" 2>/dev/null
    exit 1
fi
xdotool mousemove --window "$(xdotool search --name Tumblewreck | head -1)" 100 120
xdotool key w shift+d space
xdotool click 1
xdotool click 3
sleep 0.5
xdotool key Escape
wait "$pid"
status=$?
expected="key down 119
key up 119
key down 100
key up 100
key down 32
key up 32
button 1 flags 1 at 100 120
button 1 flags 2 at 100 120
button 4 flags 1 at 100 120
button 4 flags 2 at 100 120
key down 27"
# Shift itself has no character and reaches the application only as a raw key message.
got=$(grep -E "^(key|button)" "$out")
rm -f "$out"
if [[ "$got" != "$expected" ]]; then
    echo "expected:"
    echo "$expected"
    echo "got:"
    echo "$got"
    exit 1
fi
echo "input reached the shell as expected"
exit "$status"
