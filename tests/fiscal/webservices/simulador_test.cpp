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
#include "fiscal/security/DFeHttpOpenSSL.h"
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

  // `cnpj` empty: the shop's.
  NotaFiscal& Venda(int nNF = 101, const std::string& cnpj = {}) {
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF);
    if (!cnpj.empty()) nota.NFe().Emit.CNPJCPF = cnpj;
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

// The calls of one run share one TLS connection to the authority: the
// second sale pays no handshake. A call whose connection the authority
// drops after reading the request fails (it is not sent again on its own:
// an authorization may have been judged), and the next call opens a new
// connection.
TEST_F(SimuladorTest, ChamadasSeguidasUsamUmaConexao) {
  auto& http = dynamic_cast<TDFeHttpOpenSSL&>(c.SSL().SSLHttpClass());
  ASSERT_TRUE(ws->StatusServico().Executar()) << ws->StatusServico().Msg;
  for (int n : {601, 602}) {
    c.NotasFiscais().Clear();
    NotaFiscal& nota = Venda(n);
    ASSERT_TRUE(ws->Envia(std::to_string(n), true));
    EXPECT_TRUE(nota.Confirmada());
  }
  EXPECT_EQ(http.ConexoesAbertas(), 1);

  sim->Cenario(
      "{\"servicos\": {\"NFeStatusServico4\": {\"falha\": \"desconectar\", \"vezes\": 1}}}");
  EXPECT_ANY_THROW(ws->StatusServico().Executar());
  ASSERT_TRUE(ws->StatusServico().Executar()) << ws->StatusServico().Msg;
  EXPECT_GE(http.ConexoesAbertas(), 2);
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

// An emitter with an alphanumeric CNPJ and a certificate carrying it: the
// key holds the letters, the authority authorizes and finds the document by
// that key, and the nfeProc is stored under it.
TEST_F(SimuladorTest, EmitenteComCNPJAlfanumerico) {
  c.Configuracoes().Certificados().SetArquivoPFX(
      sim->GravarPfx(teste::Identidades::Todas().alfanumerico, "alfanumerico"));
  NotaFiscal& nota = Venda(401, teste::kCnpjAlfanumerico);
  const std::string chave = nota.NumID();
  ASSERT_EQ(chave.substr(6, 14), teste::kCnpjAlfanumerico);
  ASSERT_TRUE(ws->Envia("4", true)) << ws->Retorno().Msg;
  EXPECT_EQ(nota.NFe().procNFe.cStat, 100) << nota.NFe().procNFe.xMotivo;
  EXPECT_EQ(nota.NFe().procNFe.chNFe, chave);
  ASSERT_TRUE(GuardadoComoAutorizado(nota));
  EXPECT_NE(Arquivo(nota).find(chave), std::string::npos) << Arquivo(nota);

  TNFeConsulta& consulta = ws->Consulta();
  consulta.SetNFeChave(chave);
  ASSERT_TRUE(consulta.Executar()) << consulta.Msg;
  EXPECT_EQ(consulta.cStat, 100);
  EXPECT_EQ(consulta.Protocolo, nota.NFe().procNFe.nProt);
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

// An authorized sale cancelled: the authority registers the event (135),
// the procEventoNFe is stored in the events folder and passes its schema,
// and the consultation then finds the document cancelled. The same
// cancellation again and the cancellation of another sale with a protocol
// that is not its own are refused with the authority's code, and store
// nothing.
TEST_F(SimuladorTest, CancelamentoRegistradoERecusas) {
  NotaFiscal& nota = Venda(601);
  ASSERT_TRUE(ws->Envia("7", true));
  const std::string chave = nota.NumID();
  const std::string protocolo = nota.NFe().procNFe.nProt;
  c.NotasFiscais().Clear();
  NotaFiscal& outra = Venda(602);
  ASSERT_TRUE(ws->Envia("8", true));
  const std::string outraChave = outra.NumID();

  auto cancelar = [&](const std::string& chaveNota,
                      const std::string& nProt) -> const TRetInfEvento& {
    ws->EventoNFe.Evento.Clear();
    ws->EventoNFe.idLote = 8;
    TInfEvento& ev = ws->EventoNFe.Evento.Add().InfEvento;
    ev.chNFe = chaveNota;
    ev.CNPJ = "06157250000116";
    ev.dhEvento = UnixToDateTime(std::time(nullptr)) - 3.0 / 24;
    ev.tpEvento = TTpEvento::teCancelamento;
    ev.nSeqEvento = 1;
    ev.tpAmb = TTipoAmbiente::taHomologacao;
    ev.detEvento.nProt = nProt;
    ev.detEvento.xJust = "Cliente desistiu da compra";
    EXPECT_TRUE(ws->EnvEvento().Executar()) << ws->EnvEvento().Msg;
    return ws->EventoNFe.Evento.Items(0).RetInfEvento;
  };
  const std::string pastaEventos = pasta.Caminho() + "Canceladas";
  auto arquivosGuardados = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pastaEventos))
      n += e.path().filename().string().ends_with("-procEventoNFe.xml");
    return n;
  };

  const TRetInfEvento& ret = cancelar(chave, protocolo);
  ASSERT_EQ(ret.cStat, 135) << ret.xMotivo;
  EXPECT_EQ(ret.nProt.size(), 15u);
  ASSERT_FALSE(ret.NomeArquivo.empty());
  EXPECT_EQ(ret.NomeArquivo.rfind(pastaEventos, 0), 0u) << ret.NomeArquivo;
  EXPECT_EQ(std::filesystem::path(ret.NomeArquivo).filename().string(),
            "110111" + chave + "01-procEventoNFe.xml");
  EXPECT_EQ(RecusaDoXmllint(ret.NomeArquivo, "procEventoCancNFe_v1.00.xsd"), "");
  EXPECT_EQ(arquivosGuardados(), 1);

  TNFeConsulta& consulta = ws->Consulta();
  consulta.SetNFeChave(chave);
  consulta.Executar();
  EXPECT_EQ(consulta.cStat, 101) << consulta.XMotivo;

  struct Recusa {
    std::string chave, nProt;
    int cStat;
  } recusas[] = {{chave, protocolo, 573}, {outraChave, "135000000000001", 222}};
  for (const Recusa& r : recusas) {
    const TRetInfEvento& recusado = cancelar(r.chave, r.nProt);
    EXPECT_EQ(recusado.cStat, r.cStat) << recusado.xMotivo;
    EXPECT_FALSE(recusado.xMotivo.empty());
    EXPECT_TRUE(recusado.NomeArquivo.empty()) << recusado.NomeArquivo;
  }
  EXPECT_EQ(arquivosGuardados(), 1);
}

// A range voided (102) is stored as ProcInutNFe in the voiding folder and
// passes its schema; the same range again (563), a range overlapping it
// (256) and a range holding an authorized number (241) are refused with
// the authority's code and reason in the message.
TEST_F(SimuladorTest, InutilizacaoGuardadaERecusas) {
  Venda(705);
  ASSERT_TRUE(ws->Envia("9", true));
  const int ano = YearOf(Now()) % 100;
  const std::string justificativa = "Numeracao pulada por falha do sistema";

  TNFeInutilizacao& s = ws->Inutilizacao();
  ASSERT_TRUE(ws->Inutiliza("06157250000116", justificativa, ano, 65, 1, 710, 712)) << s.Msg;
  EXPECT_EQ(s.cStat, 102);
  EXPECT_EQ(s.Protocolo.size(), 15u);
  ASSERT_TRUE(std::filesystem::exists(s.NomeArquivo)) << s.NomeArquivo;
  EXPECT_EQ(s.NomeArquivo.rfind(pasta.Caminho() + "Inutilizados", 0), 0u) << s.NomeArquivo;
  EXPECT_EQ(RecusaDoXmllint(s.NomeArquivo, "procInutNFe_v4.00.xsd"), "");

  struct Recusa {
    int inicio, fim, cStat;
  } recusas[] = {{710, 712, 563}, {712, 715, 256}, {703, 706, 241}};
  for (const Recusa& r : recusas) {
    const std::string msg =
        Falha([&] { ws->Inutiliza("06157250000116", justificativa, ano, 65, 1, r.inicio, r.fim); });
    EXPECT_EQ(s.cStat, r.cStat) << msg;
    EXPECT_FALSE(s.xMotivo.empty());
    EXPECT_NE(msg.find(s.xMotivo), std::string::npos) << msg;
  }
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
