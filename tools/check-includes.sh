#!/usr/bin/env bash
# Checks that every source file compiles on its own, as a plain (non-unity) build compiles it: every preset
# is a unity build, where a file also sees what the files before it in its batch included, so a missing
# include shows only in a plain configure. Each file of the compile database of a plain Clang configure is
# parsed alone (-fsyntax-only: no code is made, which keeps the check a small part of a build's time; Clang
# parses faster than GCC, and the suite compiles warning-free with both). A test whose first directive
# includes <gtest/gtest.h> is parsed with that header precompiled, one per set of compile options shared by
# several files: such a file sees exactly what it would see without it, in about half the parse time.
# Needs the Debian set-up (tools/setup-debian.sh). Prints the files that fail and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-includes"
# A fresh cache each time: when a kept cache names another compiler, CMake wipes it and configures again
# without the options below (precompiled headers and unity batches would then come back).
rm -rf "$build/pch" "$build/CMakeCache.txt" "$build/CMakeFiles"
mkdir -p "$build"
cmake --preset clang -B "$build" -DCMAKE_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      -DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER= -DZEPH_WERROR=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
# One line per translation unit: its folder, then its compile command with -fsyntax-only instead of -o.
# Generated sources (in a build folder) are left out: they are made by the build. The commands that make the
# precompiled test headers go to pch_commands, in the same form.
python3 - "$build/compile_commands.json" "$PWD" "$PWD/$build/pch" >"$build/syntax_commands" <<'EOF'
import hashlib, json, os, shlex, sys
from collections import Counter

root, pch_root = sys.argv[2], sys.argv[3]
GTEST = "#include <gtest/gtest.h>"


def first_directive(path):
    with open(path, errors="replace") as source:
        for line in source:
            if line.lstrip().startswith("#"):
                return line.strip()
    return ""


def syntax_words(command):
    """The compile command without its output and dependency-file options (with their argument), -c and
    debug options."""
    with_argument = {"-o", "-MT", "-MF"}
    words = iter(shlex.split(command))
    out = []
    for word in words:
        if word in with_argument:
            next(words, None)
        elif word not in ("-c", "-MD") and not word.startswith(("-MF", "-MT", "-g")):
            out.append(word)
    return out


def precompiled_gtest(folder, compiler, options, pch_commands):
    """The precompiled header that includes gtest for these options, with the command that makes it."""
    pch_folder = os.path.join(pch_root, hashlib.sha1(shlex.join(options).encode()).hexdigest()[:12])
    os.makedirs(pch_folder, exist_ok=True)
    header = os.path.join(pch_folder, "gtest_first.h")
    with open(header, "w") as out:
        out.write(GTEST + "\n")
    command = [compiler, *options, "-x", "c++-header", header, "-o", header + ".pch"]
    pch_commands.append(folder + "\t" + shlex.join(command))
    return header + ".pch"


units = []  # (folder, command words, the source's options, or None when its first directive is not gtest's)
for entry in json.load(open(sys.argv[1])):
    source = entry["file"]
    if source.startswith(root + "/build"):
        continue
    words = syntax_words(entry["command"])
    options = tuple(word for word in words[1:] if word != source)
    units.append((entry["directory"], words, options if first_directive(source) == GTEST else None))

# A precompiled header pays for itself only when several files share its options.
sharing = Counter(options for _, _, options in units if options)
pch_of, pch_commands = {}, []
for folder, words, options in units:
    if options and sharing[options] >= 3:
        if options not in pch_of:
            pch_of[options] = precompiled_gtest(folder, words[0], list(options), pch_commands)
        words[1:1] = ["-include-pch", pch_of[options]]
    print(folder + "\t" + shlex.join(words + ["-fsyntax-only", "-c"]))
with open(os.path.join(os.path.dirname(sys.argv[1]), "pch_commands"), "w") as out:
    out.write("".join(command + "\n" for command in pch_commands))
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
# shellcheck disable=SC2016 # the inner shell expands $1
tr '\n' '\0' <"$build/pch_commands" | xargs -0 -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
# shellcheck disable=SC2016
tr '\n' '\0' <"$build/syntax_commands" | xargs -0 -P "$(nproc)" -I{} bash -c 'check_one "$1"' _ {}
count=$(wc -l <"$build/syntax_commands")
if [ -s "$failures" ]; then
  echo "Files that do not compile on their own (include what they use):"
  grep -E 'error:' "$failures" | head -60
  exit 1
fi
echo "includes: all $count files compile on their own"
