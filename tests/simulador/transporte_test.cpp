// sefaz-sim as a client meets it: TLS with a required client certificate,
// the SOAP 1.2 envelope, the status service and the rules every message
// follows; started on port 0 and stopped with SIGTERM.
#include <gtest/gtest.h>

#include <chrono>

#include "simulador/support/SimuladorTeste.h"

namespace balcao::teste {
namespace {

// The defaults build the request that the status test expects to be answered 107. Other tests
// change one argument to provoke one rejection: tpAmb "1" gives 252 and versao "3.10" gives 239.
// The arguments are pasted in without escaping, so they must already be valid inside XML.
std::string ConsStatServ(const std::string& tpAmb = "2", const std::string& versao = "4.00") {
  return "<consStatServ xmlns=\"" + kNsNFe + "\" versao=\"" + versao + "\"><tpAmb>" + tpAmb +
         "</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
}

// The tests share one server process, while gtest builds a new fixture object, and so a new
// `pasta`, for each test. A test that needs other start-up arguments, or that stops the server,
// starts its own process instead.
class TransporteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servidor = new ProcessoSimulador(); }
  static void TearDownTestSuite() {
    delete servidor;
    servidor = nullptr;
  }
  // Needs `servidor` already set, since it is dereferenced unchecked. A null `cred` means no
  // client certificate. The returned object is built directly in the caller's variable, so no
  // second object ever holds the same CURL handle.
  static ClienteHttps Cliente(const CredencialCliente* cred = &Identidades::Todas().icp) {
    return ClienteHttps(servidor->Porta(), servidor->ArquivoCA(), cred);
  }
  static inline ProcessoSimulador* servidor = nullptr;
  PastaTemporaria pasta;
};

TEST_F(TransporteTest, StatusEmOperacaoComTMedEDhRecbtoValidoNoEsquema) {
  ClienteHttps cliente = Cliente();
  const RespostaHttp r =
      cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()));
  // Stops the test here on a transport failure, because everything below reads the answer's body.
  ASSERT_EQ(r.codigo, CURLE_OK) << r.erro;
  EXPECT_EQ(r.status, 200);
  // Matching one continuous string also proves that retConsStatServ comes right after
  // nfeResultMsg, with no whitespace or other element between them.
  EXPECT_NE(r.corpo.find("<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                         "NFeStatusServico4\"><retConsStatServ"),
            std::string::npos)
      << r.corpo;
  const std::string ret = ElementoInteiro(r.corpo, "retConsStatServ");
  EXPECT_EQ(Campo(ret, "cStat"), "107");
  EXPECT_EQ(Campo(ret, "xMotivo"), "Serviço em Operação");
  EXPECT_EQ(Campo(ret, "tMed"), "1");
  // Thirteen characters cover the date and hour, as in "2026-01-05T10"; minutes and seconds are
  // left out because they may move on between the answer and this line.
  EXPECT_EQ(Campo(ret, "dhRecbto").substr(0, 13), AgoraLocal().substr(0, 13));
  EXPECT_EQ(ValidarXsd(ret, "retConsStatServ_v4.00.xsd", pasta.Caminho()), "");
}

TEST_F(TransporteTest, TlsExigeCertificadoDeClienteComCnpjValido) {
  const Identidades& ids = Identidades::Todas();
  struct Caso {
    const char* nome;
    const CredencialCliente* credencial;
    bool aceito;
  };
  // The self-signed `icp` is accepted because this server was started without --ca-clientes, so
  // having a CNPJ and being within its validity matters here, not who issued the certificate.
  const Caso casos[] = {{"sem certificado", nullptr, false},
                        {"sem CNPJ", &ids.semCnpj, false},
                        {"vencido", &ids.vencido, false},
                        {"ICP-Brasil de teste", &ids.icp, true},
                        {"emitido por uma AC", &ids.daCA, true}};
  for (const Caso& c : casos) {
    // A new client for each case forces a new handshake; a kept connection would go on using the
    // earlier certificate.
    ClienteHttps cliente = Cliente(c.credencial);
    const RespostaHttp r =
        cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()));
    if (c.aceito) {
      EXPECT_EQ(r.codigo, CURLE_OK) << c.nome << ": " << r.erro;
      EXPECT_EQ(Campo(r.corpo, "cStat"), "107") << c.nome;
    } else {
      // Refused in the handshake: no HTTP answer at all.
      EXPECT_NE(r.codigo, CURLE_OK) << c.nome;
      // A status still at 0 tells a refused handshake from an HTTP error answer, which would carry
      // a status.
      EXPECT_EQ(r.status, 0) << c.nome;
    }
  }
}

TEST_F(TransporteTest, ComCaDeClientesSoAceitaACadeiaDela) {
  const Identidades& ids = Identidades::Todas();
  // The client CA is a start-up argument, hence a separate process. With it, `icp`, which the
  // shared server accepts, is refused.
  ProcessoSimulador comCA({"--ca-clientes", ids.ca});
  const std::pair<const CredencialCliente*, bool> casos[] = {
      {&ids.daCA, true}, {&ids.outraCA, false}, {&ids.icp, false}, {nullptr, false}};
  for (const auto& [credencial, aceito] : casos) {
    ClienteHttps cliente(comCA.Porta(), comCA.ArquivoCA(), credencial);
    const RespostaHttp r =
        cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()));
    EXPECT_EQ(r.codigo == CURLE_OK, aceito) << (credencial ? credencial->cert : "nenhum");
  }
}

TEST_F(TransporteTest, Tls12ETls13) {
  for (long versao : {CURL_SSLVERSION_MAX_TLSv1_2, CURL_SSLVERSION_MAX_TLSv1_3}) {
    // Minimum and maximum are set to the same version; with a lower minimum, the 1.3 pass could
    // negotiate 1.2 and still succeed.
    ClienteHttps cliente(
        servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp,
        versao == CURL_SSLVERSION_MAX_TLSv1_3 ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2,
        versao);
    const RespostaHttp r =
        cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()));
    EXPECT_EQ(r.codigo, CURLE_OK) << r.erro;
  }
  // TLS 1.1 and older are refused.
  ClienteHttps antigo(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp,
                      CURL_SSLVERSION_TLSv1_0, CURL_SSLVERSION_MAX_TLSv1_1);
  EXPECT_NE(antigo.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()))
                .codigo,
            CURLE_OK);
}

TEST_F(TransporteTest, EnderecoEEnvelopeErradosTemARespostaDoServidorReal) {
  ClienteHttps cliente = Cliente();
  const std::string bom = Envelope("NFeStatusServico4", ConsStatServ());
  // Another state's file name for the same service is served too.
  EXPECT_EQ(Campo(cliente.Post("/ws/NfeStatusServico/NfeStatusServico4.asmx", bom).corpo, "cStat"),
            "107");
  // The envelope is the one just accepted, so only the path can cause the 404, and in the next
  // check only the content type can cause the 415.
  EXPECT_EQ(cliente.Post("/ws/NFeNaoExiste4.asmx", bom).status, 404);
  EXPECT_EQ(cliente.Post(Caminho("NFeStatusServico4"), bom, "text/plain").status, 415);

  struct Caso {
    std::string corpo;
    std::string codigo;
  };
  // In order: XML that is cut short, an envelope in the SOAP 1.1 namespace, a 1.2 envelope without
  // a Body, and a mismatched service namespace.
  const Caso faults[] = {
      {"<soap12:Envelope", "soap:Sender"},
      {"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/>"
       "</soap:Envelope>",
       "soap:VersionMismatch"},
      {"<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"/>",
       "soap:Sender"},
      // The body child in another service's namespace.
      {Envelope("NFeAutorizacao4", ConsStatServ()), "soap:Sender"},
  };
  for (const Caso& c : faults) {
    const RespostaHttp r = cliente.Post(Caminho("NFeStatusServico4"), c.corpo);
    EXPECT_EQ(r.status, 500) << c.corpo;
    EXPECT_EQ(Campo(r.corpo, "soap:Value"), c.codigo) << r.corpo;
    EXPECT_NE(r.corpo.find("<soap:Fault>"), std::string::npos);
  }
}

// Unlike the SOAP faults, a broken message rule is answered with HTTP 200 and the rejection inside
// the service's own return element.
TEST_F(TransporteTest, RegrasDaMensagemRespondidasNoRegistroDoServico) {
  ClienteHttps cliente = Cliente();
  struct Caso {
    std::string dados;
    std::string cStat;
    std::string motivo;  // beginning of xMotivo
  };
  const std::string prefixo = "<consStatServ xmlns:n=\"" + kNsNFe +
                              "\" versao=\"4.00\"><n:tpAmb>2</n:tpAmb></consStatServ>";
  // Several cases break more than one rule, so they also fix the order of the checks. The 588
  // message lacks cUF and xServ too, yet its whitespace must be reported before any schema
  // failure. In the 215 case cUF is missing, so the schema error names xServ, the element found in
  // its place.
  const Caso casos[] = {
      {ConsStatServ("1"), "252", "Rejeição: Ambiente informado diverge"},
      {ConsStatServ("2", "3.10"), "239", "Rejeição: Versão do arquivo XML não suportada"},
      {"<consStatServ xmlns=\"" + kNsNFe +
           "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServ>",
       "215", "Rejeição: Falha no schema XML: Element '{http://www.portalfiscal.inf.br/nfe}xServ'"},
      {"<consStatServ xmlns=\"" + kNsNFe +
           "\" versao=\"4.00\">\n  <tpAmb>2</tpAmb>\n</consStatServ>",
       "588", "Rejeição: Não é permitida a presença de caracteres de edição"},
      {"<n:consStatServ xmlns:n=\"" + kNsNFe + "\" versao=\"4.00\"/>", "404",
       "Rejeição: Uso de prefixo de namespace não permitido"},
      {"<consStatServ xmlns=\"urn:outro\" versao=\"4.00\"/>", "587",
       "Rejeição: Usar somente o namespace padrão"},
      {"<consStatServ xmlns=\"" + kNsNFe + "\"><tpAmb>2</tpAmb></consStatServ>", "517",
       "Rejeição: Falha no schema XML - inexiste atributo versao"},
      {"<consSitNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"/>", "516",
       "Rejeição: Falha no schema XML - inexiste a tag raiz"},
  };
  for (const Caso& c : casos) {
    const RespostaHttp r =
        cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", c.dados));
    EXPECT_EQ(r.status, 200) << c.dados;
    const std::string ret = ElementoInteiro(r.corpo, "retConsStatServ");
    EXPECT_EQ(Campo(ret, "cStat"), c.cStat) << c.dados << "\n" << r.corpo;
    // rfind from position 0 can match only at the start, so 0 means the reason begins with
    // `motivo`; whatever follows, such as the rest of a schema message, is free.
    EXPECT_EQ(Campo(ret, "xMotivo").rfind(c.motivo, 0), 0u) << Campo(ret, "xMotivo");
    EXPECT_EQ(ValidarXsd(ret, "retConsStatServ_v4.00.xsd", pasta.Caminho()), "") << ret;
  }
}

TEST_F(TransporteTest, LinhaDeRegistroPorPedidoEParadaLimpaPorSigterm) {
  ProcessoSimulador proprio;
  {
    // The inner block destroys the client, and with it the connection, before the server is told
    // to stop.
    ClienteHttps cliente(proprio.Porta(), proprio.ArquivoCA(), &Identidades::Todas().icp);
    ASSERT_EQ(
        cliente.Post(Caminho("NFeStatusServico4"), Envelope("NFeStatusServico4", ConsStatServ()))
            .codigo,
        CURLE_OK);
  }
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(proprio.Parar(), 0);
  // The limit is below the 10 s after which Parar gives up, so a slow stop fails even when the
  // exit status is 0.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(8));
  // Read only after the process has ended, so that its output is complete.
  const std::string saida = proprio.Saida();
  EXPECT_NE(saida.find(" NFeStatusServico4 - cStat=107 "), std::string::npos) << saida;
  // Nothing of a certificate is logged.
  EXPECT_EQ(saida.find("BEGIN"), std::string::npos);
}

}  // namespace
}  // namespace balcao::teste
