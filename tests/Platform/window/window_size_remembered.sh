#!/usr/bin/env bash
# The window's size is kept through fullscreen on a real display whose window manager gives a
# fullscreen window the screen's size, as a player's desktop does, and answers a while later:
# the framework's window cases run there.
#
#   window_size_remembered.sh <PlatformWindowTests binary>
set -euo pipefail
tests=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/../../support/x_helpers.sh"
run_inside_x 1280x1024 "$@"

game_log=$(mktemp)
game_out=/dev/null
wm_pid=
trap 'if [[ -n "$wm_pid" ]]; then kill "$wm_pid" 2>/dev/null || true; fi; rm -f "$game_log"' EXIT
start_window_manager
status=0
SDL_VIDEODRIVER=x11 "$tests" --gtest_filter='ApplicationWindowTest.*' >"$game_log" 2>&1 || status=$?
((status == 0)) || fail "the window's cases failed on the display (exit status $status)"
# A filter that matches nothing passes too: the cases must really have run.
grep -qE '^\[  PASSED  \] [1-9][0-9]* test' "$game_log" || fail "no window case ran"
grep -E '^\[ +(OK|PASSED) +\]' "$game_log"
