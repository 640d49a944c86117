// One RSA-2048 PKCS#1 v1.5 signature over a SHA-1 digest: the yardstick the
// other benchmarks of a program are read against.
#pragma once

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <string>

#include "fiscal/model/RecursoC.h"

namespace balcao {

inline void BM_AssinaturaRSA2048(benchmark::State& state) {
  const RecursoC<EVP_PKEY, EVP_PKEY_free> chave(EVP_RSA_gen(2048));
  const std::string dados(1024, 'x');
  unsigned char assinatura[512];
  for (auto _ : state) {
    const RecursoC<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
    size_t tamanho = sizeof(assinatura);
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, chave.get());
    EVP_DigestSign(ctx.get(), assinatura, &tamanho,
                   reinterpret_cast<const unsigned char*>(dados.data()), dados.size());
    benchmark::DoNotOptimize(tamanho);
  }
}

}  // namespace balcao
