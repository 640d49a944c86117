// The receipt of a 10- and of a 100-item NFC-e as PDF and as ESC/POS bytes,
// beside one RSA-2048 signature in the same program. The 10-item PDF is
// meant to stay well under 50 ms: the customer waits for it at the counter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

// GCC 12 at -O3 reports a false -Wrestrict in std::string assignments of the
// sale builder once the shared benchmark header is inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "bench/AssinaturaRSA.h"
#include "fiscal/danfe/support/ReciboTeste.h"

namespace balcao {
namespace {

using teste::OpcoesVenda;
using teste::VendaAssinada;

// One signed, authorized sale per item count, made once.
VendaAssinada& Venda(int itens) {
  static std::map<int, std::unique_ptr<VendaAssinada>> vendas;
  auto& v = vendas[itens];
  if (!v) {
    OpcoesVenda o;
    o.Itens = itens;
    v = std::make_unique<VendaAssinada>(o);
  }
  return *v;
}

void BM_DanfePDF(benchmark::State& state) {
  VendaAssinada& venda = Venda(static_cast<int>(state.range(0)));
  TNFeDANFEFR danfe;
  teste::ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.Detalhado = true;
  const std::string pdf = venda.Pasta.Caminho() + "bench.pdf";
  for (auto _ : state) benchmark::DoNotOptimize(danfe.GravarPDF(&venda.NFe(), pdf));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
}
BENCHMARK(BM_DanfePDF)->ArgName("itens")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_DanfeEscPos(benchmark::State& state) {
  VendaAssinada& venda = Venda(static_cast<int>(state.range(0)));
  TNFeDANFEFR danfe;
  teste::ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  danfe.Detalhado = true;
  std::size_t tamanho = 0;
  for (auto _ : state) {
    const std::string bytes = danfe.GerarEscPos(&venda.NFe());
    tamanho = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(tamanho);
}
BENCHMARK(BM_DanfeEscPos)->ArgName("itens")->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
