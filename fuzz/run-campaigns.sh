#!/usr/bin/env bash
# Runs a libFuzzer campaign for each fuzz program of the "fuzz" preset, at the lowest priority, at most
# FUZZ_JOBS (6) at once, each stopped after FUZZ_CPU_SECONDS (1800) of CPU time. Every campaign works on a
# copy of its kept corpus in build-fuzz/campaigns/<target>/ (fuzz/corpus/ is only read) and leaves its
# log, its crash/leak/timeout inputs (artifacts/) and a line in build-fuzz/campaigns/summary.txt.
#
#     cmake --preset default && cmake --build --preset default      # the built-in content (ZEPH_SHARE)
#     cmake --preset fuzz && cmake --build --preset fuzz -j3
#     bash fuzz/run-campaigns.sh [target ...]                        # all targets when none is named
#     bash fuzz/run-campaigns.sh --summary                           # the table of finished and running runs
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin=$root/build-fuzz/fuzz
out=$root/build-fuzz/campaigns
jobs=${FUZZ_JOBS:-6}
cpu_seconds=${FUZZ_CPU_SECONDS:-1800}
export ZEPH_SHARE=${ZEPH_SHARE:-$root/build/share/zeph}
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null
# Leaks are reported, but for those of system libraries (fuzz/lsan.supp).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# One line per campaign: target, state, CPU seconds, executions, cov, ft, kept corpus, findings.
summarise() {
    local target=$1 log=$out/$1/log state cpu execs cov ft corp findings last
    [ -f "$log" ] || return
    last=$(grep -aE '^#[0-9]+' "$log" | tail -1)
    execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    corp=$(sed -nE 's/.* corp: ([0-9]+\/[0-9.]+[a-zA-Z]*).*/\1/p' <<<"$last")
    cpu=$(awk '/^cpu-seconds/ {printf "%.0f", $2 + $3}' "$out/$target/cpu" 2>/dev/null)
    findings=$(find "$out/$target/artifacts" -type f 2>/dev/null | wc -l)
    if [ -f "$out/$target/exit" ]; then
        state="exit $(cat "$out/$target/exit")"
    else
        state=running
        local pid
        pid=$(cat "$out/$target/pid" 2>/dev/null)
        [ -n "$pid" ] && cpu=$(ps -o cputimes= --ppid "$pid" 2>/dev/null | tr -d ' ')
    fi
    printf '%-14s %-10s %8s %12s %6s %7s %12s %s\n' "$target" "$state" "${cpu:--}" "${execs:--}" "${cov:--}" \
        "${ft:--}" "${corp:--}" "$findings"
}

summary() {
    printf '%-14s %-10s %8s %12s %6s %7s %12s %s\n' target state cpu-s execs cov ft corpus findings
    for dir in "$out"/*/; do
        [ -d "$dir" ] && summarise "$(basename "$dir")"
    done
}

# Runs one campaign to its end (CPU limit or a finding) and records its CPU time and exit status.
campaign() {
    local target=$1 dir=$out/$1
    rm -rf "$dir" && mkdir -p "$dir/corpus" "$dir/artifacts"
    cp "$root/fuzz/corpus/$target"/* "$dir/corpus/" 2>/dev/null
    local dict=()
    [ -f "$root/fuzz/dict/$target.dict" ] && dict=(-dict="$root/fuzz/dict/$target.dict")
    (
        ulimit -t "$cpu_seconds"
        cd "$dir" || exit 1
        nice -n 19 /usr/bin/time -f "cpu-seconds %U %S" -o "$dir/cpu" "$bin/fuzz_$target" \
            -max_total_time=100000 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" \
            -print_final_stats=1 "${dict[@]}" "$dir/corpus" &
        echo $! >"$dir/pid"
        wait $!
        echo $? >"$dir/exit"
    ) >"$dir/log" 2>&1
    summary >"$out/summary.txt"
}

# The number of campaigns whose fuzz program still runs.
running() {
    local count=0 dir
    for dir in "$out"/*/; do
        [ -f "$dir/pid" ] && [ ! -f "$dir/exit" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null && count=$((count + 1))
    done
    echo $count
}

if [ "${1:-}" = "--summary" ]; then
    summary
    exit 0
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$bin"/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi
[ -d "$ZEPH_SHARE" ] || { echo "no built-in content at $ZEPH_SHARE (build the default preset)" >&2; exit 1; }
mkdir -p "$out"
for target in "${targets[@]}"; do
    # Campaigns still running from another start of this script count too.
    while [ "$(running)" -ge "$jobs" ]; do sleep 10; done
    campaign "$target" &
    sleep 2
done
wait
summary | tee "$out/summary.txt"
