#!/usr/bin/env bash
# The shard runner runs a shard again only when every test passed and LeakSanitizer's own tracer failed, and
# after three such faults lets a run without the leak check decide.
set -euo pipefail
runner=$(dirname "$0")/run_shard.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A fake test program: prints what its script line says and exits with the given status, one line a run.
cat >"$work/fake" <<'FAKE'
#!/usr/bin/env bash
runs=$(( $(cat "$0.runs" 2>/dev/null || echo 0) + 1 )); echo "$runs" >"$0.runs"
IFS='|' read -r text status < <(sed -n "${runs}p" "$0.script")
printf '%b\n' "$text"; exit "$status"
FAKE
chmod +x "$work/fake"
tracer_fault='[  PASSED  ] 3 tests.\n==1==LeakSanitizer has encountered a fatal error.'
check() { # script lines, expected status, expected number of runs
  printf '%s\n' "$1" >"$work/fake.script"; rm -f "$work/fake.runs"
  local status=0
  bash "$runner" "$work/fake" >/dev/null || status=$?
  if [ "$status" -ne "$2" ] || [ "$(cat "$work/fake.runs")" -ne "$3" ]; then
    echo "FAILED: script [$1]: status $status (want $2), runs $(cat "$work/fake.runs") (want $3)"; exit 1
  fi
}
check '[  PASSED  ] 3 tests.|0' 0 1
check "[  FAILED  ] A.B|1" 1 1
check "$tracer_fault|1
[  PASSED  ] 3 tests.|0" 0 2
check "$tracer_fault|1
$tracer_fault|1
$tracer_fault|1
[  PASSED  ] 3 tests.|0" 0 4
check "$tracer_fault|1
$tracer_fault|1
$tracer_fault|1
[  FAILED  ] A.B|1" 1 4
check '[  FAILED  ] A.B\n==1==LeakSanitizer has encountered a fatal error.|1' 1 1
check '[  PASSED  ] 3 tests.\n==1==ERROR: LeakSanitizer: detected memory leaks|23' 23 1
echo "run_shard: all cases passed"
