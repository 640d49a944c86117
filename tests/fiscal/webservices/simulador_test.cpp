// The services against the local authority sefaz-sim over HTTPS with
// client certificates on a loopback port: status, synchronous and
// asynchronous authorization stored as nfeProc, consultation, cancellation,
// voiding, the authority's refusals, the recovery after a lost answer and
// the transport's error texts.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "support/AutoridadeTeste.h"
#include "support/SimuladorLocal.h"

namespace balcao {
namespace {

using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;

class SimuladorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<teste::SimuladorLocal>(pasta.Caminho(), BALCAO_SOURCE_DIR);
    teste::ConfigurarComoLoja(c, pasta.Caminho());
    TConfiguracoesNFe& conf = c.Configuracoes();
    conf.Certificados().SetArquivoPFX(sim->Pfx());
    conf.Certificados().SetSenha(teste::SimuladorLocal::kSenhaPfx);
    conf.WebServices().SetPastaCertificadosRaiz(sim->PastaRaizes());
    conf.WebServices().SetSSLType(TSSLType::LT_TLSv1_2);
    conf.WebServices().AguardarConsultaRet = 0;
    conf.Arquivos().PathEvento = pasta.Caminho() + "Canceladas";
    conf.Arquivos().PathInu = pasta.Caminho() + "Inutilizados";
    ws = std::make_unique<TWebServices>(c);
  }
  void TearDown() override {
    ws.reset();
    sim.reset();
  }

  NotaFiscal& Venda(int nNF = 101) {
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF);
    // Now in São Paulo (UTC-3), a minute ago, whatever the machine's zone.
    nota.NFe().Ide.dEmi = UnixToDateTime(std::time(nullptr)) - 3.0 / 24 - 1.0 / 1440;
    nota.Assinar();
    return nota;
  }

  std::string Arquivo(const NotaFiscal& nota) { return nota.NomeArq; }

  std::string RecusaDoXmllint(const std::string& arquivo, const std::string& esquema) {
    std::string saida;
    const int r =
        Executar("xmllint --noout --schema " + teste::kSchemas + esquema + " " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }

  bool GuardadoComoAutorizado(NotaFiscal& nota) {
    return LerArquivo(nota.CalcularNomeArquivoCompleto()).find("<protNFe") != std::string::npos;
  }

  std::string Falha(const std::function<void()>& chamada) {
    try {
      chamada();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(sem falha)";
  }

  teste::PastaPrograma pasta;
  std::unique_ptr<teste::SimuladorLocal> sim;
  TComponenteNFe c;
  std::unique_ptr<TWebServices> ws;
};

TEST_F(SimuladorTest, StatusDoServico) {
  ASSERT_TRUE(ws->StatusServico().Executar()) << ws->StatusServico().Msg;
  EXPECT_EQ(ws->StatusServico().cStat, 107);
  EXPECT_FALSE(ws->StatusServico().xMotivo.empty());
}

// One document goes synchronously; the authority asks a batch of two or
// more for the receipt polling.
TEST_F(SimuladorTest, AutorizacaoSincronaEAssincronaGuardamONfeProc) {
  struct Caso {
    bool sincrono;
    std::vector<int> numeros;
  } casos[] = {{true, {201}}, {false, {202, 203}}};
  for (const Caso& caso : casos) {
    c.NotasFiscais().Clear();
    for (int n : caso.numeros) Venda(n);
    ASSERT_TRUE(ws->Envia("1", caso.sincrono)) << caso.sincrono;
    EXPECT_EQ(ws->Retorno().cStat, 100);
    for (int i = 0; i < c.NotasFiscais().Count(); ++i) {
      NotaFiscal& nota = c.NotasFiscais().Items(i);
      EXPECT_EQ(nota.NFe().procNFe.cStat, 100) << nota.NFe().procNFe.xMotivo;
      const std::string arquivo = nota.CalcularNomeArquivoCompleto();
      ASSERT_TRUE(GuardadoComoAutorizado(nota)) << arquivo;
      EXPECT_EQ(RecusaDoXmllint(arquivo, "procNFe_v4.00.xsd"), "");
    }
  }
}

TEST_F(SimuladorTest, ConsultaDoDocumentoAutorizado) {
  NotaFiscal& nota = Venda(301);
  ASSERT_TRUE(ws->Envia("2", true));
  const std::string protocolo = nota.NFe().procNFe.nProt;
  ASSERT_FALSE(protocolo.empty());

  TNFeConsulta& consulta = ws->Consulta();
  consulta.SetNFeChave(nota.NumID());
  ASSERT_TRUE(consulta.Executar()) << consulta.Msg;
  EXPECT_EQ(consulta.cStat, 100);
  EXPECT_EQ(consulta.Protocolo, protocolo);
  EXPECT_TRUE(nota.Confirmada());
}

// The authority's protocol carries its own signature over infProt; the
// xmlsec1 command accepts it with the authority's certificate.
TEST_F(SimuladorTest, AssinaturaDoProtocoloConfere) {
  NotaFiscal& nota = Venda(302);
  ASSERT_TRUE(ws->Envia("3", true));
  const std::string arquivo = nota.CalcularNomeArquivoCompleto();
  ASSERT_NE(LerArquivo(arquivo).find("<protNFe"), std::string::npos);
  std::string saida;
  const int r = Executar(
      "xmlsec1 --verify --id-attr:Id infProt --node-xpath "
      "\"//*[local-name()='protNFe']/*[local-name()='Signature']\" --trusted-pem " +
          sim->PastaRaizes() + "/servidor.pem " + arquivo,
      saida);
  EXPECT_EQ(r, 0) << saida;
}

TEST_F(SimuladorTest, RecusasDaAutoridadeNaMensagem) {
  for (int cStat : {225, 297, 204, 539}) {
    c.NotasFiscais().Clear();
    NotaFiscal& nota = Venda(400 + cStat % 100);
    sim->Cenario("{\"servicos\": {\"NFeAutorizacao4\": {\"cStat\": " + std::to_string(cStat) +
                 ", \"vezes\": 1}, \"NFeConsultaProtocolo4\": {\"cStat\": 217, \"vezes\": 1}}}");
    const std::string msg = Falha([&] { ws->Envia("4", true); });
    EXPECT_EQ(nota.NFe().procNFe.cStat, cStat) << msg;
    EXPECT_NE(msg.find(nota.NFe().procNFe.xMotivo), std::string::npos) << msg;
    EXPECT_FALSE(msg.empty());
    EXPECT_FALSE(GuardadoComoAutorizado(nota)) << cStat;
  }
}

// The simulator authorizes and drops the connection: the consultation
// finds the authorization and the document ends stored as authorized.
TEST_F(SimuladorTest, ConexaoCaiDepoisDeAutorizar) {
  NotaFiscal& nota = Venda(501);
  sim->Cenario("{\"servicos\": {\"NFeAutorizacao4\": {\"falha\": \"desconectar\", \"vezes\": 1}}}");
  ASSERT_TRUE(ws->Envia("5", true));
  EXPECT_TRUE(nota.Confirmada());
  EXPECT_TRUE(GuardadoComoAutorizado(nota));
}

TEST_F(SimuladorTest, AutoridadeRecusandoTudoNadaFicaAutorizado) {
  NotaFiscal& nota = Venda(502);
  sim->Cenario(
      "{\"servicos\": {\"NFeAutorizacao4\": {\"falha\": \"http500\"}, "
      "\"NFeConsultaProtocolo4\": {\"falha\": \"http500\"}}}");
  const std::string msg = Falha([&] { ws->Envia("6", true); });
  EXPECT_NE(msg.find("Erro HTTP: 500"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Erro Interno: "), std::string::npos) << msg;
  EXPECT_NE(msg.find("URL: " + sim->Url("NFeAutorizacao4")), std::string::npos) << msg;
  EXPECT_FALSE(nota.Confirmada());
  EXPECT_FALSE(GuardadoComoAutorizado(nota));
}

TEST_F(SimuladorTest, TempoEsgotadoETLSRecusado) {
  c.Configuracoes().WebServices().SetTimeOut(1000);
  sim->Cenario("{\"servicos\": {\"NFeStatusServico4\": {\"atraso\": 3, \"vezes\": 1}}}");
  const std::string tempo = Falha([&] { ws->StatusServico().Executar(); });
  EXPECT_NE(tempo.find("Erro Interno: 28"), std::string::npos) << tempo;

  // A client certificate of no CA the authority knows is refused.
  c.Configuracoes().Certificados().SetArquivoPFX(teste::kPfx);
  c.Configuracoes().Certificados().SetSenha("minhasenha");
  const std::string tls = Falha([&] { ws->StatusServico().Executar(); });
  EXPECT_NE(tls.find("WebService Consulta Status serviço:"), std::string::npos) << tls;
  EXPECT_NE(tls.find("Erro Interno: "), std::string::npos) << tls;
  EXPECT_EQ(tls.find("Erro Interno: 0"), std::string::npos) << tls;
}

}  // namespace
}  // namespace balcao
