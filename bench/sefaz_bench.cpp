// One synchronous authorization round trip against the local authority on
// loopback — sign, validate, SOAP, TLS with the client certificate, the
// authority's judgement, parse, attach and store the nfeProc — beside one
// RSA-2048 signature measured in the same program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

// GCC 12 at -O3 reports a false -Wrestrict in the std::string assignments of
// the sale helper once it is inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "bench/AssinaturaRSA.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/webservices/WebServices.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace balcao {
namespace {

void BM_AutorizacaoSincrona(benchmark::State& state) {
  const std::string pasta =
      (std::filesystem::temp_directory_path() / "balcao-bench-sefaz").string() + "/";
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta);
  setenv("BALCAO_HOME", pasta.c_str(), 1);
  std::unique_ptr<teste::SimuladorLocal> sim;
  try {
    sim = std::make_unique<teste::SimuladorLocal>(pasta, BALCAO_SOURCE_DIR);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TComponenteNFe c;
  teste::ConfigurarComoLoja(c, pasta);
  TConfiguracoesNFe& conf = c.Configuracoes();
  conf.WebServices().SetPastaCertificadosRaiz(sim->PastaRaizes());
  conf.Certificados().SetArquivoPFX(sim->Pfx());
  conf.Certificados().SetSenha(teste::SimuladorLocal::kSenhaPfx);
  conf.Arquivos().SetPathSchemas(std::string(BALCAO_SOURCE_DIR) + "/data/schemas/PL_009_V4");
  c.SSL().CarregarCertificado();
  TWebServices ws(c);

  int nNF = 1;
  for (auto _ : state) {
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
    if (!nota.Confirmada()) state.SkipWithError("documento não autorizado");
  }
  unsetenv("BALCAO_HOME");
  sim.reset();
  std::filesystem::remove_all(pasta);
}
BENCHMARK(BM_AutorizacaoSincrona)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
