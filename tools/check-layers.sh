#!/usr/bin/env bash
# Only platform/ and pctools/ may include Qt; only platform/ may include ALSA.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files -- '*.cpp' '*.h' | grep -v -E '^(platform|pctools)/' |
      xargs -r grep -l -E '^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' || true)
alsa=$(git ls-files -- '*.cpp' '*.h' | grep -v -E '^platform/' |
       xargs -r grep -l -E '^\s*#\s*include\s*[<"]alsa/' || true)
if [ -n "$bad$alsa" ]; then
  echo "Qt or ALSA included outside the platform layer:"; printf '%s\n' $bad $alsa
  exit 1
fi
echo "layers: ok"
