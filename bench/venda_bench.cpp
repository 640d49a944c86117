// The whole local issuing flow of a sale with 10 and with 100 items against
// the local authority on loopback — assembly, signing, schema check, the
// number journal written durably, the synchronous authorization, the stored
// nfeProc, the sale rows and the stock — beside one RSA-2048 signature
// measured in the same program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// GCC 12 at -O3 reports a false -Wrestrict in the std::string assignments of
// the test helpers once they are inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "app/emissao/EmissaoNFCe.h"
#include "app/emissao/support/LojaTeste.h"
#include "app/tabelas/TabelasLocais.h"
#include "bench/AssinaturaRSA.h"
#include "bench/AutoridadeBench.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/support/SimuladorLocal.h"

namespace balcao {
namespace {

void BM_EmissaoVenda(benchmark::State& state) {
  AutoridadeBench autoridade("balcao-bench-venda");
  if (!autoridade.sim) {
    state.SkipWithError(autoridade.erro.c_str());
    return;
  }
  const std::string& pasta = autoridade.pasta;
  teste::SimuladorLocal* sim = autoridade.sim.get();
  teste::CriarTabelasLoja(pasta);
  TComponenteNFeCompleto c;
  teste::ConfigurarComoLoja(c, pasta);
  sim->Configurar(c, BALCAO_SOURCE_DIR);
  app::TTabela emitente;
  app::AbrirTabela(emitente, QString::fromStdString(pasta) + "dados/emitente.xml",
                   app::CamposEmitente());
  app::TEmissaoNFCe emissao(c, QString::fromStdString(pasta));
  emissao.Imprimir = false;

  const int itens = static_cast<int>(state.range(0));
  std::vector<app::TItemVenda> linhas;
  for (int i = 0; i < itens; ++i) linhas.push_back(teste::Item(1 + i % 3, "1"));
  int numero = 1;
  for (auto _ : state) {
    const app::TResultadoEmissao r = emissao.Emitir(teste::VendaTeste(numero++, linhas), emitente);
    if (!r.autorizada) {
      state.SkipWithError((std::to_string(r.cStat) + " " + r.xMotivo).c_str());
      break;
    }
  }
}
BENCHMARK(BM_EmissaoVenda)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
