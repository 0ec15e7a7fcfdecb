#!/usr/bin/env bash
# Checks that the generated sources kept in the tree still match what their generators make of their
# sources today (the letter rules are left out: their learner needs the pronouncing dictionary), and that
# the code writes text ids by their generated names, not as numbers.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 tools/gen-voice/gen_voice.py data/speech/voice "$out/ph_voice_data.cpp"
python3 tools/cmd-rules/embed_rules.py "$out/cmd_rule_source.cpp"
python3 tools/gen-txt-ids/gen_txt_ids.py base/txt.cpp "$out/txt_ids.h"
stale=0
for pair in "ph_voice_data.cpp speech/engine/ph_voice_data.cpp" "cmd_rule_source.cpp speech/engine/cmd_rule_source.cpp" \
            "txt_ids.h base/txt_ids.h"; do
  read -r generated kept <<<"$pair"
  if ! cmp -s "$out/$generated" "$kept"; then
    echo "$kept does not match its generator: run the generator named at its top"
    stale=1
  fi
done
[ $stale -eq 0 ] && echo "generated sources: ok"
if ! python3 tools/gen-txt-ids/find_bare_txt_ids.py; then
  echo "use the names of base/txt_ids.h for these text ids"
  stale=1
fi
exit $stale
