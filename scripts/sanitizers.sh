#!/usr/bin/env bash
# Builds the whole tree (libraries, program, command line, sefaz-sim and
# every suite; not the benchmarks) with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-san and runs every suite there.
# Leaks inside the system's libraries (not ours) are listed in
# scripts/lsan.supp. BALCAO_SAN_GUI=OFF leaves the Qt parts out (quicker).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Release -DBALCAO_SANITIZE=ON \
  -DBALCAO_BUILD_GUI="${BALCAO_SAN_GUI:-ON}" -DBALCAO_BUILD_BENCH=OFF -DBALCAO_WERROR="${BALCAO_WERROR:-ON}" >/dev/null
cmake --build build-san -j "$(nproc)"
cd build-san
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/../scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
