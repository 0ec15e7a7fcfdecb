#!/usr/bin/env bash
# Installs what ZEPH needs on Debian, builds everything and runs every test headless.
# ZEPH_PRESET=asan builds with Clang and runs the same under AddressSanitizer + UndefinedBehaviorSanitizer.
# Warnings are errors. Arguments go to CMake's configure step. ZEPH_SETUP_DONE=1 skips the Debian set-up
# (a caller that ran it already). Each step reports its wall time. When a test fails, the failed checks are
# printed again after the summary, so the end of the output shows them.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${ZEPH_PRESET:-default}
# Runs a command and reports its wall time; returns the command's own status, so a caller's `||` sees a
# failure (bash ignores `set -e` inside a function called on the left of `||`).
step() {
  local start=$SECONDS status=0
  "$@" || status=$?
  echo "test.sh ($preset): $1 $2 took $((SECONDS - start)) s" >&2
  return "$status"
}
[ "${ZEPH_SETUP_DONE:-}" = 1 ] || step bash tools/setup-debian.sh
step cmake --preset "$preset" -DZEPH_WERROR=ON "$@"
step cmake --build --preset "$preset"
failed_checks() {
  local build_dir=build
  [ "$preset" = default ] || build_dir=build-$preset
  echo "test.sh ($preset): the failed checks:"
  grep -h -A8 -E ': Failure$|ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|\*\*\*Timeout' \
    "$build_dir"/Testing/Temporary/LastTest*.log | head -120 || true
}
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null
step ctest --preset "$preset" || { status=$?; failed_checks; exit "$status"; }
