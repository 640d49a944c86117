// The issuing flow against the local authority sefaz-sim started by the
// test: an authorized sale stored with its nfeProc, receipt, sale row and
// stock; a refusal that stores nothing as authorized and frees the number;
// an unknown outcome consulted before the number is used again; and child
// processes killed in the middle of the flow (after the request went out,
// right after signing, and at each write that completes an authorized sale),
// followed by the start-up recovery.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/emissao/EmissaoNFCe.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/danfe/support/ReciboTeste.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/support/SimuladorLocal.h"
#include "support/LojaTeste.h"

namespace balcao {
namespace {

using app::TEstadoNumero;
using app::TResultadoEmissao;
using teste::Item;
using teste::VendaTeste;

class EmissaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<teste::SimuladorLocal>(pasta.Caminho(), BALCAO_SOURCE_DIR);
    teste::CriarTabelasLoja(pasta.Caminho());
    Configurar(componente);
    teste::ConfigurarImpressora(danfe, pasta.Caminho());
    danfe.SetComponenteNFe(&componente);
    app::AbrirTabela(emitente, Dados("emitente.xml"), app::CamposEmitente());
  }
  void TearDown() override { sim.reset(); }

  void Configurar(TComponenteNFeCompleto& c) {
    teste::ConfigurarComoLoja(c, pasta.Caminho());
    sim->Configurar(c, BALCAO_SOURCE_DIR);
    // A loaded machine (suites in parallel, the sanitizer build) must not
    // turn a slow answer into an unknown outcome the test did not ask for.
    c.Configuracoes().WebServices().SetTimeOut(30000);
  }
  QString Pasta() const { return QString::fromStdString(pasta.Caminho()); }
  QString Dados(const char* nome) const { return Pasta() + "dados/" + nome; }

  std::unique_ptr<app::TEmissaoNFCe> NovaEmissao() {
    auto e = std::make_unique<app::TEmissaoNFCe>(componente, Pasta());
    e->Imprimir = false;
    e->GerarPDF = true;
    return e;
  }

  int Estoque(int codigo) {
    app::TTabela t;
    app::AbrirTabela(t, Dados("produtos.xml"), app::CamposProdutos());
    return t.Lookup("Codigo", codigo, "estoque").toInt();
  }
  // Rows of vendas.xml with the number, and their key.
  int VendasGravadas(int numero, std::string* chave = nullptr) {
    app::TTabela t;
    app::AbrirTabela(t, Dados("vendas.xml"), app::CamposVendas());
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) {
      if (t.AsInteger("numero") != numero) continue;
      ++n;
      if (chave) *chave = t.AsString("chaveCfe").toStdString();
    }
    return n;
  }
  int ItensGravados(int numero) {
    app::TTabela t;
    app::AbrirTabela(t, Dados("vendas2.xml"), app::CamposVendas2());
    int n = 0;
    for (t.First(); !t.Eof(); t.Next()) n += t.AsInteger("numero") == numero;
    return n;
  }
  std::optional<app::TEntradaDiario> Diario(int numero) {
    return app::TDiarioNumeracao(Dados("numeracao.json")).Procurar(numero);
  }
  // The authority's answer about a key, asked by a component of its own.
  int ConsultarNaAutoridade(const std::string& chave) {
    TComponenteNFeCompleto c;
    Configurar(c);
    TNFeConsulta& consulta = c.WebServices().Consulta();
    consulta.SetNFeChave(chave);
    try {
      consulta.Executar();
    } catch (const std::exception&) {
      return -1;
    }
    return consulta.cStat;
  }

  // Issues the sale in a child process whose issuing `preparar` sets up
  // (hooks that kill it where the test wants); the child's wait status.
  int EmitirNoFilho(const app::TVenda& venda,
                    const std::function<void(app::TEmissaoNFCe&)>& preparar) {
    const pid_t filho = fork();
    EXPECT_GE(filho, 0);
    if (filho == 0) {
      auto emissao = NovaEmissao();
      preparar(*emissao);
      try {
        (void)emissao->Emitir(venda, emitente);
      } catch (...) {
      }
      _exit(0);
    }
    int status = 0;
    if (filho > 0) waitpid(filho, &status, 0);
    return status;
  }

  teste::PastaPrograma pasta;
  std::unique_ptr<teste::SimuladorLocal> sim;
  TComponenteNFeCompleto componente;
  TNFeDANFEFR danfe;
  app::TTabela emitente;
};

TEST_F(EmissaoTest, VendaAutorizadaGuardadaGravadaEImpressa) {
  auto emissao = NovaEmissao();
  app::TVenda venda = VendaTeste(57, {Item(1, "4"), Item(2, "1")});
  venda.dinheiro = Currency(20);
  const TResultadoEmissao r = emissao->Emitir(venda, emitente);

  ASSERT_TRUE(r.autorizada) << r.cStat << " " << r.xMotivo;
  EXPECT_EQ(r.cStat, 100);
  EXPECT_EQ(r.protocolo.size(), 15u);
  ASSERT_EQ(r.chave.size(), 44u);
  EXPECT_EQ(r.chave.substr(25, 9), "000000057");
  EXPECT_NE(r.chave.substr(35, 8), "00000057");

  // The nfeProc in the month folder of its emission.
  const std::filesystem::path arquivo(r.arquivo);
  EXPECT_EQ(arquivo.filename().string(), r.chave + "-nfe.xml");
  EXPECT_EQ(arquivo.parent_path().filename().string(), "20" + r.chave.substr(2, 4));
  EXPECT_EQ(arquivo.parent_path().parent_path().filename().string(), "Transmitidas");
  const std::string xml = teste::LerArquivo(r.arquivo);
  EXPECT_NE(xml.find("<nfeProc"), std::string::npos);
  EXPECT_NE(xml.find("<nProt>" + r.protocolo + "</nProt>"), std::string::npos);

  // The receipt.
  ASSERT_FALSE(r.arquivoPdf.empty());
  const std::string texto = teste::SemEspacos(teste::TextoDoPDF(r.arquivoPdf));
  EXPECT_NE(texto.find(r.protocolo), std::string::npos);
  // The approximate taxes of the line whose NCM the shop's IBPT table has:
  // 4 x 0.50 at 31.45 % = 0.629, two decimals.
  EXPECT_NE(texto.find("TributosTotaisIncidentes(LeiFederal12.741/2012):R$0,63"), std::string::npos)
      << texto;

  // The sale and the stock, once.
  std::string chave;
  EXPECT_EQ(VendasGravadas(57, &chave), 1);
  EXPECT_EQ(chave, r.chave);
  EXPECT_EQ(ItensGravados(57), 2);
  EXPECT_EQ(Estoque(1), 96);
  EXPECT_EQ(Estoque(2), 19);
  EXPECT_EQ(Diario(57)->estado, TEstadoNumero::enAutorizada);

  // The number is spent: the same sale again is refused, nothing is sent.
  EXPECT_THROW(emissao->Emitir(venda, emitente), app::EVenda);
  EXPECT_EQ(VendasGravadas(57), 1);
  EXPECT_EQ(Estoque(1), 96);
}

TEST_F(EmissaoTest, RecusaNaoGuardaComoAutorizadaELiberaONumero) {
  auto emissao = NovaEmissao();
  const app::TVenda venda = VendaTeste(60, {Item(3, "2")});
  sim->Cenario(R"({"servicos": {"NFeAutorizacao4": {"cStat": 778, "vezes": 1}}})");
  const TResultadoEmissao recusa = emissao->Emitir(venda, emitente);
  EXPECT_FALSE(recusa.autorizada);
  EXPECT_EQ(recusa.cStat, 778);
  EXPECT_FALSE(recusa.xMotivo.empty());
  EXPECT_EQ(teste::LerArquivo(recusa.arquivo).find("<protNFe"), std::string::npos);
  EXPECT_EQ(VendasGravadas(60), 0);
  EXPECT_EQ(Estoque(3), 50);
  EXPECT_EQ(Diario(60)->estado, TEstadoNumero::enRecusada);

  // Refused: the number goes again, with a new document.
  const TResultadoEmissao r = emissao->Emitir(venda, emitente);
  ASSERT_TRUE(r.autorizada) << r.cStat << " " << r.xMotivo;
  EXPECT_NE(r.chave, recusa.chave);
  EXPECT_EQ(VendasGravadas(60), 1);
  EXPECT_EQ(Estoque(3), 48);
}

TEST_F(EmissaoTest, SemRespostaConsultaAntesDeUsarONumeroDeNovo) {
  auto emissao = NovaEmissao();
  const app::TVenda venda = VendaTeste(61, {Item(2, "1")});
  // The authority authorizes, the connection drops, and the consultation
  // that would have told fails too.
  sim->Cenario(R"({"servicos": {"NFeAutorizacao4": {"falha": "desconectar", "vezes": 1},
                                 "NFeConsultaProtocolo4": {"falha": "http503", "vezes": 1}}})");
  EXPECT_THROW(emissao->Emitir(venda, emitente), std::exception);
  const auto incerta = Diario(61);
  ASSERT_TRUE(incerta);
  EXPECT_EQ(incerta->estado, TEstadoNumero::enIncerta);
  EXPECT_EQ(VendasGravadas(61), 0);
  EXPECT_EQ(Estoque(2), 20);

  // The next attempt consults that key and completes the sale with it.
  const TResultadoEmissao r = emissao->Emitir(venda, emitente);
  ASSERT_TRUE(r.autorizada) << r.cStat << " " << r.xMotivo;
  EXPECT_TRUE(r.recuperada);
  EXPECT_EQ(r.chave, incerta->chave);
  EXPECT_NE(teste::LerArquivo(r.arquivo).find("<protNFe"), std::string::npos);
  EXPECT_EQ(VendasGravadas(61), 1);
  EXPECT_EQ(Estoque(2), 19);
}

// Waits for `condicao` up to `segundos`.
template <typename F>
bool Esperar(F condicao, int segundos) {
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (std::chrono::steady_clock::now() < fim) {
    if (condicao()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(EmissaoTest, MortoDepoisDoEnvioRecuperaNoInicioUmaVezSo) {
  const app::TVenda venda = VendaTeste(70, {Item(1, "10"), Item(3, "1")});
  // The authority authorizes at once but answers only after a minute (the
  // child is killed long before; the margin keeps a loaded machine honest).
  sim->Cenario(R"({"servicos": {"NFeAutorizacao4": {"atraso": 60, "vezes": 1}}})");
  const pid_t filho = fork();
  ASSERT_GE(filho, 0);
  if (filho == 0) {
    auto emissao = NovaEmissao();
    emissao->GerarPDF = false;
    try {
      (void)emissao->Emitir(venda, emitente);
    } catch (...) {
    }
    _exit(0);
  }
  std::string chave;
  const bool enviada = Esperar(
      [&] {
        const auto e = Diario(70);
        if (!e || e->estado != TEstadoNumero::enEnviada) return false;
        chave = e->chave;
        return true;
      },
      60);
  const bool autorizada =
      enviada && Esperar([&] { return ConsultarNaAutoridade(chave) == 100; }, 30);
  kill(filho, SIGKILL);
  int status = 0;
  waitpid(filho, &status, 0);
  ASSERT_TRUE(enviada);
  ASSERT_TRUE(autorizada);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Diario(70)->estado, TEstadoNumero::enEnviada);
  EXPECT_EQ(VendasGravadas(70), 0);

  // Next start.
  const QString mensagem = app::RecuperarEmissoesPendentes(componente, Pasta());
  EXPECT_TRUE(mensagem.contains(QString::fromUtf8("NFC-e nº 70 autorizada")))
      << mensagem.toStdString();
  std::string gravada;
  EXPECT_EQ(VendasGravadas(70, &gravada), 1);
  EXPECT_EQ(gravada, chave);
  EXPECT_EQ(ItensGravados(70), 2);
  EXPECT_EQ(Estoque(1), 90);
  EXPECT_EQ(Estoque(3), 49);
  const auto e = Diario(70);
  EXPECT_EQ(e->estado, TEstadoNumero::enAutorizada);
  EXPECT_NE(teste::LerArquivo(e->arquivo).find("<nfeProc"), std::string::npos);

  // A second start finds nothing to do; the number is not issued again.
  EXPECT_TRUE(app::RecuperarEmissoesPendentes(componente, Pasta()).isEmpty());
  auto emissao = NovaEmissao();
  EXPECT_THROW(emissao->Emitir(venda, emitente), app::EVenda);
  EXPECT_EQ(VendasGravadas(70), 1);
  EXPECT_EQ(Estoque(1), 90);
  EXPECT_EQ(Diario(70)->chave, chave);
}

TEST_F(EmissaoTest, MortoLogoDepoisDeAssinarReusaONumero) {
  const app::TVenda venda = VendaTeste(71, {Item(2, "2")});
  const int status = EmitirNoFilho(venda, [](app::TEmissaoNFCe& emissao) {
    emissao.AoRegistrar = [](const app::TEntradaDiario& e) {
      if (e.estado == TEstadoNumero::enAssinada) raise(SIGKILL);
    };
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto assinada = Diario(71);
  ASSERT_TRUE(assinada);
  EXPECT_EQ(assinada->estado, TEstadoNumero::enAssinada);
  // Nothing went out.
  EXPECT_EQ(ConsultarNaAutoridade(assinada->chave), 217);
  EXPECT_TRUE(app::RecuperarEmissoesPendentes(componente, Pasta()).isEmpty());

  // The same sale keeps its number.
  auto emissao = NovaEmissao();
  const TResultadoEmissao r = emissao->Emitir(venda, emitente);
  ASSERT_TRUE(r.autorizada) << r.cStat << " " << r.xMotivo;
  EXPECT_EQ(r.chave.substr(25, 9), "000000071");
  EXPECT_EQ(VendasGravadas(71), 1);
  EXPECT_EQ(Estoque(2), 18);
}

// After the journal says authorized, the sale is completed by writing the
// products (stock), the sale items, the sale header and the journal again.
// Killed in the middle of each of those writes, the next start completes the
// sale once: the stock taken off once, one header, its items once.
TEST_F(EmissaoTest, MortoAoConcluirAVendaConcluiUmaVezSo) {
  for (int escrita = 1; escrita <= 4; ++escrita) {
    SCOPED_TRACE("morto na escrita " + std::to_string(escrita));
    const int numero = 80 + escrita;
    const int estoque1 = Estoque(1);
    const int estoque3 = Estoque(3);
    const app::TVenda venda = VendaTeste(numero, {Item(1, "2"), Item(3, "1"), Item(1, "1")});
    int escritas = -1;  // counted in the child once its entry is authorized
    const int status = EmitirNoFilho(venda, [&](app::TEmissaoNFCe& emissao) {
      emissao.GerarPDF = false;
      emissao.AoRegistrar = [&](const app::TEntradaDiario& e) {
        if (e.estado == TEstadoNumero::enAutorizada && escritas < 0) escritas = 0;
      };
      detail::AoGravarMetade = [&] {
        if (escritas >= 0 && ++escritas == escrita) raise(SIGKILL);
      };
    });
    const auto entrada = Diario(numero);
    ASSERT_TRUE(entrada);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "not killed; journal: " << app::EstadoNumeroToStr(entrada->estado) << " "
        << entrada->cStat << " " << entrada->xMotivo;
    EXPECT_TRUE(entrada->VendaPorConcluir());

    const QString mensagem = app::RecuperarEmissoesPendentes(componente, Pasta());
    EXPECT_TRUE(mensagem.contains(QString::fromUtf8("NFC-e nº %1 autorizada").arg(numero)))
        << mensagem.toStdString();
    EXPECT_EQ(VendasGravadas(numero), 1);
    EXPECT_EQ(ItensGravados(numero), 3);
    EXPECT_EQ(Estoque(1), estoque1 - 3);
    EXPECT_EQ(Estoque(3), estoque3 - 1);
    EXPECT_FALSE(Diario(numero)->VendaPorConcluir());
    EXPECT_TRUE(app::RecuperarEmissoesPendentes(componente, Pasta()).isEmpty());
  }
}

}  // namespace
}  // namespace balcao
