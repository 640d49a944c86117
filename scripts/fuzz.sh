#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-fuzz and runs each one for a
# bounded time (BALCAO_FUZZ_SEGUNDOS, 20 s by default) on a seed corpus made
# of the fixtures in ../shared/fixtures and the seeds in fuzz/sementes. A
# crash, a sanitizer report or a timeout is a finding: the script fails and
# the input that caused it is left in build-fuzz/achados. Without clang and
# its libFuzzer runtime it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
RAIZ="$(pwd)"
SEGUNDOS="${BALCAO_FUZZ_SEGUNDOS:-20}"
COMPARTILHADO="${BALCAO_SHARED_DIR:-$RAIZ/../shared}"

if ! command -v clang++ >/dev/null 2>&1 ||
  ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer - -o /dev/null >/dev/null 2>&1; then
  echo "fuzz: clang com libFuzzer não encontrado; harnesses não executados"
  exit 0
fi

SAN="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$SAN" -DCMAKE_CXX_FLAGS="$SAN" \
  -DBALCAO_FUZZ=ON -DBALCAO_WERROR=OFF \
  -DBALCAO_BUILD_TESTS=OFF -DBALCAO_BUILD_BENCH=OFF \
  -DBALCAO_SHARED_DIR="$COMPARTILHADO" >/dev/null
ALVOS=(fuzz_leitor_xml fuzz_respostas fuzz_json fuzz_tabela fuzz_dinheiro)
cmake --build build-fuzz -j 2 --target "${ALVOS[@]}"

FIX="$COMPARTILHADO/fixtures/xml"
declare -A SEMENTES=(
  [fuzz_leitor_xml]="$FIX/nfe_layout4_com_prot.xml $FIX/nfce_com_qrcode.xml"
  [fuzz_respostas]="$FIX/retEnviNFe.xml $FIX/exemplo_retorno_sucesso_envia_lote.xml $FIX/exemplo_xml_sefazCancela.xml $FIX/retConsStatServ.xml $FIX/response_inut_cnpj.xml"
  [fuzz_json]="$RAIZ/fuzz/sementes/json/*"
  [fuzz_tabela]="$RAIZ/fuzz/sementes/tabela/*"
  [fuzz_dinheiro]="$RAIZ/fuzz/sementes/dinheiro/*"
)

mkdir -p build-fuzz/achados
falhas=0
for alvo in "${ALVOS[@]}"; do
  corpus="build-fuzz/corpus/$alvo"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086
  cp ${SEMENTES[$alvo]} "$corpus/" 2>/dev/null || true
  # Qt keeps some allocations for the whole process: leaks are not judged
  # for the table engine.
  vazamentos=1
  [ "$alvo" = fuzz_tabela ] && vazamentos=0
  # One input taking 30 s is a hang; a shorter limit turned a busy machine's
  # pauses into false findings.
  echo "fuzz: $alvo por ${SEGUNDOS}s"
  if ! ASAN_OPTIONS="detect_leaks=$vazamentos:abort_on_error=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "build-fuzz/fuzz/$alvo" -max_total_time="$SEGUNDOS" -timeout=30 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/achados/$alvo-" \
    "$corpus" >"build-fuzz/$alvo.log" 2>&1; then
    echo "fuzz: ACHADO em $alvo (build-fuzz/$alvo.log, entrada em build-fuzz/achados)"
    tail -n 40 "build-fuzz/$alvo.log"
    falhas=1
  fi
done
exit $falhas
