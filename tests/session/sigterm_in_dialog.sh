#!/usr/bin/env bash
# The end of the session while a dialog is open: the program, on a virtual screen, shows the box that tells
# the user the toolbox file could not be used; SIGTERM arrives while the box waits for an answer. The
# program must close on its own (exit code 0) within the bound, and leave no lock behind.
#
#     bash tests/session/sigterm_in_dialog.sh build/bin/zeph     # exit 77 (skipped) without Xvfb/xdotool
set -uo pipefail
program=$1
bound=${SIGTERM_BOUND_SECONDS:-30}
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then echo "needs Xvfb and xdotool"; exit 77; fi
work=$(mktemp -d /tmp/zeph-sigterm-XXXXXX)
export ZEPH_DATA=$work/data ZEPH_AUDIO=null QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
pids=()
finish() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap finish EXIT
# waits (at most $1 seconds) until the command given after it succeeds
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# A display of its own (the first free number); -noreset keeps it serving while the first start closes, or
# the second start could meet the server resetting after its last client left.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
DISPLAY=:$(head -1 "$work/display")
export DISPLAY

# A used data folder (one start and close), whose toolbox file is then emptied.
"$program" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for 60 xdotool search --name "^ZEPH" >/dev/null || { echo "no window at the first start"; cat "$work/first.log"; exit 1; }
kill -TERM "$first"
wait_for "$bound" bash -c "! kill -0 $first 2>/dev/null" || { echo "the first start did not close"; exit 1; }
: >"$ZEPH_DATA/VOC/DEFAULT/Toolbox.mti"

"$program" >"$work/run.log" 2>&1 &
zeph=$!
pids+=("$zeph")
wait_for 60 xdotool search --name "^Toolbox$" >/dev/null || { echo "the toolbox box did not show"; cat "$work/run.log"; exit 1; }
kill -TERM "$zeph"
if ! wait_for "$bound" bash -c "! kill -0 $zeph 2>/dev/null"; then
    echo "still running $bound s after SIGTERM with the box open"
    exit 1
fi
wait "$zeph"
code=$?
[ "$code" -eq 0 ] || { echo "exit code $code"; cat "$work/run.log"; exit 1; }
[ ! -e "$ZEPH_DATA/zeph.lock" ] || { echo "the lock was left behind"; exit 1; }
echo "closed with the box open, exit code 0"
