#!/usr/bin/env bash
# Whole-engine speed side by side with espeak-ng: both speak the same fixed text into a WAV file, and each
# line gives the seconds of audio made per CPU second (user + system, all threads) of that run. Compare
# the numbers of one run, never numbers from another day or machine. espeak-ng runs twice: its default
# voice and the Klatt voice (en-us+klatt) that the intelligibility bench compares with.
#
#   bash bench/engine_vs_espeak.sh [BUILD_DIR] [RUNS]      (default: build, 1)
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

runs=${2:-1}
command -v espeak-ng >/dev/null || echo "espeak-ng is not installed (apt-get install espeak-ng)"
for ((run = 1; run <= runs; run++)); do
    [ "$runs" -gt 1 ] && echo "run $run"
    printf '%-10s ' zeph-say
    measure "$say" -o "$work/out.wav" <"$work/text.txt"
    command -v espeak-ng >/dev/null || continue
    printf '%-10s ' espeak-ng
    measure espeak-ng -v en-us -w "$work/out.wav" -f "$work/text.txt"
    printf '%-10s ' "+klatt"
    measure espeak-ng -v en-us+klatt -w "$work/out.wav" -f "$work/text.txt"
done
