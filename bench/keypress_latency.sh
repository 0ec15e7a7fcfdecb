#!/usr/bin/env bash
# Key press to changed pixels on the window: the program runs on a fresh data folder under its own Xvfb
# display; a small X client (keypress_pixels.c, built here; needs libx11-dev and libxtst-dev) presses the
# mouse button over a key ("yes", which completes a sequence by itself, so every press starts afresh) and
# times until the screen around the key changes, many times over, and prints the median.
#
#   bash bench/keypress_latency.sh [BUILD_DIR] [PRESSES] [DISPLAY_NUMBER]   (default: build, 40, 57)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
presses=${2:-40}
display=:${3:-57}
zeph="$build/bin/zeph"
[ -x "$zeph" ] || { echo "no $zeph: build first" >&2; exit 1; }
tool=$(mktemp -d)
data=$(mktemp -d)
cc -O2 -o "$tool/keypress_pixels" bench/keypress_pixels.c -lXtst -lX11

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tool" "$data"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
DISPLAY=$display ZEPH_DATA="$data" ZEPH_AUDIO=null "$zeph" >/dev/null 2>&1 &
pids=($! "${pids[@]}")
sleep 6

# The device screen's top-left on the display: the window's client area (below its menu bar).
# The program's main window: the one of that name at least as large as the device screen.
window=
for candidate in $(DISPLAY=$display xdotool search --onlyvisible --name "ZEPH"); do
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$candidate")"
    if [ "$WIDTH" -ge 800 ] && [ "$HEIGHT" -ge 600 ]; then window=$candidate; break; fi
done
[ -n "$window" ] || { echo "no device window found" >&2; exit 1; }
# First-start boxes (e-mail, welcome) are closed with Return; the device window takes the focus again.
for _ in 1 2; do
    DISPLAY=$display xdotool key --clearmodifiers Return 2>/dev/null || true
    sleep 1
done
eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
menu_bar=$((HEIGHT - 600))
# Layout 6 x 10 with the activity row: "yes" is row 1, column 6 (cells of 79 x 75 from (5, 146)).
key_x=$((X + 6 * 79 + 5 + 39))
key_y=$((Y + menu_bar + 146 + 75 + 37))
echo "window at $X,$Y ${WIDTH}x$HEIGHT; key at $key_x,$key_y" >&2
DISPLAY=$display "$tool/keypress_pixels" "$key_x" "$key_y" "$presses" 400
