#!/usr/bin/env bash
# Checks the README's run command as a newcomer types it: `bash tools/run.sh` (set-up, build, start) on a
# virtual screen and a data folder of its own must show the program's window, print none of ALSA's own
# lines (a machine without a sound card gets one line of the program's instead), and close on SIGTERM.
# Needs Xvfb and xdotool (tools/setup-debian.sh installs them). Exit 1 on a failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/on-screen.sh" <<'SCREEN'
set -uo pipefail
bash tools/run.sh >"$WORK/out" 2>&1 &
runner=$!
window=""
# The build before the start may take long on a fresh checkout: at most half an hour.
for _ in $(seq 3600); do
  window=$(xdotool search --onlyvisible --name ZEPH 2>/dev/null | head -1)
  [ -n "$window" ] || ! kill -0 "$runner" 2>/dev/null && break
  sleep 0.5
done
[ -n "$window" ] || { echo "run-check: the program showed no window" >&2; exit 1; }
sleep 3
kill -TERM "$runner"
for _ in $(seq 60); do kill -0 "$runner" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$runner" 2>/dev/null; then echo "run-check: the program did not close on SIGTERM" >&2; exit 1; fi
SCREEN
status=0
WORK=$work ZEPH_DATA=$work/data xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/on-screen.sh" || status=$?
if grep -q '^ALSA lib' "$work/out"; then
  echo "run-check: ALSA's own lines reached the terminal:" >&2
  grep '^ALSA lib' "$work/out" | head -3 >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "run-check: the window showed and closed"
exit "$status"
