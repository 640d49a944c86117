// Cost of the taxpayer-number checks run for every document and every item.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "validators/Validador.h"

namespace {

void BM_ValidarCPF(benchmark::State& state) {
  const std::string cpf = "111.444.777-35";
  for (auto _ : state) benchmark::DoNotOptimize(balcao::ValidarCPF(cpf));
}
BENCHMARK(BM_ValidarCPF);

void BM_ValidarCNPJ(benchmark::State& state) {
  const std::string cnpj = "11.222.333/0001-81";
  for (auto _ : state) benchmark::DoNotOptimize(balcao::ValidarCNPJ(cnpj));
}
BENCHMARK(BM_ValidarCNPJ);

// One registration per kind of rule: modulo 11, two digits, the
// sum-of-product-digits rule and the producer form.
void BM_ValidarIE(benchmark::State& state) {
  const std::vector<std::pair<std::string, std::string>> ies = {
      {"110.042.490.114", "SP"},  {"062.307.904/0081", "MG"}, {"123.45678-50", "PR"},
      {"P-01100424.3/002", "SP"}, {"251.040.852", "SC"},
  };
  for (auto _ : state) {
    for (const auto& [ie, uf] : ies) benchmark::DoNotOptimize(balcao::ValidarIE(ie, uf));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ies.size()));
}
BENCHMARK(BM_ValidarIE);

}  // namespace
