// One RSA-2048 PKCS#1 v1.5 signature over a SHA-1 digest: the yardstick the
// other benchmarks of a program are read against. `CustoAssinaturaRSA2048`
// measures it once per run in CPU time, and `Assinaturas` reports a
// benchmark's CPU time per iteration as a number of such signatures (the
// counter "assinaturas", beside its target in "alvo").
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <string>

#include "fiscal/model/RecursoC.h"

namespace balcao {

class AssinadorRSA2048 {
 public:
  AssinadorRSA2048() : FChave(EVP_RSA_gen(2048)), FDados(1024, 'x') {}
  size_t Assinar() {
    const RecursoC<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    size_t tamanho = sizeof(FAssinatura);
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, FChave.get());
    EVP_DigestSign(ctx.get(), FAssinatura, &tamanho,
                   reinterpret_cast<const unsigned char*>(FDados.data()), FDados.size());
    return tamanho;
  }

 private:
  RecursoC<EVP_PKEY, EVP_PKEY_free> FChave;
  std::string FDados;
  unsigned char FAssinatura[512] = {};
};

inline void BM_AssinaturaRSA2048(benchmark::State& state) {
  AssinadorRSA2048 assinador;
  for (auto _ : state) benchmark::DoNotOptimize(assinador.Assinar());
}

// Seconds of CPU time used so far by the calling thread or by the whole
// process (every thread of it; a child process such as the local authority
// is not counted).
inline double TempoCPU(clockid_t relogio) {
  timespec t{};
  clock_gettime(relogio, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
inline double TempoCPUThread() {
  return TempoCPU(CLOCK_THREAD_CPUTIME_ID);
}
inline double TempoCPUProcesso() {
  return TempoCPU(CLOCK_PROCESS_CPUTIME_ID);
}

// CPU seconds of one signature: the median of seven batches of 40, measured
// once per run (the machine may be shared; the median drops the batches a
// neighbour disturbed most).
inline double CustoAssinaturaRSA2048() {
  static const double custo = [] {
    AssinadorRSA2048 assinador;
    std::array<double, 7> lotes{};
    for (double& lote : lotes) {
      const double inicio = TempoCPUThread();
      for (int i = 0; i < 40; ++i) benchmark::DoNotOptimize(assinador.Assinar());
      lote = (TempoCPUThread() - inicio) / 40;
    }
    std::sort(lotes.begin(), lotes.end());
    return lotes[lotes.size() / 2];
  }();
  return custo;
}

// Sets the counters "assinaturas" (CPU seconds per iteration over one
// signature), "alvo" (the target ratio) and "rsa_us" (the signature's cost).
inline void Assinaturas(benchmark::State& state, double segundosCPU, double alvo) {
  const double custo = CustoAssinaturaRSA2048();
  const double porIteracao =
      state.iterations() > 0 ? segundosCPU / static_cast<double>(state.iterations()) : 0;
  state.counters["assinaturas"] = porIteracao / custo;
  state.counters["alvo"] = alvo;
  state.counters["rsa_us"] = custo * 1e6;
}

}  // namespace balcao
