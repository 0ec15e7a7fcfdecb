#!/usr/bin/env bash
# Runs a libFuzzer campaign for each fuzz program of the "fuzz" preset, at the lowest priority, at most
# FUZZ_JOBS (6) at once, until each has used FUZZ_CPU_SECONDS (1800) of CPU time in all. A campaign is
# resumable: it lives in build-fuzz/campaigns/<target>/ (fuzz/corpus/ is only read), its CPU time is written
# there every minute while it runs (cpu-now), and a later start of this script books the earlier runs
# (ledger: one line per run) and resumes the target from its grown corpus (corpus/) with the CPU time it
# still needs, the kept inputs of fuzz/corpus/<target>/ added. A run that found something (its input in
# artifacts/) starts the count again: move the input out of artifacts/ once the fault is mended. An input
# times out after 30 s of wall time (the campaigns run at nice FUZZ_NICE, 19 unless set, on a busy machine).
#
#     cmake --preset default && cmake --build --preset default      # the built-in content (ZEPH_SHARE)
#     cmake --preset fuzz && cmake --build --preset fuzz -j3
#     bash fuzz/run-campaigns.sh [target ...]                        # all targets when none is named
#     bash fuzz/run-campaigns.sh --summary                           # the table of all runs, CPU in all
#
# FUZZ_BUILD names another build folder of the fuzz preset (default build-fuzz/).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${FUZZ_BUILD:-$root/build-fuzz}
bin=$build/fuzz
out=$build/campaigns
jobs=${FUZZ_JOBS:-6}
cpu_seconds=${FUZZ_CPU_SECONDS:-1800}
niceness=${FUZZ_NICE:-19}
export ZEPH_SHARE=${ZEPH_SHARE:-$root/build/share/zeph}
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null
# Leaks are reported, but for those of system libraries (fuzz/lsan.supp).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# The CPU seconds of the running fuzz program of a campaign folder (0 when none runs).
live_cpu() {
    local pid
    pid=$(cat "$1/pid" 2>/dev/null) || { echo 0; return; }
    ps -o cputimes= --ppid "$pid" 2>/dev/null | awk '{s += $1} END {print s + 0}'
}

# Whether the campaign's run still goes (its pid is still its /usr/bin/time, not a reused number).
is_running() {
    [ -f "$1/pid" ] && [ ! -f "$1/exit" ] && ps -o args= -p "$(cat "$1/pid")" 2>/dev/null | grep -q "fuzz_$(basename "$1") "
}

# The number of inputs that crashed, leaked, ran out of memory or timed out (slow-unit-* files only note an
# input over 10 s, which a starved low-priority program easily takes, and the run goes on).
findings_in() {
    find "$1/artifacts" -type f ! -name 'slow-unit-*' 2>/dev/null | wc -l
}

# The last status line of a libFuzzer log.
last_status() {
    grep -aE '^#[0-9]+' "$1" 2>/dev/null | tail -1
}

# The CPU seconds of a run that is over: from /usr/bin/time when it ended, else the last cpu-now. A run
# stopped by its CPU limit (SIGKILL or SIGXCPU) counts as the time it was granted, as the kernel counted it.
ended_cpu() {
    local dir=$1 cpu granted
    cpu=$(awk '/^cpu-seconds/ {printf "%.0f", $2 + $3}' "$dir/cpu" 2>/dev/null)
    [ -n "$cpu" ] || cpu=$(cat "$dir/cpu-now" 2>/dev/null || echo 0)
    granted=$(cat "$dir/granted" 2>/dev/null || echo 0)
    case $(cat "$dir/exit" 2>/dev/null) in
        137 | 152) [ $((cpu * 10)) -ge $((granted * 9)) ] && [ "$granted" -gt "$cpu" ] && cpu=$granted ;;
    esac
    echo "$cpu"
}

# Books a run that is over (finished, or stopped with the machine) into the ledger: its CPU seconds (from
# /usr/bin/time when it ended, else the last cpu-now), executions and how it ended; its log is kept as
# log.<n>.
settle() {
    local dir=$1 cpu execs status runs
    [ -f "$dir/pid" ] || return 0
    cpu=$(ended_cpu "$dir")
    execs=$(last_status "$dir/log" | sed -nE 's/^#([0-9]+).*/\1/p')
    local code
    code=$(cat "$dir/exit" 2>/dev/null)
    if [ "$(findings_in "$dir")" -gt 0 ] || [[ -n "$code" && ! "$code" =~ ^(0|137|152)$ ]]; then
        status=finding  # the count starts again once the fault is mended
    elif [ -n "$code" ]; then
        status="exit-$code"
    else
        status=stopped
    fi
    runs=0
    [ -f "$dir/ledger" ] && runs=$(wc -l <"$dir/ledger")
    echo "run $((runs + 1)) cpu ${cpu:-0} execs ${execs:-0} $status $(date -u +%FT%TZ)" >>"$dir/ledger"
    [ -f "$dir/log" ] && mv "$dir/log" "$dir/log.$((runs + 1))"
    rm -f "$dir/pid" "$dir/exit" "$dir/cpu" "$dir/cpu-now" "$dir/granted"
}

# The CPU seconds and executions booked since the last finding: "cpu execs".
booked() {
    if [ -f "$1/ledger" ]; then
        awk '$7 == "finding" {cpu = 0; execs = 0; next} {cpu += $4; execs += $6} END {print cpu + 0, execs + 0}' "$1/ledger"
    else
        echo "0 0"
    fi
}

# One line per campaign: target, state, CPU seconds and executions in all (since the last finding), cov,
# ft, kept corpus, findings waiting in artifacts/.
summarise() {
    local target=$1 dir=$out/$1 state="" cpu execs now_cpu now_execs last cov ft corp findings
    read -r cpu execs < <(booked "$dir")
    last=$(last_status "$dir/log")
    [ -n "$last" ] || last=$(last_status "$(ls -t "$dir"/log.* 2>/dev/null | head -1)")
    now_execs=0
    now_cpu=0
    if is_running "$dir"; then
        state=running
        now_cpu=$(live_cpu "$dir")
    elif [ -f "$dir/pid" ]; then  # a run not booked yet (at the next start)
        now_cpu=$(ended_cpu "$dir")
        if [[ "$(cat "$dir/exit" 2>/dev/null)" =~ ^[0-9]+$ && ! "$(cat "$dir/exit")" =~ ^(0|137|152)$ ]]; then
            state=restart  # it ended on a finding: the count starts again
            cpu=0
            execs=0
            now_cpu=0
        fi
    fi
    [ -f "$dir/pid" ] && [ "$state" != restart ] && now_execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$(last_status "$dir/log")")
    findings=$(findings_in "$dir")
    if [ -z "${state:-}" ]; then
        if [ "$findings" -gt 0 ]; then
            state=finding
        elif [ $((cpu + ${now_cpu:-0})) -ge "$cpu_seconds" ]; then
            state=done
        else
            state=paused
        fi
    fi
    cpu=$((cpu + ${now_cpu:-0}))
    execs=$((execs + ${now_execs:-0}))
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    corp=$(sed -nE 's/.* corp: ([0-9]+\/[0-9.]+[a-zA-Z]*).*/\1/p' <<<"$last")
    printf '%-14s %-9s %8s %12s %6s %7s %12s %s\n' "$target" "$state" "$cpu" "$execs" "${cov:--}" "${ft:--}" \
        "${corp:--}" "$findings"
}

summary() {
    printf '%-14s %-9s %8s %12s %6s %7s %12s %s\n' target state cpu-s execs cov ft corpus findings
    local dir
    for dir in "$out"/*/; do
        [ -d "$dir" ] && summarise "$(basename "$dir")"
    done
}

# Runs one campaign until it has its CPU time in all (or finds something), writing its CPU time every
# minute.
campaign() {
    local target=$1 dir=$out/$1 need pid
    need=$((cpu_seconds - $(booked "$dir" | cut -d' ' -f1)))
    [ "$need" -gt 0 ] || return 0
    mkdir -p "$dir/corpus" "$dir/artifacts"
    echo "$need" >"$dir/granted"
    cp -n "$root/fuzz/corpus/$target"/* "$dir/corpus/" 2>/dev/null
    local dict=()
    [ -f "$root/fuzz/dict/$target.dict" ] && dict=(-dict="$root/fuzz/dict/$target.dict")
    (
        ulimit -t "$need"
        cd "$dir" || exit 1
        nice -n "$niceness" /usr/bin/time -f "cpu-seconds %U %S" -o "$dir/cpu" "$bin/fuzz_$target" \
            -max_total_time=1000000 -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" \
            -print_final_stats=1 "${dict[@]}" "$dir/corpus" &
        pid=$!
        echo $pid >"$dir/pid"
        while kill -0 $pid 2>/dev/null; do
            sleep 60 &
            wait $!
            now=$(live_cpu "$dir")
            [ "$now" -gt 0 ] && echo "$now" >"$dir/cpu-now.tmp" && mv "$dir/cpu-now.tmp" "$dir/cpu-now"
        done &
        wait $pid
        echo $? >"$dir/exit"
    ) >"$dir/log" 2>&1
    summary >"$out/summary.txt"
}

# The number of campaigns whose fuzz program still runs.
running() {
    local count=0 dir
    for dir in "$out"/*/; do
        is_running "$dir" && count=$((count + 1))
    done
    echo $count
}

if [ "${1:-}" = "--summary" ]; then
    summary
    exit 0
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    # The targets of the fuzz entry points (as fuzz/CMakeLists.txt names them), not whatever lies in bin/.
    for entry in "$root"/tests/*/*_fuzz.cpp; do
        stem=${entry##*/}
        targets+=("${stem%_fuzz.cpp}")
    done
fi
[ -d "$ZEPH_SHARE" ] || { echo "no built-in content at $ZEPH_SHARE (build the default preset)" >&2; exit 1; }
for target in "${targets[@]}"; do
    [ -x "$bin/fuzz_$target" ] || { echo "no fuzz program $bin/fuzz_$target" >&2; exit 1; }
    [ -d "$root/fuzz/corpus/$target" ] || { echo "no seed corpus fuzz/corpus/$target" >&2; exit 1; }
done
mkdir -p "$out"
for target in "${targets[@]}"; do
    dir=$out/$target
    if is_running "$dir"; then
        echo "$target: already running"
        continue
    fi
    settle "$dir"
    if [ "$(findings_in "$dir")" -gt 0 ]; then
        echo "$target: a finding waits in $dir/artifacts/ (mend it, keep the input, move it out)" >&2
        continue
    fi
    # Campaigns still running from another start of this script count too.
    while [ "$(running)" -ge "$jobs" ]; do sleep 10; done
    campaign "$target" &
    sleep 2
done
wait
summary | tee "$out/summary.txt"
