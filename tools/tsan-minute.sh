#!/usr/bin/env bash
# A scripted minute of the device under ThreadSanitizer: the program (tsan preset) runs on a virtual screen
# with its real timer thread and speech engine, takes key touches, switch presses ("1" and "2", Ctrl) and
# typed text for a minute, and is closed. Prints the reports whose stacks reach the project's own code
# (exit 1 when there is one) apart from those raised only in the toolkit and system libraries.
#
# The program alone is enough (its tests need not be built); without built-in content of its own build it
# takes that of ZEPH_SHARE (e.g. build/share/zeph of the default preset). Exit 1 also when the program did
# not show its window, ended before the minute was over, or did not close with exit code 0.
#
#     cmake --preset tsan && cmake --build --preset tsan -j3 --target zeph
#     bash tools/tsan-minute.sh [seconds]        # needs Xvfb and xdotool
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$PWD
seconds=${1:-60}
program=$root/build-tsan/bin/zeph
[ -x "$program" ] || { echo "build the tsan preset first (no $program)" >&2; exit 2; }
[ -d "$root/build-tsan/share/zeph" ] || export ZEPH_SHARE=${ZEPH_SHARE:-$root/build/share/zeph}
work=$(mktemp -d /tmp/zeph-tsan-XXXXXX)
log=$work/tsan
# A display of its own (TSAN_DISPLAY, or the first free one the server finds).
if [ -n "${TSAN_DISPLAY:-}" ]; then
    Xvfb "$TSAN_DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
    echo "${TSAN_DISPLAY#:}" >"$work/display"
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
fi
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.2; done
DISPLAY=:$(head -1 "$work/display")
export DISPLAY ZEPH_DATA=$work/data ZEPH_AUDIO=null QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# Reports are counted from the log, so the exit code stays the program's own.
export TSAN_OPTIONS="suppressions=$root/tools/tsan.supp halt_on_error=0 exitcode=0 second_deadlock_stack=1 log_path=$log"
mkdir -p "$ZEPH_DATA"
"$program" >"$work/out" 2>&1 &
zeph=$!

touch_at() {  # a touch of 0.4 s at (x, y) of the screen
    xdotool mousemove "$1" "$2" mousedown 1
    sleep 0.4
    xdotool mouseup 1
    sleep 0.3
}
# Start-up under the sanitizer is slow: the window is waited for (at most two minutes).
window=""
for _ in $(seq 240); do
    window=$(xdotool search --onlyvisible --pid "$zeph" 2>/dev/null | head -1)
    [ -n "$window" ] || ! kill -0 $zeph 2>/dev/null && break
    sleep 0.5
done
[ -n "$window" ] || echo "the program showed no window" >&2
sleep 3  # the first paint
touch_at 684 384  # the first-start boxes (e-mail, welcome), when they show
touch_at 704 581
end=$((SECONDS + seconds))
step=0
while [ $SECONDS -lt $end ] && kill -0 $zeph 2>/dev/null; do
    # Key touches across the key grid (the device's top-left is near 112, 90).
    touch_at $((112 + 40 + (step * 83) % 720)) $((90 + 60 + (step * 67) % 420))
    case $((step % 4)) in
        0) xdotool key 1 2 ;;
        1) xdotool keydown ctrl sleep 0.2 keyup ctrl ;;
        2) xdotool type --delay 60 "hello there. " ;;
        3) xdotool key Return ;;
    esac
    step=$((step + 1))
done
ran_the_minute=0
kill -0 $zeph 2>/dev/null && ran_the_minute=1
[ $ran_the_minute -eq 1 ] || echo "the program ended before the minute was over" >&2
# Closed as at the end of a session (the virtual screen has no window manager to close it): SIGTERM, and
# a kill when it is still running 30 s later.
kill -TERM $zeph 2>/dev/null
for _ in $(seq 150); do kill -0 $zeph 2>/dev/null || break; sleep 0.2; done
kill -9 $zeph 2>/dev/null && echo "the program did not close within 30 s of SIGTERM" >&2
wait $zeph 2>/dev/null
code=$?
[ $code -eq 0 ] || echo "the program closed with exit code $code" >&2
kill $xvfb
wait $xvfb 2>/dev/null

# One report per "WARNING: ThreadSanitizer" block; it is the project's own when a frame lies in the tree.
own=0
other=0
shopt -s nullglob
for file in "$log".*; do
    awk -v root="$root/" '
        /^WARNING: ThreadSanitizer/ { if (text != "") print (mine ? "OWN" : "OTHER") "\t" first; text = $0; first = ""; mine = 0; next }
        text != "" { text = text "\n" $0; if (first == "" && $0 ~ /#0 /) first = $0;
                     if (index($0, root) && $0 !~ /\/tests\//) mine = 1 }
        END { if (text != "") print (mine ? "OWN" : "OTHER") "\t" first }' "$file" >"$work/kinds"
    own=$((own + $(grep -c '^OWN' "$work/kinds")))
    other=$((other + $(grep -c '^OTHER' "$work/kinds")))
    grep '^OWN' "$work/kinds"
done
echo "touch steps: $step; reports in the project's code: $own; in libraries only: $other; logs: $work"
[ "$own" -eq 0 ] && [ -n "$window" ] && [ $ran_the_minute -eq 1 ] && [ $code -eq 0 ]
