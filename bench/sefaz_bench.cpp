// One synchronous authorization round trip against the local authority on
// loopback — sign, validate, SOAP, TLS with the client certificate, the
// authority's judgement, parse, attach and store the nfeProc — beside one
// RSA-2048 signature measured in the same program. Argument "conexao": 0
// opens a new connection (TLS handshake) for every sale, as the first sale
// of a run does; 1 keeps the connection of the previous sale, as the next
// ones do. The counter "assinaturas" is this process's CPU time (the
// authority runs as another process); "conexoes" the connections opened
// per sale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

// GCC 12 at -O3 reports a false -Wrestrict in the std::string assignments of
// the sale helper once it is inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "bench/AssinaturaRSA.h"
#include "bench/AutoridadeBench.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/security/DFeHttpOpenSSL.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/webservices/WebServices.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace balcao {
namespace {

void BM_AutorizacaoSincrona(benchmark::State& state) {
  AutoridadeBench autoridade("balcao-bench-sefaz");
  if (!autoridade.sim) {
    state.SkipWithError(autoridade.erro.c_str());
    return;
  }
  const std::string& pasta = autoridade.pasta;
  teste::SimuladorLocal* sim = autoridade.sim.get();
  TComponenteNFe c;
  teste::ConfigurarComoLoja(c, pasta);
  sim->Configurar(c, BALCAO_SOURCE_DIR);
  c.SSL().CarregarCertificado();
  TWebServices ws(c);

  const bool manter = state.range(0) != 0;
  long conexoes = 0;
  int nNF = 1;
  double cpu = 0;
  for (auto _ : state) {
    if (!manter) {
      // A new backend has no connection to reuse.
      state.PauseTiming();
      auto* http = dynamic_cast<TDFeHttpOpenSSL*>(&c.SSL().SSLHttpClass());
      if (http) conexoes += http->ConexoesAbertas();
      const TSSLHttpLib lib = c.SSL().SSLHttpLib();
      c.SSL().SetSSLHttpLib(TSSLHttpLib::httpNone);
      c.SSL().SetSSLHttpLib(lib);
      state.ResumeTiming();
    }
    const double inicio = TempoCPUProcesso();
    c.NotasFiscais().Clear();
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF++);
    // Now in São Paulo (UTC-3), a minute ago, whatever the machine's zone.
    nota.NFe().Ide.dEmi = UnixToDateTime(std::time(nullptr)) - 3.0 / 24 - 1.0 / 1440;
    nota.Assinar();
    nota.Validar();
    try {
      ws.Envia(std::to_string(nNF), true);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    cpu += TempoCPUProcesso() - inicio;
    if (!nota.Confirmada()) state.SkipWithError("documento não autorizado");
  }
  if (auto* http = dynamic_cast<TDFeHttpOpenSSL*>(&c.SSL().SSLHttpClass())) {
    conexoes += http->ConexoesAbertas();
  }
  Assinaturas(state, cpu, 0);
  state.counters["conexoes"] =
      static_cast<double>(conexoes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_AutorizacaoSincrona)
    ->ArgName("conexao")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
