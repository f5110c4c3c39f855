#!/usr/bin/env bash
# Starts the demo with no frame limit in the current X display, presses Esc in its window
# and expects the program to end cleanly within five seconds.
set -u
demo=$1
"$demo" 0 &
pid=$!
if ! xdotool search --sync --name Tumblewreck windowfocus --sync >/dev/null 2>&1; then
    echo "no Tumblewreck window appeared"
    kill "$pid" 2>/dev/null
    exit 1
fi
xdotool key Escape
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the window is still open five seconds after Esc"
    kill "$pid"
    exit 1
fi
wait "$pid"
status=$?
echo "closed by Esc, exit status $status"
exit "$status"
