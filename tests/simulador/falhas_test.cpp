// Faults on demand, observed from a client: the answer that comes too late,
// the connection dropped after the document was authorized, HTTP 500/503, a
// malformed body, a chosen cStat and a stopped service; the scenario set by
// file or through the control address. And the QR-code hash when the
// server knows the emitter's CSC.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <regex>

#include "simulador/support/SimuladorTeste.h"

namespace balcao::teste {
namespace {

std::string ConsStatServ() {
  return "<consStatServ xmlns=\"" + kNsNFe +
         "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
}

// The signed document is made once for the suite, because it costs a run of balcao-cli, while
// SetUp gives each test a server of its own. A scenario set in one test therefore cannot reach the
// next, and the same document can be sent again without counting as a duplicate.
class FalhasTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    arquivos = new PastaTemporaria();
    base = new std::string(NFCeAssinadaPeloCli(7, "20304050", arquivos->Caminho()));
  }
  static void TearDownTestSuite() {
    delete base;
    delete arquivos;
  }
  void SetUp() override { servidor = std::make_unique<ProcessoSimulador>(); }
  // Each call makes a new curl handle, hence a new connection. The credential is passed by address
  // and belongs to a static object, so it outlives the client.
  ClienteHttps Cliente() {
    return ClienteHttps(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
  }
  // The answer's status tells whether the scenario was taken: 200 when accepted, 400 when refused.
  RespostaHttp Cenario(const std::string& json) {
    return Cliente().Post("/sefaz-sim/cenario", json, "application/json");
  }
  RespostaHttp Status(ClienteHttps& cliente) {
    return cliente.Post(Caminho("NFeStatusServico4"),
                        Envelope("NFeStatusServico4", ConsStatServ()));
  }
  static inline PastaTemporaria* arquivos = nullptr;
  static inline std::string* base = nullptr;
  std::unique_ptr<ProcessoSimulador> servidor;
};

TEST_F(FalhasTest, ConexaoDerrubadaComANotaAutorizadaMesmoAssim) {
  ASSERT_EQ(
      Cenario(R"({"servicos": {"NFeAutorizacao4": {"falha": "desconectar", "vezes": 1}}})").status,
      200);
  ClienteHttps cliente = Cliente();
  const RespostaHttp r =
      cliente.Post(Caminho("NFeAutorizacao4"), Envelope("NFeAutorizacao4", EnviNFe({*base}, true)));
  // No HTTP answer arrives, so the fault shows as a curl error with an empty body and not as a
  // status.
  EXPECT_NE(r.codigo, CURLE_OK);
  EXPECT_EQ(r.corpo, "");

  // The client recovers by consulting: the document was authorized.
  std::smatch id;
  ASSERT_TRUE(std::regex_search(*base, id, std::regex("Id=\"NFe([0-9]{44})\"")));
  // A second client, so that the consultation does not depend on the handle whose connection was
  // dropped.
  ClienteHttps outro = Cliente();
  const RespostaHttp consulta = outro.Post(
      Caminho("NFeConsultaProtocolo4"),
      Envelope("NFeConsultaProtocolo4", "<consSitNFe xmlns=\"" + kNsNFe +
                                            "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR"
                                            "</xServ><chNFe>" +
                                            id[1].str() + "</chNFe></consSitNFe>"));
  EXPECT_EQ(Campo(consulta.corpo, "cStat"), "100") << consulta.corpo;
  EXPECT_NE(servidor->Saida().find("falha=desconectar"), std::string::npos);
}

TEST_F(FalhasTest, RespostasDeFalhaPorServico) {
  struct Caso {
    const char* cenario;
    long status;
    const char* cStat;  // "" when there is no readable answer
  };
  // A posted scenario replaces the former one whole: the last case expects 107 right after one
  // that set the general status to 109. It also shows that a fault given to NFeAutorizacao4 leaves
  // the status service alone.
  const Caso casos[] = {
      {R"({"servicos": {"NFeStatusServico4": {"falha": "http500"}}})", 500, ""},
      {R"({"servicos": {"NFeStatusServico4": {"falha": "http503"}}})", 503, ""},
      {R"({"servicos": {"NFeStatusServico4": {"cStat": 108}}})", 200, "108"},
      {R"({"status": 109})", 200, "109"},
      {R"({"servicos": {"NFeAutorizacao4": {"falha": "http500"}}})", 200, "107"},
  };
  for (const Caso& c : casos) {
    ASSERT_EQ(Cenario(c.cenario).status, 200) << c.cenario;
    ClienteHttps cliente = Cliente();
    const RespostaHttp r = Status(cliente);
    // To curl, HTTP 500 and 503 are complete answers, reported as CURLE_OK unless the handle is
    // told to fail on HTTP errors.
    EXPECT_EQ(r.codigo, CURLE_OK) << c.cenario;
    EXPECT_EQ(r.status, c.status) << c.cenario;
    // Campo returns "" for an absent tag, so the first two cases also check that no cStat came
    // with the error.
    EXPECT_EQ(Campo(r.corpo, "cStat"), c.cStat) << c.cenario << "\n" << r.corpo;
  }

  ASSERT_EQ(Cenario(R"({"servicos": {"NFeStatusServico4": {"falha": "malformado"}}})").status, 200);
  ClienteHttps cliente = Cliente();
  const RespostaHttp r = Status(cliente);
  EXPECT_EQ(r.status, 200);
  // Without a recovery option the parser returns null for a text that is not well formed, which is
  // the outcome expected here.
  xmlDocPtr doc = xmlReadMemory(r.corpo.data(), static_cast<int>(r.corpo.size()), nullptr, nullptr,
                                XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  EXPECT_EQ(doc, nullptr) << r.corpo;
  xmlFreeDoc(doc);
}

TEST_F(FalhasTest, AtrasoAlemDoTempoDoClienteEVezes) {
  ASSERT_EQ(Cenario(R"({"servicos": {"NFeStatusServico4": {"atraso": 3, "vezes": 1}}})").status,
            200);
  ClienteHttps cliente = Cliente();
  // This client waits 1000 ms against a delay of 3 s. The 2900 ms bound below leaves room for a
  // slow machine and still falls short of the delay.
  ClienteHttps apressado(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp,
                         CURL_SSLVERSION_TLSv1_2, CURL_SSLVERSION_MAX_DEFAULT, 1000);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Status(apressado).codigo, CURLE_OPERATION_TIMEDOUT);
  // The client gave up before the answer came.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2900));
  // The rule held once: the next request is answered at once.
  EXPECT_EQ(Campo(Status(cliente).corpo, "cStat"), "107");
}

TEST_F(FalhasTest, CenarioInvalidoRecusadoEArquivoNaPartida) {
  const RespostaHttp ruim = Cenario(R"({"servicos": {"NFeNada4": {"atraso": 1}}})");
  EXPECT_EQ(ruim.status, 400);
  EXPECT_EQ(ruim.corpo, "Cenário: serviço desconhecido 'NFeNada4'\n");
  EXPECT_EQ(Cenario(R"({"servicos": {"NFeStatusServico4": {"falha": "quebrar"}}})").corpo,
            "Cenário: falha desconhecida 'quebrar'\n");
  // Neither refused scenario left a trace: there are no service rules and the status is the
  // initial 107.
  EXPECT_EQ(Cliente().Get("/sefaz-sim/cenario").corpo, "{\"servicos\":{},\"status\":107}\n");

  const std::string arquivo = Gravar(arquivos->Caminho(), "cenario.json", R"({"status": 108})");
  ProcessoSimulador comCenario({"--cenario", arquivo});
  ClienteHttps cliente(comCenario.Porta(), comCenario.ArquivoCA(), &Identidades::Todas().icp);
  EXPECT_EQ(Campo(Status(cliente).corpo, "cStat"), "108");
}

TEST_F(FalhasTest, HashDoQRCodeConferidoQuandoOCscEConhecido) {
  struct Caso {
    std::string cscs;
    const char* cStat;
  };
  // The document was signed with CSC id 000001. The same id and value give 100, the same id with
  // another value makes the hash differ (464), and a server that knows just id 2 answers 462.
  const Caso casos[] = {
      {kCnpjLoja + ":1:" + kCscLoja, "100"},
      {kCnpjLoja + ":1:OUTRO-CSC", "464"},
      {kCnpjLoja + ":2:" + kCscLoja, "462"},
      {"11222333000181:1:OUTRO-CSC", "100"},  // another emitter's CSC: not judged
  };
  for (const Caso& c : casos) {
    // The child takes its copy of the environment at the fork, so the variable is needed just
    // while the constructor runs. A new server per case lets the same document be authorized more
    // than once.
    setenv("SEFAZ_SIM_CSC", c.cscs.c_str(), 1);
    ProcessoSimulador comCsc({"--csc-env", "SEFAZ_SIM_CSC"});
    unsetenv("SEFAZ_SIM_CSC");
    ClienteHttps cliente(comCsc.Porta(), comCsc.ArquivoCA(), &Identidades::Todas().icp);
    const RespostaHttp r = cliente.Post(Caminho("NFeAutorizacao4"),
                                        Envelope("NFeAutorizacao4", EnviNFe({*base}, true)));
    // Read inside protNFe, because the answer to the lot carries a cStat of its own before the
    // document's.
    EXPECT_EQ(Campo(ElementoInteiro(r.corpo, "protNFe"), "cStat"), c.cStat) << c.cscs;
    EXPECT_EQ(comCsc.Saida().find(kCscLoja), std::string::npos);
  }
}

}  // namespace
}  // namespace balcao::teste
