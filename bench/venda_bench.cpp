// The whole local issuing flow of a sale with 10 and with 100 items against
// the local authority on loopback — assembly, signing, schema check, the
// number journal written durably, the synchronous authorization (SOAP, TLS,
// the answer parsed), the stored nfeProc, the sale rows, the stock and the
// receipt PDF — and the assembly alone of a 100-item sale with the real IBPT
// table loaded (target: under 20 ms), beside one RSA-2048 signature measured
// in the same program. The sale's counter "assinaturas" is the client's own
// CPU time (this process; the authority runs as another process) in
// signatures: target at most 6 for 10 items and 10 for 100.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// GCC 12 at -O3 reports a false -Wrestrict in the std::string assignments of
// the test helpers once they are inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "app/emissao/EmissaoNFCe.h"
#include "app/emissao/MontagemNFCe.h"
#include "app/emissao/support/LojaTeste.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/TravaPrograma.h"
#include "bench/AssinaturaRSA.h"
#include "bench/AutoridadeBench.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/AmbienteTeste.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/danfe/support/ReciboTeste.h"
#include "fiscal/security/DFeHttpOpenSSL.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/support/SimuladorLocal.h"
#include "ibpt/IBPTax.h"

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
  TNFeDANFEFR danfe;
  teste::ConfigurarImpressora(danfe, pasta);
  danfe.SetComponenteNFe(&c);
  // The window program holds its folder's lock while it runs, so its table
  // saves take no lock of their own; the sales here are made the same way.
  if (!app::TravarPastaDoPrograma()) {
    state.SkipWithError("the program folder is locked by another process");
    return;
  }
  struct Liberar {
    ~Liberar() { app::LiberarPastaDoPrograma(); }
  } liberar;
  app::TEmissaoNFCe emissao(c, QString::fromStdString(pasta));
  emissao.Imprimir = false;
  emissao.GerarPDF = true;

  const int itens = static_cast<int>(state.range(0));
  std::vector<app::TItemVenda> linhas;
  for (int i = 0; i < itens; ++i) linhas.push_back(teste::Item(1 + i % 3, "1"));
  int numero = 1;
  auto vender = [&] {
    const app::TResultadoEmissao r = emissao.Emitir(teste::VendaTeste(numero++, linhas), emitente);
    if (!r.autorizada || r.arquivoPdf.empty()) {
      state.SkipWithError((std::to_string(r.cStat) + " " + r.xMotivo).c_str());
      return false;
    }
    return true;
  };
  // The first sale of a run opens the TLS connection and loads what is
  // loaded once (fonts, schemas); sefaz_bench measures that handshake apart.
  // The timed sales are the ones that follow, as at the counter.
  if (!vender()) return;
  auto* http = dynamic_cast<TDFeHttpOpenSSL*>(&c.SSL().SSLHttpClass());
  const long conexoesAntes = http ? http->ConexoesAbertas() : 0;
  const double inicio = TempoCPUProcesso();
  for (auto _ : state) {
    if (!vender()) break;
  }
  Assinaturas(state, TempoCPUProcesso() - inicio, itens <= 10 ? 6 : 10);
  // Connections opened per timed sale (0: the kept connection served them).
  if (http) {
    state.counters["conexoes"] = static_cast<double>(http->ConexoesAbertas() - conexoesAntes) /
                                 static_cast<double>(std::max<int64_t>(1, state.iterations()));
  }
}
// A fixed number of sales: every sale adds its rows to the sale tables, which
// are read and written whole, so the cost of a sale grows with the sales
// before it; runs of different lengths would not compare.
BENCHMARK(BM_EmissaoVenda)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Every item's NCM is in the São Paulo table, so each line looks its rates up.
void BM_MontagemVendaComIBPT(benchmark::State& state) {
  teste::PastaPrograma pasta;
  teste::CriarTabelasLoja(pasta.Caminho());
  const QString dados = QString::fromStdString(pasta.Caminho()) + "dados/";
  TIBPTax tabela;
  tabela.AbrirTabela(std::string(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv");
  app::GravarTabelaIBPT(tabela, "SP", dados + "ncm.xml");
  app::TTabelaIBPTLocal ibpt;
  ibpt.Carregar(dados + "ncm.xml");
  TComponenteNFe c;
  teste::ConfigurarComoLoja(c, pasta.Caminho());
  app::TTabela emitente;
  app::AbrirTabela(emitente, dados + "emitente.xml", app::CamposEmitente());

  const int itens = static_cast<int>(state.range(0));
  std::vector<app::TItemVenda> linhas;
  for (int i = 0; i < itens; ++i) linhas.push_back(teste::Item(1 + i % 3, "1"));
  const app::TVenda venda = teste::VendaTeste(1, linhas);
  for (auto _ : state) {
    app::GerarVendaNFCe(c.NotasFiscais(), venda, emitente, ibpt, Now());
    benchmark::DoNotOptimize(c.NotasFiscais().Items(0).NFe().Total.ICMSTot.vTotTrib);
  }
  if (c.NotasFiscais().Items(0).NFe().Total.ICMSTot.vTotTrib.Raw() == 0)
    state.SkipWithError("the assembled sale carries no approximate taxes");
}
BENCHMARK(BM_MontagemVendaComIBPT)->Arg(100)->Unit(benchmark::kMillisecond);

// Taking a sale's ten lines off the stock of a shop with this many products:
// the products table is read, changed in ten rows and saved durably.
void BM_BaixaEstoque(benchmark::State& state) {
  teste::PastaPrograma pasta;
  const QString arquivo = QString::fromStdString(pasta.Caminho()) + "dados/produtos.xml";
  const int produtos = static_cast<int>(state.range(0));
  {
    app::TTabela tabela;
    app::AbrirTabela(tabela, arquivo, app::CamposProdutos());
    for (int codigo = 1; codigo <= produtos; ++codigo) {
      tabela.Append();
      tabela.SetValor("Codigo", codigo);
      tabela.SetValor("Nome", QString("PRODUTO %1 DE TESTE").arg(codigo));
      tabela.SetValor("UN", "UN");
      tabela.SetValor("Valor", QVariant::fromValue<qlonglong>(129900));
      tabela.SetValor("NCM", "22021000");
      tabela.SetValor("CFOP", "5102");
      tabela.SetValor("estoque", 1000000);
      tabela.SetValor("CST_ICMS", "102 - Tributada sem permissão de crédito");
      tabela.SetValor("CST_PIS", "99");
      tabela.SetValor("CST_COFINS", "99");
      tabela.Post();
    }
    app::SalvarTabela(tabela, arquivo);
  }
  app::TVenda venda;
  for (int i = 0; i < 10; ++i) {
    app::TItemVenda item;
    item.codigo_produto = 1 + (i * 37) % produtos;
    venda.itens.push_back(item);
  }
  for (auto _ : state) {
    app::TTabela tabela;
    app::AbrirTabela(tabela, arquivo, app::CamposProdutos());
    app::AplicarEstoque(app::EstoqueAposVenda(venda, tabela), arquivo);
  }
}
BENCHMARK(BM_BaixaEstoque)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

// Storing a 10-item sale (header and lines) in a shop that already stored
// this many: both sale tables are read and saved durably at every sale.
void BM_GravarVenda(benchmark::State& state) {
  teste::PastaPrograma pasta;
  teste::CriarTabelasLoja(pasta.Caminho());
  const QString dados = QString::fromStdString(pasta.Caminho()) + "dados";
  std::vector<app::TItemVenda> linhas;
  for (int i = 0; i < 10; ++i) linhas.push_back(teste::Item(1 + i % 3, "1"));
  int numero = 1;
  for (const int anteriores = static_cast<int>(state.range(0)); numero <= anteriores; ++numero)
    app::SalvarVenda(teste::VendaTeste(numero, linhas), std::string(44, '3'), "135", "a.xml",
                     dados);
  for (auto _ : state) {
    app::SalvarVenda(teste::VendaTeste(numero++, linhas), std::string(44, '3'), "135", "a.xml",
                     dados);
  }
}
BENCHMARK(BM_GravarVenda)->Arg(100)->Arg(2000)->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
