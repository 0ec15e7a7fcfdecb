#!/usr/bin/env bash
# Formats the C++ sources in place (--check: only report files that are not formatted).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run -Werror)
git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -r clang-format "${mode[@]}"
