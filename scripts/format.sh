#!/usr/bin/env bash
# Formats every tracked C++ file with the repository's .clang-format;
# with --check only reports the files that differ (and fails), as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t arquivos < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${arquivos[@]}"
else
  clang-format -i "${arquivos[@]}"
fi
