#!/usr/bin/env bash
# Installs what ZEPH needs on Debian, builds it and starts it on its default data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default --target zeph
exec ./build/bin/zeph "$@"
