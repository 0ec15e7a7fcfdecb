#!/usr/bin/env bash
# Installs what ZEPH needs on Debian, builds the program and its built-in content with GCC, builds every
# test with Clang under AddressSanitizer + UndefinedBehaviorSanitizer, and runs every test headless in that
# build (each test program in a few shards), once. Warnings are errors. Both builds keep only line tables as
# debug information (what backtraces and sanitizer reports need); arguments go to both CMake configure steps
# and may change that. ZEPH_SETUP_DONE=1 skips the Debian set-up (a caller that ran it already). Each step reports its wall
# time. When a test fails, the failed checks are printed again after the summary, so the end of the output
# shows them. ZEPH_PRESET picks the preset the tests are built and run with: `tsan` (ThreadSanitizer), or
# `default` (the GCC build itself, one process per test).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${ZEPH_PRESET:-asan}
build_dir=build-$preset
[ "$preset" != default ] || build_dir=build
# Runs a command and reports its wall time; returns the command's own status, so a caller's `||` sees a
# failure (bash ignores `set -e` inside a function called on the left of `||`).
step() {
  local start=$SECONDS status=0
  "$@" || status=$?
  echo "test.sh: $* took $((SECONDS - start)) s" >&2
  return "$status"
}
[ "${ZEPH_SETUP_DONE:-}" = 1 ] || step bash tools/setup-debian.sh
# The program and its content, as `tools/run.sh` builds them; a sanitizer build copies the content of the
# slow generators from it (it runs each of them on a small part of its data as a test instead).
step cmake --preset default -DZEPH_WERROR=ON -DZEPH_LINE_TABLES_ONLY=ON "$@"
if [ "$preset" = default ]; then
  step cmake --build --preset default
else
  step cmake --build --preset default --target zeph zeph-say
  step cmake --preset "$preset" -DZEPH_WERROR=ON -DZEPH_LINE_TABLES_ONLY=ON -DZEPH_CONTENT_FROM="$PWD/build" "$@"
  step cmake --build --preset "$preset"
fi
failed_checks() {
  echo "test.sh: the failed checks:"
  grep -h -A8 -E ': Failure$|ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|\*\*\*Timeout' \
    "$build_dir"/Testing/Temporary/LastTest*.log | head -120 || true
}
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null
step ctest --preset "$preset" || { status=$?; failed_checks; exit "$status"; }
