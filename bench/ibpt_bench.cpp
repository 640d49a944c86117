// The IBPT table: reading the real São Paulo table, importing it into
// dados/ncm.xml with the atomic save (target: under one second), and one
// item lookup, beside one RSA-2048 signature measured in the same program.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/tabelas/ImportacaoIBPT.h"
#include "bench/AssinaturaRSA.h"
#include "ibpt/IBPTax.h"

namespace balcao {
namespace {

const std::string kTabelaSP =
    std::string(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv";

void BM_LerTabelaIBPT(benchmark::State& state) {
  for (auto _ : state) {
    TIBPTax ibpt;
    ibpt.AbrirTabela(kTabelaSP);
    benchmark::DoNotOptimize(ibpt.Itens.Count());
  }
}
BENCHMARK(BM_LerTabelaIBPT)->Unit(benchmark::kMillisecond);

void BM_ImportarTabelaIBPT(benchmark::State& state) {
  QTemporaryDir dir;
  const QString destino = dir.path() + "/ncm.xml";
  for (auto _ : state) {
    TIBPTax ibpt;
    ibpt.AbrirTabela(kTabelaSP);
    benchmark::DoNotOptimize(app::GravarTabelaIBPT(ibpt, "SP", destino));
  }
}
BENCHMARK(BM_ImportarTabelaIBPT)->Unit(benchmark::kMillisecond);

void BM_ValorTributosItem(benchmark::State& state) {
  QTemporaryDir dir;
  const QString destino = dir.path() + "/ncm.xml";
  TIBPTax ibpt;
  ibpt.AbrirTabela(kTabelaSP);
  app::GravarTabelaIBPT(ibpt, "SP", destino);
  app::TTabelaIBPTLocal local;
  local.Carregar(destino);
  const Currency valor = Currency::FromString("12.00");
  for (auto _ : state) {
    benchmark::DoNotOptimize(local.ValorTributos("22030000", valor));
  }
}
BENCHMARK(BM_ValorTributosItem)->Unit(benchmark::kNanosecond);

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
