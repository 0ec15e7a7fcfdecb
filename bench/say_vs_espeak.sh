#!/usr/bin/env bash
# zeph-say beside espeak-ng on one core: the wall time (hyperfine) and the peak memory (/usr/bin/time) of
# saying "Hello." and a text of 10,000 words into a WAV file. "Hello." measures the start: loading the
# program and its libraries, the dictionary, the engine's threads; the long text measures the engine.
# Both programs run pinned to the same core, one after the other, so a change in the machine's load falls
# on both alike; compare the figures of one invocation only.
#
#   bash bench/say_vs_espeak.sh [BUILD_DIR] [CORE]   (default: build, 2)
# Needs hyperfine and espeak-ng (apt-get install hyperfine espeak-ng).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
core=${2:-2}
say="$build/bin/zeph-say"
[ -x "$say" ] || { echo "no $say: build first" >&2; exit 1; }
for program in hyperfine espeak-ng; do
    command -v $program >/dev/null || { echo "$program is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 10,000 words: the paragraph of speech_paragraph.txt (79 words) again and again, one line each, cut after
# the 10,000th word.
text=$(cat bench/speech_paragraph.txt)
for ((i = 0; i < 127; i++)); do echo "$text"; done |
    awk -v left=10000 '{ if (NF > left) NF = left; left -= NF; if (NF) print }' >"$work/words.txt"
echo "Hello." >"$work/hello.txt"
echo "$(wc -w <"$work/words.txt") words in the long text; core $core; zeph-say needs $(ldd "$say" | wc -l) shared libraries"

for name in hello words; do
    zeph="taskset -c $core $say -o $work/zeph.wav <$work/$name.txt"
    espeak="taskset -c $core espeak-ng -v en-us -w $work/espeak.wav -f $work/$name.txt"
    runs=$([ $name = hello ] && echo 30 || echo 5)
    hyperfine -N --warmup 2 --runs "$runs" --style basic -n "zeph-say $name" "sh -c '$zeph'" \
        -n "espeak-ng $name" "$espeak" 2>&1 | grep -E 'Time|±|faster|zeph-say|espeak-ng'
    for program in zeph espeak; do
        /usr/bin/time -f %M -o "$work/peak" sh -c "${!program}" >/dev/null 2>&1
        echo "  peak memory (maximum resident set), $program $name: $(cat "$work/peak") kB"
    done
done
