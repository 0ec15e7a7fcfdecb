#!/usr/bin/env bash
# Checks the floors of the tree (which folder may include which) and where Qt and ALSA may be included.
#
# Floors, lowest first; each floor is a set of folders, and a file includes only its own floor and the floors
# below it (CMake builds one library per floor, linked the same way: see CMakeLists.txt):
#   1 platform/                      nothing of ours above it
#   2 base/ (the basic services)     platform/ only
#     speech/engine/                 platform/ only
#   3 the device: runtime/, vocab/, screen/, speech/, access/, menus/ (in this order inside the floor: see
#     runtime/README.md; tools/device-calls.py measures the calls against it)
#                                    the device's own services, used by each other: the sequence engine
#                                    draws keys, menus draw on the screen, every part speaks and asks
#   4 links/
#   5 pctools/
#   6 the program's top: app/ (start-up, the window procedure, the function registry, the menu bar's
#     tools)
# Where a floor must reach a higher one, it calls an upcall of base/upcalls.h that the top installs at
# start-up (InstallUpcalls). A header in a folder's private/ is included from that
# folder only. tests/, bench/, fuzz/ and tools/ stand on top and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

sources=$({ git ls-files -- '*.cpp' '*.h'; git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)

# Only platform/ and pctools/ may include Qt; only platform/ may include ALSA.
qt=$(grep -v -E '^(platform|pctools)/' <<<"$sources" |
     xargs -r grep -l -E '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' || true)
alsa=$(grep -v -E '^platform/' <<<"$sources" | xargs -r grep -l -E '^\s*#\s*include\s*[<"]alsa/' || true)
if [ -n "$qt$alsa" ]; then
  echo "Qt or ALSA included outside the platform layer:"; printf '%s\n' "$qt" "$alsa" | grep -v '^$'
  exit 1
fi

# Every include of one of our files, as "file included-file".
arrows=$(grep -v -E '^(tests|bench|fuzz|tools)/' <<<"$sources" |
  xargs -r grep -H -E '^\s*#\s*include\s*"[^"]+"' |
  sed -E 's/^([^:]+):\s*#\s*include\s*"([^"]+)".*/\1 \2/' |
  while read -r file included; do [ -f "$included" ] && echo "$file $included"; done || true)

bad=$(awk '
  function floor_of(p) {
    if (p ~ /^platform\//) return 1
    if (p ~ /^(base|speech\/engine)\//) return 2
    if (p ~ /^(runtime|vocab|screen|menus|access|speech)\//) return 3
    if (p ~ /^links\//) return 4
    if (p ~ /^pctools\//) return 5
    if (p ~ /^app\//) return 6
    return 0
  }
  function folder_of(p) { sub(/\/.*/, "", p); return p }
  {
    from = $1; to = $2; why = ""
    if (floor_of(from) == 0) why = "a folder on no floor (add it to tools/check-layers.sh and CMakeLists.txt)"
    else if (from ~ /^platform\// && to !~ /^platform\//) why = "platform/ includes only platform/"
    else if (from ~ /^base\// && to !~ /^(platform|base)\//) why = "base/ includes only platform/ and base/"
    else if (from ~ /^speech\/engine\// && to !~ /^(platform|speech\/engine)\//) why = "speech/engine/ includes only platform/"
    else if (to ~ /\/private\// && folder_of(to) != folder_of(from)) why = "private/ is for its own folder"
    else if (floor_of(to) > floor_of(from)) why = "includes a higher floor"
    if (why != "") print from " -> " to ": " why
  }' <<<"$arrows")
if [ -n "$bad" ]; then
  echo "Includes against the floors (see tools/check-layers.sh):"; echo "$bad"
  exit 1
fi
# Inside the device floor the parts stand in an order, lowest first (tools/device-order.txt, runtime/README.md):
# a file includes its own part and the parts before it. The includes that still go against the order are
# listed, one "file -> header" a line, in tools/device-order-allowed.txt; any other include against it fails,
# and so does a listed one that is gone (the list only shrinks).
device_order=$(grep -v -E '^\s*(#|$)' tools/device-order.txt)
device_includes=$(grep -v -E '^(tests|bench|fuzz|tools)/' <<<"$sources" | grep -E '^(runtime|vocab|screen|speech|access|menus)/' |
  grep -v -E '^speech/engine/' |
  xargs -r grep -n -H -E '^\s*#\s*include\s*"(runtime|vocab|screen|speech|access|menus)/[^"]+"' |
  sed -E 's/^([^:]+):([0-9]+):\s*#\s*include\s*"([^"]+)".*/\1 \2 \3/' | grep -v -E ' speech/engine/' || true)
against=$(awk -v order="$device_order" '
  BEGIN {
    n = split(order, lines, "\n")
    for (i = 1; i <= n; i++) {
      m = split(lines[i], words, " ")
      rank[words[1]] = i
      for (j = 2; j <= m; j++) rank_of_file[words[j]] = i
    }
  }
  function part_rank(p,  stem, folder) {
    stem = p; sub(/\.[^.\/]*$/, "", stem)
    if (stem in rank_of_file) return rank_of_file[stem]
    folder = p; sub(/\/.*/, "", folder)
    return rank[folder]
  }
  part_rank($3) > part_rank($1) { print $1 " " $2 " " $3 }' <<<"$device_includes")
allowed=$({ grep -v -E '^\s*(#|$)' tools/device-order-allowed.txt || true; } | sed -E 's/\s*->\s*/ /' | sort -u)
new_against=$(awk 'NR == FNR { ok[$1 " " $2] = 1; next } !(($1 " " $3) in ok) { print $1 ":" $2 ": " $3 }' \
  <(echo "$allowed") <(echo "$against") || true)
gone=$(comm -23 <(echo "$allowed") <(awk '{ print $1 " " $3 }' <<<"$against" | sort -u) | sed '/^$/d; s/ / -> /')
if [ -n "$new_against" ]; then
  echo "Includes against the order of the device's parts (tools/device-order.txt; see runtime/README.md):"
  echo "$new_against"
  exit 1
fi
if [ -n "$gone" ]; then
  echo "Listed in tools/device-order-allowed.txt but no longer included: remove them from the list:"
  echo "$gone"
  exit 1
fi
echo "layers: ok"
