#!/usr/bin/env bash
# CPU time of the idle device: the program starts on a fresh data folder without a window
# (QT_QPA_PLATFORM=offscreen) and without sound, is left alone for a while, and the CPU seconds (user +
# system, all threads) it used over the idle stretch are printed. An idle device should wake only for its
# timers.
#
#   bash bench/idle_cpu.sh [BUILD_DIR] [IDLE_SECONDS]   (default: build, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
idle_seconds=${2:-60}
zeph="$build/bin/zeph"
[ -x "$zeph" ] || { echo "no $zeph: build first" >&2; exit 1; }
data=$(mktemp -d)
ZEPH_DATA="$data" ZEPH_AUDIO=null QT_QPA_PLATFORM=offscreen "$zeph" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT

# utime + stime of the process in clock ticks (fields 14 and 15 of /proc/PID/stat, after the name).
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
# Per thread: its id and how often it has been put on a CPU (the third field of its schedstat).
thread_runs() {
    for task in /proc/"$pid"/task/*; do echo "${task##*/} $(cut -d' ' -f3 "$task/schedstat" 2>/dev/null)"; done |
        sort
}

sleep 5  # start-up: loading the vocabulary, the speech engine and the first drawing
start=$(cpu_ticks)
runs_before=$(thread_runs)
sleep "$idle_seconds"
end=$(cpu_ticks)
runs_after=$(thread_runs)
ticks_per_second=$(getconf CLK_TCK)
awk -v t=$((end - start)) -v hz="$ticks_per_second" -v s="$idle_seconds" \
    'BEGIN { printf "idle CPU: %.2f s over %d s (%.2f %% of a core)\n", t / hz, s, 100 * t / hz / s }'
# Wake-ups of the threads that lived through the whole stretch (threads that ended meanwhile are left out).
join <(echo "$runs_before") <(echo "$runs_after") |
    awk -v s="$idle_seconds" '$3 != "" && $2 != "" { n += $3 - $2; if ($3 > $2) busy++ }
        END { printf "wake-ups: %d over %d s in %d thread(s)\n", n, s, busy }'
