#!/usr/bin/env bash
# The test command runs as a newcomer types it: `bash tools/test.sh`, the Debian set-up not skipped, with
# any number of configure arguments. cmake, ctest and the set-up are stand-ins that record their calls; the
# command must pass the arguments to both configure steps, exit 0 when every test passes and ctest's own
# status when one fails.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/tools" "$work/bin"
cp "$source_dir/tools/test.sh" "$work/tree/tools/"
printf '#!/bin/sh\necho setup >>"%s/calls"\n' "$work" >"$work/tree/tools/setup-debian.sh"
printf '#!/bin/sh\necho "cmake $*" >>"%s/calls"\n' "$work" >"$work/bin/cmake"
# ctest's status comes from the file "ctest.status" (0 when absent).
cat >"$work/bin/ctest" <<STUB
#!/bin/sh
echo "ctest \$*" >>"$work/calls"
status=\$(cat "$work/ctest.status" 2>/dev/null || echo 0)
echo "tests done, status \$status"
exit "\$status"
STUB
chmod +x "$work/bin/cmake" "$work/bin/ctest"
fail() { echo "FAILED: $*"; cat "$work/out"; exit 1; }
run() { # expected status, arguments...
  local want=$1 status=0
  shift
  rm -f "$work/calls"
  (cd "$work/tree" && env -u ZEPH_SETUP_DONE -u ZEPH_PRESET PATH="$work/bin:$PATH" bash tools/test.sh "$@") \
    >"$work/out" 2>&1 || status=$?
  [ "$status" -eq "$want" ] || fail "bash tools/test.sh $*: status $status (want $want)"
}
for args in "" "-DONE=1" "-DONE=1 -DTWO=2 -DTHREE=3 -DFOUR=4"; do
  # shellcheck disable=SC2086 # the words are the arguments
  run 0 $args
  [ "$(head -1 "$work/calls")" = setup ] || fail "the set-up did not run first with [$args]"
  configures=$(grep -c -- "--preset .*-DZEPH_WERROR=ON.*${args}\$" "$work/calls" || true)
  [ "$configures" -eq 2 ] || fail "[$args] reached $configures configure steps (want 2)"
  grep -q '^ctest --preset asan$' "$work/calls" || fail "no ctest run with [$args]"
  grep -q '^test.sh: cmake --build --preset asan took [0-9]* s$' "$work/out" ||
    fail "the build's timing line does not name the build"
done
echo 8 >"$work/ctest.status"
run 8
grep -q 'the failed checks' "$work/out" || fail "a failing run does not list the failed checks"
echo "test command: all cases passed"
