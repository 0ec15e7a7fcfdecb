#!/usr/bin/env bash
# Installs what ZEPH needs on Debian, builds everything and runs every test headless.
# ZEPH_PRESET=asan runs the same under AddressSanitizer + UndefinedBehaviorSanitizer. Warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${ZEPH_PRESET:-default}
bash tools/setup-debian.sh
cmake --preset "$preset" -DZEPH_WERROR=ON
cmake --build --preset "$preset"
export QT_QPA_PLATFORM=offscreen ZEPH_AUDIO=null
ctest --preset "$preset"
