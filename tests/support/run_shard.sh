#!/usr/bin/env bash
# Runs one shard of a sanitized test program: run_shard.sh PROGRAM [ARGUMENTS...].
# At the end of the process LeakSanitizer stops every thread with a tracer of its own, and under heavy load
# that tracer itself can crash ("LeakSanitizer has encountered a fatal error"). That is the checker failing,
# not a test: a shard whose tests all passed and whose only fault is that one runs once more, and says so.
# Any other failure, or the same fault twice in a row, fails the shard with the program's status.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
only_the_leak_checker_failed() {
  grep -q 'LeakSanitizer has encountered a fatal error' "$output" &&
    grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"
}
for attempt in 1 2; do
  "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  only_the_leak_checker_failed || exit "$status"
  [ "$attempt" -eq 1 ] && echo "run_shard: every test passed but LeakSanitizer's tracer failed; running the shard again"
done
exit "$status"
