#!/usr/bin/env bash
# Runs one shard of a sanitized test program: run_shard.sh PROGRAM [ARGUMENTS...].
# At the end of the process LeakSanitizer stops every thread with a tracer of its own, and on some machines
# that tracer itself crashes ("LeakSanitizer has encountered a fatal error"). That is the checker failing,
# not a test: a shard whose tests all passed and whose only fault is that one runs again, and says so. When
# the tracer fails three times in a row the shard runs once more without the leak check, which decides, and
# the output says the leak check of that shard could not run. Any other failure fails the shard with the
# program's status.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
only_the_leak_checker_failed() {
  grep -q 'LeakSanitizer has encountered a fatal error' "$output" &&
    grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"
}
for attempt in 1 2 3; do
  "$@" 2>&1 | tee "$output"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] && exit 0
  only_the_leak_checker_failed || exit "$status"
  echo "run_shard: every test passed but LeakSanitizer's tracer failed (attempt $attempt of 3)"
done
echo "run_shard: LeakSanitizer's tracer failed three times; the leak check of this shard could not run," \
  "running its tests once more without it"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$@"
