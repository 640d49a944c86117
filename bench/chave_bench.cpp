#include <benchmark/benchmark.h>

#include "fiscal/model/ChaveAcesso.h"

namespace {

// One access key per document: composition and check digit.
void BM_GerarChaveAcesso(benchmark::State& state) {
  const balcao::TDateTime dEmi = balcao::EncodeDate(2018, 10, 30);
  std::int64_t nNF = 1;
  for (auto _ : state) {
    std::string chave =
        balcao::GerarChaveAcesso(35, "11.222.333/0001-81", 1, 65, 12345678, 1, nNF++, dEmi);
    benchmark::DoNotOptimize(chave);
  }
}
BENCHMARK(BM_GerarChaveAcesso);

// With a drawn numeric code, as an issuer without its own code does.
void BM_GerarChaveAcessoCodigoSorteado(benchmark::State& state) {
  const balcao::TDateTime dEmi = balcao::EncodeDate(2018, 10, 30);
  std::int64_t nNF = 1;
  for (auto _ : state) {
    std::string chave = balcao::GerarChaveAcesso(35, "11222333000181", 1, 65, 0, 1, nNF++, dEmi);
    benchmark::DoNotOptimize(chave);
  }
}
BENCHMARK(BM_GerarChaveAcessoCodigoSorteado);

void BM_ValidarChave(benchmark::State& state) {
  const std::string chave = "35181011222333000181650010000001231123456781";
  for (auto _ : state) benchmark::DoNotOptimize(balcao::ValidarChave(chave));
}
BENCHMARK(BM_ValidarChave);

}  // namespace
