#!/usr/bin/env bash
# Configures and builds Balcão into ./build (Release, Ninja). Warnings are
# errors, as in CI, unless BALCAO_WERROR=OFF (scripts/run.sh, a user's build).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBALCAO_WERROR="${BALCAO_WERROR:-ON}" >/dev/null
cmake --build build -j "$(nproc)"
