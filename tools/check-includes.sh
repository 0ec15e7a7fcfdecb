#!/usr/bin/env bash
# Checks that every source file compiles on its own, as a plain (non-unity) build compiles it: every preset
# is a unity build, where a file also sees what the files before it in its batch included, so a missing
# include shows only in a plain configure. Each file of the compile database of a plain GCC configure is
# parsed alone (-fsyntax-only: no code is made, which keeps the check a small part of a build's time).
# Needs the Debian set-up (tools/setup-debian.sh). Prints the files that fail and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-includes
mkdir -p "$build"
cmake --preset default -B "$build" -DCMAKE_UNITY_BUILD=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= -DZEPH_WERROR=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
# One line per translation unit: its folder, then its compile command with -fsyntax-only instead of -o.
# Generated sources (in a build folder) are left out: they are made by the build.
python3 - "$build/compile_commands.json" "$PWD" >"$build/syntax_commands" <<'EOF'
import json, shlex, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    if entry["file"].startswith(root + "/build"):
        continue
    # Dropped: the output and dependency-file options (with their argument), -c and debug options.
    with_argument = {"-o", "-MT", "-MF"}
    words = iter(shlex.split(entry["command"]))
    out = []
    for word in words:
        if word in with_argument:
            next(words, None)
        elif word not in ("-c", "-MD") and not word.startswith(("-MF", "-MT", "-g")):
            out.append(word)
    print(entry["directory"] + "\t" + shlex.join(out + ["-fsyntax-only", "-c"]))
EOF
failures=$build/failures
: >"$failures"
export failures
check_one() {
  local folder=${1%%$'\t'*} command=${1#*$'\t'}
  local output
  output=$(cd "$folder" && eval "$command" 2>&1) || { printf '%s\n' "$output" >>"$failures"; return 0; }
}
export -f check_one
tr '\n' '\0' <"$build/syntax_commands" | xargs -0 -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
count=$(wc -l <"$build/syntax_commands")
if [ -s "$failures" ]; then
  echo "Files that do not compile on their own (include what they use):"
  grep -E 'error:' "$failures" | head -60
  exit 1
fi
echo "includes: all $count files compile on their own"
