#!/usr/bin/env bash
# Whole-engine speed side by side with espeak-ng: each engine speaks the same fixed text into a WAV file,
# and each figure is the seconds of audio made per CPU second (user + system, all threads) of that run.
# The text is long enough for about a second of CPU per run, and the engines take turns within each
# round, so a change in the machine's load falls on all three alike; the last lines give each engine's
# median over the rounds. Compare the figures of one invocation, never figures from another day or
# machine. espeak-ng runs twice: its default voice and the Klatt voice (en-us+klatt) that the
# intelligibility bench compares with.
#
#   bash bench/engine_vs_espeak.sh [BUILD_DIR] [RUNS] [REPEATS]   (default: build, 5, 48)
# REPEATS is how many times the paragraph is spoken per run (one line, so one utterance, each).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
repeats=${3:-48}
say="$build/bin/zeph-say"
[ -x "$say" ] || { echo "no $say: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

text=$(cat bench/speech_paragraph.txt)
for ((i = 0; i < repeats; i++)); do echo "$text"; done >"$work/text.txt"

# Prints "audio_seconds cpu_seconds" of one command that writes $work/out.wav.
measure() {
    rm -f "$work/out.wav"
    local TIMEFORMAT='%U %S'
    local cpu
    cpu=$( { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }')
    python3 - "$work/out.wav" "$cpu" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    print(w.getnframes() / w.getframerate(), sys.argv[2])
PY
}

# Speaks the text into $work/out.wav with one of the engines.
speak() {
    case $1 in
        zeph-say) "$say" -o "$work/out.wav" <"$work/text.txt" ;;
        espeak-ng) espeak-ng -v en-us -w "$work/out.wav" -f "$work/text.txt" ;;
        +klatt) espeak-ng -v en-us+klatt -w "$work/out.wav" -f "$work/text.txt" ;;
    esac
}

engines=(zeph-say)
if command -v espeak-ng >/dev/null; then
    engines+=(espeak-ng +klatt)
else
    echo "espeak-ng is not installed (apt-get install espeak-ng): zeph-say only"
fi

for ((run = 1; run <= runs; run++)); do
    for name in "${engines[@]}"; do
        read -r seconds cpu < <(measure speak "$name")
        echo "$name $seconds $cpu" >>"$work/figures"
        awk -v run="$run" -v name="$name" -v s="$seconds" -v c="$cpu" 'BEGIN {
            printf "run %-2d %-10s %8.2f s of audio %7.3f s of CPU %9.1f audio s per CPU s\n",
                   run, name, s, c, (c > 0 ? s / c : 0) }'
    done
done

echo "median of $runs runs, audio s per CPU s:"
for name in "${engines[@]}"; do
    awk -v name="$name" '$1 == name { print ($3 > 0 ? $2 / $3 : 0) }' "$work/figures" | sort -g |
        awk -v name="$name" '{ v[NR] = $1 } END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "  %-10s %9.1f   (lowest %.1f, highest %.1f)\n", name, m, v[1], v[NR] }'
done
