#!/usr/bin/env bash
# Installs what is missing, builds and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BALCAO_WERROR=ON ./scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300
