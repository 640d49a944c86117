#!/usr/bin/env bash
# Installs what is missing, builds and starts Balcão.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
if [ -x build/app/balcao ]; then
  exec build/app/balcao "$@"
fi
exec build/cli/balcao-cli --help
