#!/usr/bin/env bash
# Installs what is missing, builds and starts Balcão.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# Only the programs (the window, the command line and the local authority the
# training mode starts beside them); the tests are built by scripts/test.sh.
# A warning a newer compiler adds does not stop a user's build.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBALCAO_WERROR="${BALCAO_WERROR:-OFF}" >/dev/null
targets=(balcao-cli sefaz-sim balcao_schemas)
if grep -q '^BALCAO_BUILD_GUI:BOOL=ON' build/CMakeCache.txt; then targets+=(balcao); fi
cmake --build build -j "$(nproc)" --target "${targets[@]}"
if [ -x build/app/balcao ]; then
  exec build/app/balcao "$@"
fi
exec build/cli/balcao-cli --help
