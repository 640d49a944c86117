// Synchronous authorization of NFC-e by sefaz-sim: a document signed by
// balcao-cli comes back with a protNFe the xmlsec1 command verifies; altered,
// unsigned, schema-invalid or inconsistent documents come back with the
// authority's rejection codes.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "simulador/support/SimuladorTeste.h"

namespace balcao::teste {
namespace {

// One simulator process and one base document serve every test here, and the simulator remembers
// what it authorized. A test that expects an authorization therefore needs a document number no
// other test uses: 7 is the base, and 101 to 109, 120, 200, 300, 301 and 308 are taken.
class AutorizacaoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    servidor = new ProcessoSimulador();
    arquivos = new PastaTemporaria();
    // Needs the temporary folder, so it must come after the line that creates it.
    base = new std::string(NFCeAssinadaPeloCli(7, "20304050", arquivos->Caminho()));
  }
  static void TearDownTestSuite() {
    delete servidor;
    delete base;
    delete arquivos;
  }
  // The answer's retEnviNFe to a synchronous lot of one document.
  static std::string Autorizar(const std::string& nfe) {
    ClienteHttps cliente(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
    const RespostaHttp r =
        cliente.Post(Caminho("NFeAutorizacao4"), Envelope("NFeAutorizacao4", EnviNFe({nfe}, true)));
    // A rejection is no transport failure: it arrives with HTTP status 200 and its code inside the
    // body. These checks only make sure an answer came at all.
    EXPECT_EQ(r.codigo, CURLE_OK) << r.erro;
    EXPECT_EQ(r.status, 200) << r.corpo;
    return ElementoInteiro(r.corpo, "retEnviNFe");
  }
  // A copy of the base document with one change, a new number and key, signed again.
  static std::string Variante(int nNF, const std::function<std::string(std::string)>& mudar,
                              const CredencialCliente& cred = Identidades::Todas().icp) {
    // The pattern matches the base document's number 7 alone, so a base made with another number
    // would pass through unchanged.
    std::string nfe = std::regex_replace(*base, std::regex("<nNF>7</nNF>"),
                                         "<nNF>" + std::to_string(nNF) + "</nNF>");
    // The order matters. The change may touch fields that are part of the access key, such as cNF,
    // so the key is composed after it. The signature covers the result and has to come last.
    nfe = RecomporChave(mudar(nfe));
    return Reassinar(nfe, cred, arquivos->Caminho());
  }
  static inline ProcessoSimulador* servidor = nullptr;
  static inline PastaTemporaria* arquivos = nullptr;
  static inline std::string* base = nullptr;
};

TEST_F(AutorizacaoTest, NFCeDoBalcaoCliAutorizadaComProtocoloAssinadoPeloServidor) {
  const std::string ret = Autorizar(*base);
  // There are two levels of status: 104 says the lot was processed, and the result for the
  // document is the cStat inside protNFe, 100 here. Reading cStat from the whole answer gives the
  // lot's.
  EXPECT_EQ(Campo(ret, "cStat"), "104") << ret;
  EXPECT_EQ(Campo(ret, "xMotivo"), "Lote processado");
  EXPECT_EQ(ValidarXsd(ret, "retEnviNFe_v4.00.xsd", arquivos->Caminho()), "") << ret;

  const std::string prot = ElementoInteiro(ret, "protNFe");
  const std::string nProt = Campo(prot, "nProt");
  EXPECT_EQ(Campo(prot, "cStat"), "100");
  EXPECT_EQ(Campo(prot, "xMotivo"), "Autorizado o uso da NF-e");
  // 15 digits in all: the fixed 135 and 12 more.
  EXPECT_TRUE(std::regex_match(nProt, std::regex("135[0-9]{12}"))) << nProt;
  std::smatch id;
  ASSERT_TRUE(std::regex_search(*base, id, std::regex("Id=\"NFe([0-9]{44})\"")));
  EXPECT_EQ(Campo(prot, "chNFe"), id[1].str());
  // The protocol repeats the digest from the document's signature, which ties it to that exact
  // content and not just to its key.
  EXPECT_EQ(Campo(prot, "digVal"), Campo(*base, "DigestValue"));
  // The letters in front are needed because an XML ID may not start with a digit.
  EXPECT_NE(prot.find("<infProt Id=\"ID" + nProt + "\">"), std::string::npos);

  // The protocol's signature holds for an outside verifier that trusts the
  // file the server printed.
  // (The protNFe declares its namespace itself, so it stands alone.)
  const std::string arquivo = Gravar(arquivos->Caminho(), "prot.xml", prot);
  // Without a DTD xmlsec1 does not know that Id is an ID attribute. The option tells it so for
  // infProt; otherwise the signature's reference could not be resolved.
  const auto [status, saida] = Executar("xmlsec1 --verify --trusted-pem '" + servidor->ArquivoCA() +
                                        "' --id-attr:Id " + kNsNFe + ":infProt '" + arquivo + "'");
  EXPECT_EQ(status, 0) << saida;

  // And the nfeProc of document and protocol is what the authority's schema accepts.
  const std::string proc =
      "<nfeProc xmlns=\"" + kNsNFe + "\" versao=\"4.00\">" + *base + prot + "</nfeProc>";
  // Document and protocol are pasted in as text, so neither may start with an XML declaration,
  // which is allowed only at the very beginning of a file.
  EXPECT_EQ(ValidarXsd(proc, "procNFe_v4.00.xsd", arquivos->Caminho()), "");
}

TEST_F(AutorizacaoTest, AssinaturaAlteradaOuAusenteOuForaDoPadrao) {
  const std::string alterado =
      std::regex_replace(*base, std::regex("<natOp>VENDA"), "<natOp>TROCA");
  // The content changed after signing, so its digest no longer matches the one in the signature.
  EXPECT_EQ(Campo(ElementoInteiro(Autorizar(alterado), "protNFe"), "cStat"), "297");

  // Placeholder values, as an unsigned document written with an empty signature record has.
  std::string semValor = std::regex_replace(
      *base, std::regex("<SignatureValue>[^<]*</SignatureValue>"),
      "<SignatureValue>Qm9hIHRhcmRlLCBlc3RhIOkgdW1hIGFzc2luYXR1cmEgZGUgdGVzdGUgZG8gQmFsY+NvLg==</"
      "SignatureValue>");
  // Here the content and its digest still agree and only the signature value is wrong, so this
  // covers the other half of the verification.
  EXPECT_EQ(Campo(ElementoInteiro(Autorizar(semValor), "protNFe"), "cStat"), "297");

  // Without the Signature element the lot fails the schema.
  const std::string semAssinatura =
      std::regex_replace(*base, std::regex("<Signature .*</Signature>"), "");
  // The dot in the pattern does not match a line break, so the removal works only while the
  // signature stands on one line.
  const std::string ret = Autorizar(semAssinatura);
  EXPECT_EQ(Campo(ret, "cStat"), "225");
  EXPECT_NE(Campo(ret, "xMotivo").find("Signature"), std::string::npos) << ret;
  // A lot that fails the schema is refused as a whole: 225 stands at the lot's level and there is
  // no protocol for the document.
  EXPECT_EQ(ElementoInteiro(ret, "protNFe"), "");

  // A reference to another element than infNFe is not the system's pattern.
  const std::string outraUri = std::regex_replace(*base, std::regex("URI=\"#NFe"), "URI=\"#X");
  // Changing the reference also breaks the signature over SignedInfo. Getting 298 and not 297
  // shows that the form of the signature is checked before its value.
  EXPECT_EQ(Campo(ElementoInteiro(Autorizar(outraUri), "protNFe"), "cStat"), "298");
}

TEST_F(AutorizacaoTest, EsquemaInvalidoRecusadoCom225EARazao) {
  // The document is not signed again after the removal. 225 is still the answer, because the
  // schema check comes before the signature check.
  const std::string semNatOp = std::regex_replace(*base, std::regex("<natOp>[^<]*</natOp>"), "");
  const std::string ret = Autorizar(semNatOp);
  EXPECT_EQ(Campo(ret, "cStat"), "225") << ret;
  // The schema error names mod, the element found in the place where natOp was expected.
  EXPECT_EQ(Campo(ret, "xMotivo"),
            "Rejeição: Falha no Schema XML do lote de NFe: Element "
            "'{http://www.portalfiscal.inf.br/nfe}mod': This element is not expected. Expected is "
            "( {http://www.portalfiscal.inf.br/nfe}natOp ).");
  // The rejection must itself be a valid answer under the schema.
  EXPECT_EQ(ValidarXsd(ret, "retEnviNFe_v4.00.xsd", arquivos->Caminho()), "") << ret;
}

TEST_F(AutorizacaoTest, ConferenciasDoDocumento) {
  const Identidades& ids = Identidades::Todas();
  auto trocar = [](const std::string& tag, const std::string& valor) {
    // Captures copies of the tag and the value, because the returned function runs inside
    // Variante, after this call has ended.
    return [=](std::string nfe) {
      // Replaces the first occurrence only, so the same tag further down in the document keeps its
      // value.
      return std::regex_replace(nfe, std::regex("<" + tag + ">[^<]*</" + tag + ">"),
                                "<" + tag + ">" + valor + "</" + tag + ">",
                                std::regex_constants::format_first_only);
    };
  };
  struct Caso {
    const char* nome;
    std::string nfe;
    const char* cStat;
  };
  // Each variant is signed again, so a rejection comes from the rule under test and not from a
  // broken signature; the first case, signed again with no change, proves that signing itself does
  // no harm. All documents are built before the first is sent, and the two time cases lie 600
  // seconds to either side of that moment. 00000104 is the number 104 filled to the eight digits
  // of cNF.
  const Caso casos[] = {
      {"assinado de novo, sem mudança", Variante(101, [](std::string n) { return n; }), "100"},
      {"certificado de outro CNPJ",
       Variante(
           102, [](std::string n) { return n; }, ids.outroCnpj),
       "213"},
      {"ambiente de produção", Variante(103, trocar("tpAmb", "1")), "252"},
      {"cNF igual ao nNF", Variante(104, trocar("cNF", "00000104")), "897"},
      {"cNF sequência", Variante(105, trocar("cNF", "12345678")), "897"},
      {"cNF repetido", Variante(106, trocar("cNF", "44444444")), "897"},
      {"emitida há 10 minutos", Variante(107, trocar("dhEmi", AgoraLocal(-600, true))), "704"},
      {"emitida daqui a 10 minutos", Variante(108, trocar("dhEmi", AgoraLocal(600, true))), "703"},
      {"sem QR Code",
       Variante(109,
                [](std::string n) {
                  return std::regex_replace(n, std::regex("<infNFeSupl>.*</infNFeSupl>"), "");
                }),
       "394"},
  };
  for (const Caso& c : casos) {
    const std::string ret = Autorizar(c.nfe);
    EXPECT_EQ(Campo(ret, "cStat"), "104") << c.nome << "\n" << ret;
    // The lot stays at 104 even when the document is refused; the rejection shows only in protNFe.
    EXPECT_EQ(Campo(ElementoInteiro(ret, "protNFe"), "cStat"), c.cStat) << c.nome << "\n" << ret;
  }

  // Key fields changed after the key was composed.
  std::string nfe =
      RecomporChave(std::regex_replace(*base, std::regex("<nNF>7</nNF>"), "<nNF>120</nNF>"));
  // The series changes from 1 to 2 while the key still holds 1. The document is signed again
  // afterwards, so the mismatch between key and fields is all that is left to find.
  const std::string semChave =
      std::regex_replace(nfe, std::regex("<serie>1</serie>"), "<serie>2</serie>");
  EXPECT_EQ(Campo(ElementoInteiro(Autorizar(Reassinar(semChave, ids.icp, arquivos->Caminho())),
                                  "protNFe"),
                  "cStat"),
            "502");
  // A check digit that does not match, written the same in cDV and Id.
  const std::string dv = Campo(nfe, "cDV");
  // Gives another single digit in every case: 4 becomes 5, and 9 wraps to 0 so that the key keeps
  // its 44 digits.
  const std::string outroDv = dv == "9" ? "0" : std::to_string(std::stoi(dv) + 1);
  std::string digito =
      std::regex_replace(nfe, std::regex("<cDV>" + dv + "</cDV>"), "<cDV>" + outroDv + "</cDV>");
  // Skips the 7 characters of Id="NFe and then 43 digits, which lands on the 44th and last digit
  // of the key. With cDV and Id changed alike, the two still agree and only the check digit's
  // calculation fails, hence 253 and not 502.
  digito.replace(digito.find("Id=\"NFe") + 7 + 43, 1, outroDv);
  EXPECT_EQ(
      Campo(ElementoInteiro(Autorizar(Reassinar(digito, ids.icp, arquivos->Caminho())), "protNFe"),
            "cStat"),
      "253");
}

TEST_F(AutorizacaoTest, ContingenciaEnviadaDepoisDeSeteDiasAutorizadaForaDePrazo) {
  struct Caso {
    int dias;
    const char* cStat;
    const char* xMotivo;
  };
  // One day and eight days lie on either side of the seven-day limit. Both are authorizations; the
  // late one differs in its code and its message.
  for (const Caso& c : {Caso{1, "100", "Autorizado o uso da NF-e"},
                        Caso{8, "150", "Autorizado o uso da NF-e, autorização fora de prazo"}}) {
    SCOPED_TRACE(c.dias);
    OpcoesNFCe contingencia;
    contingencia.offline = true;
    contingencia.diasAtras = c.dias;
    // The day count goes into both the number and the code, giving documents 301 and 308, so the
    // second is not taken for a duplicate of the first.
    const std::string nfe = NFCeAssinadaPeloCli(300 + c.dias, "2718281" + std::to_string(c.dias),
                                                arquivos->Caminho(), 1, contingencia);
    const std::string prot = ElementoInteiro(Autorizar(nfe), "protNFe");
    EXPECT_EQ(Campo(prot, "cStat"), c.cStat) << prot;
    EXPECT_EQ(Campo(prot, "xMotivo"), c.xMotivo);
    // Authorized either way: sent again it is a duplicate, not a new document.
    EXPECT_EQ(Campo(ElementoInteiro(Autorizar(nfe), "protNFe"), "cStat"), "204");
  }
}

TEST_F(AutorizacaoTest, DuplicidadeComAMesmaChave204EComOutra539) {
  const std::string primeira = Variante(200, [](std::string n) { return n; });
  const std::string prot = ElementoInteiro(Autorizar(primeira), "protNFe");
  ASSERT_EQ(Campo(prot, "cStat"), "100") << prot;
  const std::string nProt = Campo(prot, "nProt");
  const std::string chave = Campo(prot, "chNFe");

  const std::string denovo = ElementoInteiro(Autorizar(primeira), "protNFe");
  EXPECT_EQ(Campo(denovo, "cStat"), "204");
  // The brackets carry the protocol number of the first authorization, although the label says
  // nRec.
  EXPECT_EQ(Campo(denovo, "xMotivo"), "Rejeição: Duplicidade de NF-e [nRec:" + nProt + "]");

  // Same number 200 but another cNF, so the recomposed key differs. The simulator must recognise
  // the duplicate by the document's number and not by its key alone.
  const std::string outraChave = Variante(200, [](std::string n) {
    return std::regex_replace(n, std::regex("<cNF>[^<]*</cNF>"), "<cNF>31415926</cNF>");
  });
  const std::string outra = ElementoInteiro(Autorizar(outraChave), "protNFe");
  EXPECT_EQ(Campo(outra, "cStat"), "539");
  // The message names the key and the protocol of the document authorized first, not the key just
  // sent.
  EXPECT_EQ(Campo(outra, "xMotivo"),
            "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso [chNFe: " + chave +
                "][nRec:" + nProt + "]");
}

TEST_F(AutorizacaoTest, LoteSincronoComMaisDeUmaNotaRecebe764) {
  // Calls the service directly because Autorizar sends a single document per lot.
  ClienteHttps cliente(servidor->Porta(), servidor->ArquivoCA(), &Identidades::Todas().icp);
  const RespostaHttp r = cliente.Post(
      Caminho("NFeAutorizacao4"),
      Envelope("NFeAutorizacao4",
               EnviNFe({*base, Variante(300, [](std::string n) { return n; })}, true)));
  // The refusal is about the lot, so the first cStat in the body is enough, and it does not matter
  // whether the base document was authorized by an earlier test.
  EXPECT_EQ(Campo(r.corpo, "cStat"), "764") << r.corpo;
}

}  // namespace
}  // namespace balcao::teste
