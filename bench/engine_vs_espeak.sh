#!/usr/bin/env bash
# Whole-engine speed side by side with espeak-ng: both speak the same fixed text into a WAV file, and each
# line gives the seconds of audio made per CPU second (user + system, all threads) of that run. Compare
# the two numbers of one run, never numbers from another day or machine.
#
#   bash bench/engine_vs_espeak.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
say="$build/bin/zeph-say"
[ -x "$say" ] || { echo "no $say: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text="The quick brown fox jumps over the lazy dog. Please call Stella and ask her to bring these things with \
her from the store: six spoons of fresh snow peas, five thick slabs of blue cheese, and maybe a snack for \
her brother Bob. We also need a small plastic snake and a big toy frog for the kids. She can scoop these \
things into three red bags, and we will go meet her Wednesday at the train station."
for i in 1 2 3 4; do echo "$text"; done >"$work/text.txt"

# Prints "audio_seconds cpu_seconds" of one command that writes $work/out.wav.
measure() {
    rm -f "$work/out.wav"
    local TIMEFORMAT='%U %S'
    local cpu
    cpu=$( { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
    python3 - "$work/out.wav" "$cpu" <<'EOF'
import sys, wave
with wave.open(sys.argv[1]) as w:
    seconds = w.getnframes() / w.getframerate()
cpu = float(sys.argv[2])
print(f"{seconds:8.2f} s of audio {cpu:7.3f} s of CPU {seconds / cpu if cpu > 0 else 0:9.1f} audio s per CPU s")
EOF
}

printf '%-10s ' zeph-say
measure "$say" -o "$work/out.wav" <"$work/text.txt"
if command -v espeak-ng >/dev/null; then
    printf '%-10s ' espeak-ng
    measure espeak-ng -v en-us -w "$work/out.wav" -f "$work/text.txt"
else
    echo "espeak-ng is not installed (apt-get install espeak-ng)"
fi
