// The services after authorization, as a client sees them over HTTPS:
// asynchronous lots (103 -> 105 -> 104), consultation before and after a
// cancellation, events, voiding of number ranges, and what survives a restart.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "cli/RunCli.h"
#include "simulador/support/SimuladorTeste.h"

namespace balcao::teste {
namespace {

// Each test has its own folder, and the server keeps its data in "dados" under it, so calling
// Iniciar again in a test brings up a server with the same records. The documents derive from one
// signed by balcao-cli: Nota changes the number, and the helpers send the requests and cut out the
// element that the test judges.
class ServicosTest : public ::testing::Test {
 protected:
  void SetUp() override { Iniciar(); }
  // Arguments given here replace the default two seconds of processing time; they are not added to
  // it.
  void Iniciar(const std::vector<std::string>& argumentos = {"--tempo-processamento", "2"}) {
    servidor = std::make_unique<ProcessoSimulador>(argumentos, pasta.Caminho() + "/dados");
  }
  // Refusals by the service also come as HTTP 200 with a cStat, so any other status is a failure
  // of the exchange itself. The checks are not fatal: the body is returned even then, and the
  // caller's own checks report what is missing.
  std::string Pedir(const std::string& servico, const std::string& dados) {
    ClienteHttps cliente(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
    const RespostaHttp r = cliente.Post(Caminho(servico), Envelope(servico, dados));
    EXPECT_EQ(r.codigo, CURLE_OK) << r.erro;
    EXPECT_EQ(r.status, 200) << r.corpo;
    return r.corpo;
  }
  // Relies on the base document having number 7. The order matters: the new number changes the
  // access key, the key is part of the Id, and the signature covers the element with that Id, so
  // signing comes last. Two calls with the same number give the same key, since the date and cNF
  // stay those of the base.
  std::string Nota(int nNF) {
    std::string nfe = std::regex_replace(base(), std::regex("<nNF>7</nNF>"),
                                         "<nNF>" + std::to_string(nNF) + "</nNF>");
    return Reassinar(RecomporChave(nfe), Identidades::Todas().icp, pasta.Caminho());
  }
  // protNFe of a document authorized synchronously.
  std::string Autorizar(const std::string& nfe) {
    // The cStat is read from the protNFe, not from the lot around it. The element is returned
    // exactly as received, so that tests can compare it with what a later consultation gives.
    const std::string prot =
        ElementoInteiro(Pedir("NFeAutorizacao4", EnviNFe({nfe}, true)), "protNFe");
    EXPECT_EQ(Campo(prot, "cStat"), "100") << prot;
    return prot;
  }
  std::string Consultar(const std::string& chave) {
    return ElementoInteiro(
        Pedir("NFeConsultaProtocolo4", "<consSitNFe xmlns=\"" + kNsNFe +
                                           "\" versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR"
                                           "</xServ><chNFe>" +
                                           chave + "</chNFe></consSitNFe>"),
        "retConsSitNFe");
  }
  // The CNPJ written in the event is the store's whatever the credential, which lets a test sign
  // with another company's certificate and see the server notice the mismatch.
  std::string Evento(const std::string& chave, int tpEvento, int nSeq, const std::string& det,
                     const CredencialCliente& cred = Identidades::Todas().icp) {
    // The Id joins the event type, the key and a two-digit sequence: type 110111 and sequence 1
    // give "ID110111", the 44 characters of the key and "01", 54 in all.
    const std::string id =
        "ID" + std::to_string(tpEvento) + chave + (nSeq < 10 ? "0" : "") + std::to_string(nSeq);
    const std::string evento =
        "<evento xmlns=\"" + kNsNFe + "\" versao=\"1.00\"><infEvento Id=\"" + id +
        "\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>" + kCnpjLoja + "</CNPJ><chNFe>" + chave +
        "</chNFe><dhEvento>" + AgoraLocal(0, true) + "</dhEvento><tpEvento>" +
        std::to_string(tpEvento) + "</tpEvento><nSeqEvento>" + std::to_string(nSeq) +
        "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + det +
        "</detEvento></infEvento></evento>";
    // The event is signed alone, before it goes into the lot. Assinar puts the signature before
    // the last closing tag of what it receives, so signing the whole lot would place it outside
    // the event.
    const std::string lote = "<envEvento xmlns=\"" + kNsNFe +
                             "\" versao=\"1.00\"><idLote>1</idLote>" +
                             Assinar(evento, "infEvento", cred, pasta.Caminho()) + "</envEvento>";
    return ElementoInteiro(Pedir("NFeRecepcaoEvento4", lote), "retEnvEvento");
  }
  std::string Cancelar(const std::string& chave, const std::string& nProt) {
    return Evento(chave, 110111, 1,
                  "<descEvento>Cancelamento</descEvento><nProt>" + nProt +
                      "</nProt><xJust>Venda cancelada a pedido do cliente</xJust>");
  }
  // The range is not checked here, so that a test can also send an inverted one.
  std::string Inutilizar(int ini, int fin) {
    char id[64];
    // The Id repeats the fields below and must agree with them. For 60 to 69 it ends in "65001",
    // "000000060" and "000000069": model, three-digit series and the two numbers padded to nine.
    // The year is its last two digits, cut from the same local clock as the ano element.
    std::snprintf(id, sizeof id, "ID35%s%s65001%09d%09d", AgoraLocal().substr(2, 2).c_str(),
                  kCnpjLoja.c_str(), ini, fin);
    const std::string inut =
        "<inutNFe xmlns=\"" + kNsNFe + "\" versao=\"4.00\"><infInut Id=\"" + id +
        "\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ><cUF>35</cUF><ano>" +
        AgoraLocal().substr(2, 2) + "</ano><CNPJ>" + kCnpjLoja +
        "</CNPJ><mod>65</mod><serie>1"
        "</serie><nNFIni>" +
        std::to_string(ini) + "</nNFIni><nNFFin>" + std::to_string(fin) +
        "</nNFFin><xJust>Numeracao pulada por falha do sistema</xJust></infInut></inutNFe>";
    return ElementoInteiro(
        Pedir("NFeInutilizacao4",
              Assinar(inut, "infInut", Identidades::Todas().icp, pasta.Caminho())),
        "retInutNFe");
  }
  // xmlsec1 accepts the server's signature of a record, trusting line 2's file.
  void VerificarAssinaturaDoServidor(const std::string& registro, const std::string& elemento) {
    const std::string arquivo = Gravar(pasta.Caminho(), elemento + ".xml", registro);
    const auto [status, saida] =
        Executar("xmlsec1 --verify --trusted-pem '" + servidor->ArquivoCA() + "' --id-attr:Id " +
                 kNsNFe + ":" + elemento + " '" + arquivo + "'");
    EXPECT_EQ(status, 0) << saida << registro;
  }
  // Gives an empty string when the document has no such Id.
  static std::string ChaveDe(const std::string& nfe) {
    std::smatch m;
    std::regex_search(nfe, m, std::regex("Id=\"NFe([0-9]{44})\""));
    return m[1];
  }
  // Signed at the first use and kept for the whole run, so the tests share a single run of
  // balcao-cli. It must not be sent expecting a particular number: Nota makes the variants.
  static const std::string& base() {
    static PastaTemporaria* p = new PastaTemporaria();
    static const std::string nfe = NFCeAssinadaPeloCli(7, "20304050", p->Caminho());
    return nfe;
  }

  // Declared before the server on purpose: members are destroyed in reverse order, so the process
  // is stopped before the folder that holds its data goes.
  PastaTemporaria pasta;
  std::unique_ptr<ProcessoSimulador> servidor;
};

TEST_F(ServicosTest, LoteAssincrono103Depois105Depois104ComCadaProtocolo) {
  // Two documents, because a single NFC-e in an asynchronous lot is refused, as the end of this
  // test shows.
  const std::string lote = EnviNFe({Nota(11), Nota(12)}, false, 42);
  const std::string ret = ElementoInteiro(Pedir("NFeAutorizacao4", lote), "retEnviNFe");
  EXPECT_EQ(Campo(ret, "cStat"), "103") << ret;
  EXPECT_EQ(Campo(ret, "tMed"), "1");
  const std::string nRec = Campo(ret, "nRec");
  const std::string consReci = "<consReciNFe xmlns=\"" + kNsNFe +
                               "\" versao=\"4.00\"><tpAmb>2</tpAmb><nRec>" + nRec +
                               "</nRec></consReciNFe>";
  // Asked at once, well within the two seconds of processing, so the lot must still be pending.
  const std::string emProcessamento =
      ElementoInteiro(Pedir("NFeRetAutorizacao4", consReci), "retConsReciNFe");
  EXPECT_EQ(Campo(emProcessamento, "cStat"), "105") << emProcessamento;
  // Fifteen digits: the prefix 351 and twelve more.
  EXPECT_TRUE(std::regex_match(nRec, std::regex("351[0-9]{12}"))) << nRec;
  EXPECT_EQ(ValidarXsd(ret, "retEnviNFe_v4.00.xsd", pasta.Caminho()), "");
  EXPECT_EQ(ValidarXsd(emProcessamento, "retConsReciNFe_v4.00.xsd", pasta.Caminho()), "");

  // Polled as a client does, until the processing time has passed.
  std::string processado;
  // The limit turns a lot that stays at 105 into a failed check instead of an endless loop; 15 s
  // is ample for a processing time of 2 s.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    processado = ElementoInteiro(Pedir("NFeRetAutorizacao4", consReci), "retConsReciNFe");
  } while (Campo(processado, "cStat") == "105" && std::chrono::steady_clock::now() < limite);
  EXPECT_EQ(Campo(processado, "cStat"), "104") << processado;
  std::size_t autorizadas = 0;
  // The lot's own cStat is 104, so the 100s counted are those of the documents, one for each
  // protocol.
  for (auto p = processado.find("<cStat>100</cStat>"); p != std::string::npos;
       p = processado.find("<cStat>100</cStat>", p + 1))
    ++autorizadas;
  EXPECT_EQ(autorizadas, 2u) << processado;
  EXPECT_EQ(ValidarXsd(processado, "retConsReciNFe_v4.00.xsd", pasta.Caminho()), "");

  // The same request with a receipt number that the server did not give out.
  const std::string desconhecido =
      std::regex_replace(consReci, std::regex(nRec), "351999999999999");
  EXPECT_EQ(Campo(Pedir("NFeRetAutorizacao4", desconhecido), "cStat"), "106");
  // One NFC-e alone must go synchronously.
  EXPECT_EQ(Campo(Pedir("NFeAutorizacao4", EnviNFe({Nota(13)}, false)), "cStat"), "452");
}

TEST_F(ServicosTest, LoteCompactadoEmNfeDadosMsgZip) {
  // Pedir is not used here because it wraps the data in nfeDadosMsg, and this body needs the other
  // element.
  ClienteHttps cliente(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
  const RespostaHttp r =
      cliente.Post(Caminho("NFeAutorizacao4"), EnvelopeZip(EnviNFe({Nota(21)}, true)));
  EXPECT_EQ(Campo(ElementoInteiro(r.corpo, "protNFe"), "cStat"), "100") << r.corpo;
  // Eight Base64 characters hold six bytes, so "AAAAAAAA" overwrites the start of the gzip header
  // with zeros. The text is still valid Base64 of the same length: what fails is the
  // decompression.
  const RespostaHttp danificado = cliente.Post(
      Caminho("NFeAutorizacao4"), std::regex_replace(EnvelopeZip(EnviNFe({Nota(22)}, true)),
                                                     std::regex("<nfeDadosMsgZip([^>]*)>[^<]{8}"),
                                                     "<nfeDadosMsgZip$1>AAAAAAAA"));
  EXPECT_EQ(Campo(danificado.corpo, "cStat"), "243") << danificado.corpo;
}

TEST_F(ServicosTest, ConsultaAntesEDepoisDoCancelamentoEEventosRecusados) {
  const std::string nfe = Nota(31);
  const std::string prot = Autorizar(nfe);
  const std::string chave = Campo(prot, "chNFe");
  const std::string nProt = Campo(prot, "nProt");

  const std::string autorizada = Consultar(chave);
  EXPECT_EQ(Campo(autorizada, "cStat"), "100");
  EXPECT_EQ(ElementoInteiro(autorizada, "protNFe"), prot);
  EXPECT_EQ(ValidarXsd(autorizada, "retConsSitNFe_v4.00.xsd", pasta.Caminho()), "");

  // Refusals that leave the document authorized.
  const std::string protErrado =
      Evento(chave, 110111, 1,
             "<descEvento>Cancelamento</descEvento><nProt>135000000000001"
             "</nProt><xJust>Venda cancelada a pedido do cliente</xJust>");
  EXPECT_EQ(Campo(ElementoInteiro(protErrado, "retEvento"), "cStat"), "222") << protErrado;
  const std::string outroCnpj =
      Evento(chave, 110111, 1,
             "<descEvento>Cancelamento</descEvento><nProt>" + nProt +
                 "</nProt><xJust>Venda cancelada a pedido do cliente</xJust>",
             Identidades::Todas().outroCnpj);
  EXPECT_EQ(Campo(ElementoInteiro(outroCnpj, "retEvento"), "cStat"), "213");

  // The lot answers 128 and the event inside it 135. Campo takes the first match, so the event's
  // result has to be read from its own retEvento.
  const std::string cancelamento = Cancelar(chave, nProt);
  EXPECT_EQ(Campo(cancelamento, "cStat"), "128") << cancelamento;
  const std::string retEvento = ElementoInteiro(cancelamento, "retEvento");
  EXPECT_EQ(Campo(retEvento, "cStat"), "135") << retEvento;
  EXPECT_EQ(Campo(retEvento, "xMotivo"), "Evento registrado e vinculado a NF-e");
  EXPECT_EQ(ValidarXsd(cancelamento, "retEnvEventoCancNFe_v1.00.xsd", pasta.Caminho()), "");
  VerificarAssinaturaDoServidor(retEvento, "infEvento");

  // The status is now that of the cancellation, and the event returned carries the protocol number
  // given when it was registered.
  const std::string cancelada = Consultar(chave);
  EXPECT_EQ(Campo(cancelada, "cStat"), "101") << cancelada;
  EXPECT_EQ(Campo(cancelada, "xMotivo"), "Cancelamento de NF-e homologado");
  EXPECT_NE(cancelada.find("<procEventoNFe"), std::string::npos);
  EXPECT_EQ(Campo(ElementoInteiro(cancelada, "retEvento"), "nProt"), Campo(retEvento, "nProt"));
  EXPECT_EQ(ValidarXsd(cancelada, "retConsSitNFe_v4.00.xsd", pasta.Caminho()), "");

  struct Caso {
    const char* nome;
    std::string chave;
    int tpEvento;
    std::string det;
    const char* cStat;
  };
  const std::string cce =
      "<descEvento>Carta de Correcao</descEvento><xCorrecao>Endereco do "
      "destinatario corrigido</xCorrecao><xCondUso>A Carta de Correcao e "
      "disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de "
      "dezembro de 1970 e pode ser utilizada para regularizacao de erro "
      "ocorrido na emissao de documento fiscal, desde que o erro nao esteja "
      "relacionado com: I - as variaveis que determinam o valor do imposto "
      "tais como: base de calculo, aliquota, diferenca de preco, quantidade, "
      "valor da operacao ou da prestacao; II - a correcao de dados "
      "cadastrais que implique mudanca do remetente ou do destinatario; III "
      "- a data de emissao ou de saida.</xCondUso>";
  // Changes the last digit and nothing else: 9 becomes 0 and any other becomes 9, so it always
  // differs from the right one.
  const std::string digitoErrado = chave.substr(0, 43) + (chave[43] == '9' ? "0" : "9");
  // These depend on the cancellation made above: the first repeats it, the second tries to correct
  // a document that is no longer in force. The third is stopped by its key, whose check digit does
  // not match.
  const Caso casos[] = {
      {"cancelamento repetido", chave, 110111,
       "<descEvento>Cancelamento</descEvento><nProt>" + nProt +
           "</nProt><xJust>Venda cancelada a pedido do cliente</xJust>",
       "573"},
      {"carta de correção de nota cancelada", chave, 110110, cce, "580"},
      {"dígito da chave errado", digitoErrado, 110111,
       "<descEvento>Cancelamento</descEvento><nProt>" + nProt +
           "</nProt><xJust>Venda cancelada a pedido do cliente</xJust>",
       "236"},
  };
  for (const Caso& c : casos) {
    const std::string ret = Evento(c.chave, c.tpEvento, 1, c.det);
    EXPECT_EQ(Campo(ElementoInteiro(ret, "retEvento"), "cStat"), c.cStat) << c.nome << "\n" << ret;
    EXPECT_EQ(ValidarXsd(ret, "retEnvEvento_v1.00.xsd", pasta.Caminho()), "") << ret;
  }
}

TEST_F(ServicosTest, ChaveDesconhecida217CartaDeCorrecao135ECancelamentoForaDoPrazo501) {
  // A well-formed key that the server never authorized.
  const std::string chaveNova = ChaveDe(Nota(43));
  EXPECT_EQ(Campo(Consultar(chaveNova), "cStat"), "217");
  // The invented protocol number does not matter: the unknown key decides the answer.
  EXPECT_EQ(Campo(ElementoInteiro(Cancelar(chaveNova, "135000000000001"), "retEvento"), "cStat"),
            "217");

  const std::string prot = Autorizar(Nota(44));
  const std::string cce =
      Evento(Campo(prot, "chNFe"), 110110, 1,
             "<descEvento>Carta de Correcao</descEvento><xCorrecao>Endereco "
             "corrigido no cadastro</xCorrecao><xCondUso>A Carta de Correcao e "
             "disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de "
             "15 de dezembro de 1970 e pode ser utilizada para regularizacao de "
             "erro ocorrido na emissao de documento fiscal, desde que o erro "
             "nao esteja relacionado com: I - as variaveis que determinam o "
             "valor do imposto tais como: base de calculo, aliquota, diferenca "
             "de preco, quantidade, valor da operacao ou da prestacao; II - a "
             "correcao de dados cadastrais que implique mudanca do remetente "
             "ou do destinatario; III - a data de emissao ou de saida."
             "</xCondUso>");
  EXPECT_EQ(Campo(ElementoInteiro(cce, "retEvento"), "cStat"), "135") << cce;

  // With no time to cancel an NFC-e, every cancellation is late.
  Iniciar({"--prazo-cancelamento", "0"});
  // More than a second must pass since the authorization, so that the elapsed time exceeds zero
  // even when counted in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const std::string tarde = Cancelar(Campo(prot, "chNFe"), Campo(prot, "nProt"));
  EXPECT_EQ(Campo(ElementoInteiro(tarde, "retEvento"), "cStat"), "501") << tarde;
}

TEST_F(ServicosTest, InutilizacaoDeFaixas) {
  // Number 50 is in use from here on, which the range 48 to 52 below runs into.
  const std::string prot = Autorizar(Nota(50));
  const std::string ret = Inutilizar(60, 69);
  EXPECT_EQ(Campo(ret, "cStat"), "102") << ret;
  EXPECT_EQ(Campo(ret, "xMotivo"), "Inutilização de número homologado");
  EXPECT_EQ(ValidarXsd(ret, "retInutNFe_v4.00.xsd", pasta.Caminho()), "");
  VerificarAssinaturaDoServidor(ret, "infInut");

  // Repeating the same range is refused, and the answer names the protocol of the first voiding.
  const std::string mesma = Inutilizar(60, 69);
  EXPECT_EQ(Campo(mesma, "cStat"), "563") << mesma;
  EXPECT_EQ(Campo(mesma, "nProt"), Campo(ret, "nProt"));
  EXPECT_EQ(ValidarXsd(mesma, "retInutNFe_v4.00.xsd", pasta.Caminho()), "");
  // 65 to 70 shares 65 to 69 with the voided range without being equal to it, 48 to 52 contains
  // the authorized 50, and 80 to 70 ends before it begins. Each gets its own code.
  EXPECT_EQ(Campo(Inutilizar(65, 70), "cStat"), "256");
  EXPECT_EQ(Campo(Inutilizar(48, 52), "cStat"), "241");
  EXPECT_EQ(Campo(Inutilizar(80, 70), "cStat"), "224");
  // A voided number cannot be authorized.
  const std::string voided =
      ElementoInteiro(Pedir("NFeAutorizacao4", EnviNFe({Nota(61)}, true)), "protNFe");
  EXPECT_EQ(Campo(voided, "cStat"), "206") << voided;
}

TEST_F(ServicosTest, ReinicioMantemNotasCertificadoENumeracao) {
  const std::string prot = Autorizar(Nota(70));
  const std::string ca = ReadAll(servidor->ArquivoCA());
  // Stopped explicitly, so that the exit status can be checked and the first process has ended
  // before another opens its data.
  EXPECT_EQ(servidor->Parar(), 0);

  Iniciar();
  // A client that already trusts the certificate file can go on using it after the restart.
  EXPECT_EQ(ReadAll(servidor->ArquivoCA()), ca);
  const std::string consulta = Consultar(Campo(prot, "chNFe"));
  EXPECT_EQ(Campo(consulta, "cStat"), "100");
  EXPECT_EQ(ElementoInteiro(consulta, "protNFe"), prot);
  const std::string outro = Autorizar(Nota(71));
  // The numbers are compared as text, which agrees with their numeric order as long as they have
  // the same length.
  EXPECT_GT(Campo(outro, "nProt"), Campo(prot, "nProt"));
  // Number 70 built again has the same key as before the restart, so it is a duplicate and not a
  // new document.
  EXPECT_EQ(Campo(ElementoInteiro(Pedir("NFeAutorizacao4", EnviNFe({Nota(70)}, true)), "protNFe"),
                  "cStat"),
            "204");
}

}  // namespace
}  // namespace balcao::teste
