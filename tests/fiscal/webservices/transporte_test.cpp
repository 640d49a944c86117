// The common call: the SOAP envelope and the request checked by the
// authority's schema, the unwrapping of answers in their different shapes,
// the request and answer files, the error texts, the size limit and the
// refusal of document type declarations; the service status on top of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fiscal/model/DFeException.h"
#include "support/AutoridadeTeste.h"

namespace balcao {
namespace {

using teste::EnvelopeResposta;
using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;
using teste::Pedido;

// The text "107" occurs first inside cStat, which the test of a stopped service relies on when it
// replaces that first match with "108". The rest of the answer, xMotivo included, then stays as it
// is here.
const char* const kRetStatus =
    "<retConsStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</"
    "tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>107</cStat><xMotivo>Serviço em "
    "Operação</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:30:05-03:00</dhRecbto><tMed>1</"
    "tMed></retConsStatServ>";

// GoogleTest builds a new fixture object for each test, so the recorded requests, the settings and
// the responder set through the component do not carry over from one test to the next.
class TransporteTest : public ::testing::Test {
 protected:
  teste::ComponenteComAutoridade a;

  // Returns an empty string when xmllint accepts the XML and the tool's own output when it
  // refuses, so a comparison with "" prints the schema error on failure. The scratch file lies
  // beside the GERADAS folder, not in it, and is overwritten by the next call.
  std::string RecusaDoXmllint(const std::string& xml, const std::string& esquema) {
    const std::string arquivo = a.pasta.Caminho() + "pedido.xml";
    GravarArquivo(arquivo, xml);
    std::string saida;
    const int r =
        Executar("xmllint --noout --schema " + teste::kSchemas + esquema + " " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }
};

TEST_F(TransporteTest, StatusViajaNoEnvelopeSoap12ESemCabecalho) {
  a.c.Configuracoes().Geral().Salvar = true;
  a.c.Configuracoes().WebServices().Salvar = true;
  a.c.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
  // Stands in for the authority: the two int references are left untouched, so the call sees a
  // normal answer with no transport error.
  a.responder = [](const Pedido&, int&, int&) {
    return EnvelopeResposta("NFeStatusServico4", kRetStatus);
  };
  TNFeStatusServico& s = a.ws.StatusServico();
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(s.cStat, 107);
  EXPECT_EQ(s.xMotivo, "Serviço em Operação");
  EXPECT_EQ(s.TMed, 1);
  // With AjustaAguardaConsultaRet on, the tMed of the answer sets the wait: tMed 1 becomes 1000.
  EXPECT_EQ(a.c.Configuracoes().WebServices().AguardarConsultaRet, 1000);
  EXPECT_EQ(a.c.Status(), TStatusNFe::stIdle);

  // The assertion ends the test when the count is wrong, before pedidos[0] is read from a vector
  // that may be empty.
  ASSERT_EQ(a.pedidos.size(), 1u);
  const Pedido& p = a.pedidos[0];
  EXPECT_EQ(p.url, "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx");
  EXPECT_EQ(p.soapAction,
            "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
  // The whole text is compared, so a soap12:Header, an XML declaration inside the body or a
  // changed order of elements would fail here.
  EXPECT_EQ(p.envelope,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><consStatServ "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
            "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ></"
            "nfeDadosMsg></soap12:Body></soap12:Envelope>");

  // The request file holds the request alone; the authority's schema takes it.
  std::string pedido, resposta, pedidoSoap, respostaSoap;
  for (const auto& e : std::filesystem::directory_iterator(a.pasta.Caminho() + "GERADAS")) {
    const std::string nome = e.path().filename().string();
    // A file name must be exactly 14 digits followed by something else. A name of 14 characters or
    // fewer yields 0 and ends the test here, before substr(14) could throw on it.
    ASSERT_EQ(nome.size() > 14 ? nome.find_first_not_of("0123456789") : 0, 14u) << nome;
    const std::string resto = nome.substr(14);
    // The folder is listed in no particular order, so files are told apart by their full suffix. A
    // search for "-sta.xml" at the end of the name would not do, since "-ped-sta.xml" ends the
    // same way.
    if (resto == "-ped-sta.xml") pedido = LerArquivo(e.path().string());
    if (resto == "-sta.xml") resposta = LerArquivo(e.path().string());
    if (resto == "-ped-sta-soap.xml") pedidoSoap = LerArquivo(e.path().string());
    if (resto == "-sta-soap.xml") respostaSoap = LerArquivo(e.path().string());
  }
  // If no file had the wanted suffix, the string is still empty, and xmllint refuses an empty
  // document, so a missing file fails too.
  EXPECT_EQ(RecusaDoXmllint(pedido, "consStatServ_v4.00.xsd"), "");
  EXPECT_NE(resposta.find("<cStat>107</cStat>"), std::string::npos) << resposta;
  EXPECT_NE(pedidoSoap.find("<soap12:Envelope"), std::string::npos);
  // The prefix is soap here and soap12 in the request: the answer is stored with the envelope it
  // arrived in.
  EXPECT_NE(respostaSoap.find("<soap:Envelope"), std::string::npos);
  EXPECT_EQ(RecusaDoXmllint(resposta, "retConsStatServ_v4.00.xsd"), "");
}

// The answer's XML arrives under several element names, with or without the
// ns2 prefix, as elements or escaped as text.
TEST(ExtrairRetornoWSTest, FormasDeResposta) {
  // Any of these names may wrap the content. The cases show that the match ignores case, that
  // surrounding line breaks and blanks are trimmed, that escaped content comes back still escaped,
  // and that a page with none of the names gives an empty string.
  const std::vector<std::string> nomes = {"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult",
                                          "nfeResultMsg"};
  struct Caso {
    const char* resposta;
    const char* esperado;
  } casos[] = {
      {"<s:Body><nfeResultMsg xmlns=\"x\"><a>1</a></nfeResultMsg></s:Body>", "<a>1</a>"},
      {"<s:Body><ns2:nfeResultMsg xmlns:ns2=\"x\"><a>2</a></ns2:nfeResultMsg></s:Body>",
       "<a>2</a>"},
      {"<Body><nfeStatusServicoNF2Result>\n  <a>3</a>\n</nfeStatusServicoNF2Result></Body>",
       "<a>3</a>"},
      {"<NFERESULTMSG>&lt;a&gt;4&lt;/a&gt;</NFERESULTMSG>", "&lt;a&gt;4&lt;/a&gt;"},
      {"<html>erro</html>", ""},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ExtrairRetornoWS(c.resposta, nomes), c.esperado) << c.resposta;
  }
  // Unescaping is this separate second step, and it knows HTML names such as &ccedil; besides the
  // XML ones.
  EXPECT_EQ(DecodificarRetornoWS("&lt;xMotivo&gt;Servi&ccedil;o&lt;/xMotivo&gt;"),
            "<xMotivo>Serviço</xMotivo>");
}

TEST(DecodificarRetornoWSTest, RecusaDTDEntidadesERespostaGrande) {
  // The second text holds its DOCTYPE in escaped form, so a check made just on the raw text would
  // let it through. The third has an ENTITY and no DOCTYPE, so either word must be enough.
  for (const char* texto : {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
                            "&lt;!DOCTYPE r&gt;&lt;r/&gt;", "<!ENTITY a \"b\">"}) {
    try {
      DecodificarRetornoWS(texto);
      ADD_FAILURE() << texto;
    } catch (const EDFeException& e) {
      EXPECT_NE(std::string(e.what()).find("DOCTYPE ou ENTITY"), std::string::npos);
    }
  }
  // One byte over the limit. The content is nothing but blanks, so size is the sole ground for
  // refusal, as the 1000 blanks accepted below confirm.
  const std::string grande(kTamanhoMaximoRespostaWS + 1, ' ');
  EXPECT_THROW(DecodificarRetornoWS(grande), EDFeException);
  EXPECT_NO_THROW(DecodificarRetornoWS(std::string(1000, ' ')));
}

TEST_F(TransporteTest, RespostasSemConteudoETextosDeErro) {
  struct Caso {
    std::string resposta;
    int interno;
    std::string mensagem;
  } casos[] = {
      {"", 0,
       "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\n"
       "Erro ao obter resposta do webservice."},
      {"<html>Bad gateway</html>", 0,
       "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\n"
       "Erro ao obter resposta do webservice.\r\n<html>Bad gateway</html>"},
      {"", 12002,
       "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\n"
       "Erro ao Transmitir"},
  };
  for (const Caso& caso : casos) {
    // The row's interno is handed back as the internal error code. With 12002 the text ends in
    // "Erro ao Transmitir"; with 0 the body counts, and an unrecognised one is appended after the
    // message.
    a.responder = [&](const Pedido&, int&, int& interno) {
      interno = caso.interno;
      return caso.resposta;
    };
    try {
      a.ws.StatusServico().Executar();
      ADD_FAILURE() << caso.mensagem;
    } catch (const EDFeException& e) {
      EXPECT_EQ(e.what(), caso.mensagem);
    }
    // The component must be idle again after an exception too, or the next row would start from a
    // busy state.
    EXPECT_EQ(a.c.Status(), TStatusNFe::stIdle);
  }

  // A log hook that handles the error makes the call return false.
  std::string log;
  // The hook receives ordinary progress messages as well, so it marks as handled just those that
  // start with "ERRO: ".
  a.c.OnGerarLog = [&](const std::string& msg, bool& tratado) {
    log += msg + "\n";
    tratado = msg.rfind("ERRO: ", 0) == 0;
  };
  // The same empty answer raised an exception in the first row above; the hook is what turns it
  // into a false result.
  a.responder = [](const Pedido&, int&, int&) { return std::string(); };
  EXPECT_FALSE(a.ws.StatusServico().Executar());
  EXPECT_NE(log.find("Inicio TNFeStatusServico"), std::string::npos);
  EXPECT_NE(log.find("ERRO: WebService Consulta Status"), std::string::npos);
}

TEST_F(TransporteTest, StatusForaDeOperacaoNaoELevantado) {
  std::string ret = kRetStatus;
  ret.replace(ret.find("107"), 3, "108");
  a.responder = [&](const Pedido&, int&, int&) {
    return EnvelopeResposta("NFeStatusServico4", ret);
  };
  // Code 108 makes the call return false without an exception. The next lines ask StatusServico()
  // again, so they also need it to give back the object that holds the parsed result.
  EXPECT_FALSE(a.ws.StatusServico().Executar());
  EXPECT_EQ(a.ws.StatusServico().cStat, 108);
  EXPECT_EQ(a.ws.StatusServico().Msg, "Serviço em Operação\r\n");
}

// A status answer of another program, with the older body element name.
TEST_F(TransporteTest, RespostaDeOutroProgramaComNomeAntigo) {
  // The fixture is returned without EnvelopeResposta because it already has its own envelope.
  const std::string fixture = LerArquivo(teste::kShared + "/fixtures/xml/retConsStatServ.xml");
  a.responder = [&](const Pedido&, int&, int&) { return fixture; };
  EXPECT_TRUE(a.ws.StatusServico().Executar());
  EXPECT_EQ(a.ws.StatusServico().versao, "3.10");
  EXPECT_EQ(a.ws.StatusServico().verAplic, "SP_NFE_PL_008f");
}

}  // namespace
}  // namespace balcao
