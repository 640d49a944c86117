// Enveloped XML signatures of both portable backends, judged by xmlsec1's
// command and by the authority's schemas through xmllint.
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/model/DFeException.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "tests/support/Causa.h"
#include "xmlsign_apoio.h"

namespace balcao {
namespace {

using teste::AssinaturaXmlTest;
using teste::Entre;
using teste::Ocorrencias;

// Gives the text of the exception that f raises. Only EDFeException is caught, so another type
// escapes and fails the test. The "(sem erro)" marker keeps a call that raised nothing apart from
// one with an empty message.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDFeException& e) {
    return e.what();
  }
  return "(sem erro)";
}

// An empty string passes too, so a caller that needs a value must check for that separately.
bool SemBrancos(const std::string& s) {
  return s.find_first_of(" \t\r\n") == std::string::npos;
}

// The facade, the backend and the temporary folder come from the base class and are new for each
// test; the instantiation below runs each TEST_P once per backend.
class AssinarTest : public AssinaturaXmlTest {};

TEST_P(AssinarTest, NfceAssinadaPassaNoXmlsec1ENoSchema) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());

  // An empty string means that the tool accepted the document; otherwise the failure shows the
  // tool's own output.
  EXPECT_EQ(RecusaDoXmlsec1(assinado, "infNFe"), "");
  EXPECT_EQ(RecusaDoXmllint(assinado, teste::kSchemaNFe), "");

  // rfind with position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(assinado.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe", 0), 0u);
  EXPECT_EQ(assinado.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(assinado.find("DOCTYPE"), std::string::npos);
  EXPECT_EQ(Ocorrencias(assinado, "<Signature "), 1u);
  // The signature follows infNFeSupl (the fixture's indentation may lie between).
  const auto supl = assinado.find("</infNFeSupl>");
  const auto sig = assinado.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">");
  ASSERT_NE(supl, std::string::npos);
  ASSERT_NE(sig, std::string::npos);
  // "</infNFeSupl>" has 13 characters, so the search starts right after the tag and skips nothing
  // but spaces: any other text before the signature fails.
  EXPECT_EQ(assinado.find_first_not_of(' ', supl + 13), sig);
  // The expected ending is 12 + 6 = 18 characters long, so nothing may follow the document
  // element.
  EXPECT_EQ(assinado.substr(assinado.size() - 18), "</Signature></NFe>");
  EXPECT_NE(assinado.find("<Reference URI=\"#NFe" + teste::kChave + "\">"), std::string::npos);

  const std::string valor = Entre(assinado, "<SignatureValue>", "</SignatureValue>");
  const std::string cert = Entre(assinado, "<X509Certificate>", "</X509Certificate>");
  EXPECT_FALSE(valor.empty());
  EXPECT_TRUE(SemBrancos(valor));
  // The embedded certificate must equal the facade's Base64 exactly, which also rules out line
  // breaks inside it.
  EXPECT_EQ(cert, dfe.DadosCertificado().DER64base);
  EXPECT_EQ(Ocorrencias(assinado, "<X509Certificate>"), 1u);
}

// The exact comparison works because RSA signatures of this kind have no random part: the same
// text, key and digest give the same bytes. Signing the signed text again must replace the old
// signature, and the digest must not depend on it.
TEST_P(AssinarTest, AssinarDuasVezesDaOMesmoTextoEReassinarNaoDuplica) {
  const std::string xml = teste::NfceSemAssinatura();
  const std::string primeiro = Assinar(xml);
  EXPECT_EQ(Assinar(xml), primeiro);
  EXPECT_EQ(Assinar(primeiro), primeiro);
}

// A document signed by another program, pretty-printed, with its own
// certificate: the result carries one signature, ours, and stays valid.
TEST_P(AssinarTest, DocumentoJaAssinadoRecebeUmaSoAssinatura) {
  const std::string original =
      teste::LerArquivo(teste::kShared + "/fixtures/xml/nfce_com_qrcode.xml");
  const std::string assinado = Assinar(original);

  EXPECT_EQ(Ocorrencias(assinado, "<Signature "), 1u);
  EXPECT_EQ(Ocorrencias(assinado, "<X509Certificate>"), 1u);
  // This shows which signature survived: the other program's certificate would differ from the
  // facade's.
  EXPECT_EQ(Entre(assinado, "<X509Certificate>", "</X509Certificate>"),
            dfe.DadosCertificado().DER64base);
  const auto fim = assinado.find("</Signature>");
  ASSERT_NE(fim, std::string::npos);
  EXPECT_EQ(assinado.substr(fim), "</Signature></NFe>");
  EXPECT_EQ(RecusaDoXmlsec1(assinado, "infNFe"), "");
}

// Events and voiding: the signature follows the signed element inside the
// document element, and the authority's schemas accept the result.
struct CasoDocumento {
  const char* nome;
  // Holds the function that builds the document, called once inside the loop.
  std::function<std::string()> xml;
  const char* docElement;
  const char* infElement;
  // A file name inside the shared schemas folder.
  const char* schema;
};

TEST_P(AssinarTest, EventoEInutilizacao) {
  const CasoDocumento casos[] = {
      {"evento", teste::EventoCancelamento, "evento", "infEvento", "eventoCancNFe_v1.00.xsd"},
      {"inutilizacao", teste::Inutilizacao, "inutNFe", "infInut", "inutNFe_v4.00.xsd"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const std::string xml = c.xml();
    const std::string assinado = Assinar(xml, c.docElement, c.infElement);

    // The first Id in either document is that of the element to be signed, so the reference must
    // be "#" followed by it.
    const std::string id = Entre(xml, "Id=\"", "\"");
    EXPECT_EQ(assinado.find("<?xml"), std::string::npos) << "input had no declaration";
    // These inputs have no white space between elements, so the signature must touch the closing
    // tag of the signed element.
    EXPECT_NE(assinado.find(std::string("</") + c.infElement + "><Signature "), std::string::npos);
    EXPECT_EQ(assinado.substr(assinado.find("</Signature>")),
              std::string("</Signature></") + c.docElement + ">");
    EXPECT_NE(assinado.find("<Reference URI=\"#" + id + "\">"), std::string::npos);
    EXPECT_EQ(RecusaDoXmlsec1(assinado, c.infElement), "");
    EXPECT_EQ(RecusaDoXmllint(assinado, teste::kShared + "/schemas/" + c.schema), "");
  }
}

// Without any Id the reference is the whole document (empty URI).
TEST_P(AssinarTest, DocumentoSemIdUsaUriVazia) {
  // The enveloped-signature transform leaves the signature out of the digest, which is what lets a
  // reference to the whole document verify. The "item" given to xmlsec1 only says whose Id
  // attribute counts, and no element here has one.
  const std::string assinado = Assinar("<lote><item>1</item><item>2</item></lote>", "lote", "item");
  EXPECT_NE(assinado.find("<Reference URI=\"\">"), std::string::npos);
  EXPECT_EQ(RecusaDoXmlsec1(assinado, "item"), "");
}

TEST_P(AssinarTest, AlgoritmosConformeODigest) {
  struct Caso {
    TSSLDgst digest;
    const char* assinatura;
    const char* resumo;
  };
  const Caso casos[] = {
      {TSSLDgst::dgstSHA1, "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
       "http://www.w3.org/2000/09/xmldsig#sha1"},
      {TSSLDgst::dgstSHA256, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
       "http://www.w3.org/2001/04/xmlenc#sha256"},
      {TSSLDgst::dgstSHA512, "http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
       "http://www.w3.org/2001/04/xmlenc#sha512"},
      // Digests the template cannot name sign with SHA-1, as the template says.
      {TSSLDgst::dgstMD5, "http://www.w3.org/2000/09/xmldsig#rsa-sha1",
       "http://www.w3.org/2000/09/xmldsig#sha1"},
  };
  const std::string xml = teste::NfceSemAssinatura();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.assinatura);
    // The backend was created in SetUp, before this change, so it has to read the digest from the
    // facade at each signature and not keep the one it started with.
    dfe.SSLDgst = c.digest;
    const std::string assinado = Assinar(xml);
    // The search stops at the closing quote of the attribute, so it holds however the tag itself
    // is closed.
    EXPECT_NE(assinado.find(std::string("<SignatureMethod Algorithm=\"") + c.assinatura + "\""),
              std::string::npos);
    EXPECT_NE(assinado.find(std::string("<DigestMethod Algorithm=\"") + c.resumo + "\""),
              std::string::npos);
    EXPECT_TRUE(SemBrancos(Entre(assinado, "<DigestValue>", "</DigestValue>")));
    // xmlsec1 recomputes digest and signature with the algorithms named in the document, so a name
    // that did not match the arithmetic would fail here.
    EXPECT_EQ(RecusaDoXmlsec1(assinado, "infNFe"), "");
  }
}

TEST_P(AssinarTest, Declaracao) {
  const std::string corpo = teste::Inutilizacao();
  struct Caso {
    std::string entrada;
    std::string prefixo;
  };
  // A text without a declaration must not gain one. With a declaration, the result starts with
  // version 1.0 and UTF-8 in capitals, even where the input wrote "utf-8" or named no encoding.
  const Caso casos[] = {
      {corpo, "<inutNFe "},
      // The facade puts the caller's own spelling back; the backend writes its own.
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + corpo,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><inutNFe "},
      {"<?xml version=\"1.0\"?>" + corpo, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><inutNFe "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada.substr(0, 40));
    const std::string assinado = Assinar(c.entrada, "inutNFe", "infInut");
    // The "<inutNFe " in each prefix also proves that nothing stands between the declaration and
    // the document element.
    EXPECT_EQ(assinado.rfind(c.prefixo, 0), 0u) << assinado.substr(0, 80);
    EXPECT_EQ(RecusaDoXmlsec1(assinado, "infInut"), "");
  }
}

// Each signature is made with the certificate the facade holds at that
// moment, however often the backend signed before with another one.
TEST_P(AssinarTest, TrocaDeCertificadoOuSenhaValeNaAssinaturaSeguinte) {
  const std::string xml = teste::NfceSemAssinatura();
  const std::string comA = Assinar(xml);
  // Must run before the certificate changes: the verifier's PEM is taken from the facade at the
  // time of the call, so afterwards comA would be judged with the wrong certificate.
  ASSERT_EQ(RecusaDoXmlsec1(comA, "infNFe"), "");

  teste::OpcoesCertificado opcoes;
  opcoes.subject = {{"C", "BR"}, {"CN", "OUTRA LOJA:06157250000116"}};
  opcoes.serialHexa = "0B0B";
  const teste::Certificado b = teste::GerarCertificado(opcoes);
  // The path is emptied so that the PKCS#12 bytes given next are the facade's only source; the
  // password has to change along with them.
  dfe.SetArquivoPFX("");
  dfe.SetDadosPFX(teste::GerarPFX(b, "outra-senha"));
  dfe.SetSenha("outra-senha");
  dfe.CarregarCertificado();  // loaded again before signing, as the shop does
  const std::string comB = Assinar(xml);
  // The expected value comes from the generated certificate itself and not from the facade, so a
  // facade still holding the old one cannot make this pass.
  EXPECT_EQ(Entre(comB, "<X509Certificate>", "</X509Certificate>"),
            EncodeBase64(teste::ParaDER(b.cert.get())));
  EXPECT_EQ(RecusaDoXmlsec1(comB, "infNFe"), "");  // judged with B's certificate
  EXPECT_NE(Entre(comB, "<SignatureValue>", "</SignatureValue>"),
            Entre(comA, "<SignatureValue>", "</SignatureValue>"));

  // Back to the first certificate, this time without CarregarCertificado: signing has to notice
  // the change by itself and give comA byte for byte.
  dfe.SetArquivoPFX(teste::kPfx);
  dfe.SetSenha("minhasenha");
  EXPECT_EQ(Assinar(xml), comA);

  // Unloading must not leave the backend without a key; the next signature loads the certificate
  // again.
  dfe.DescarregarCertificado();
  EXPECT_EQ(Assinar(xml), comA);

  // A good key was in use just before, so this fails if the backend goes on signing with it. The
  // wording is left open here; only the absence of an error is ruled out.
  dfe.SetSenha("senha-errada");
  EXPECT_NE(Mensagem([&] { Assinar(xml); }), "(sem erro)");
}

TEST_P(AssinarTest, XmlMalFormadoFalhaComAMensagemDeParse) {
  // infNFe is never closed, so the parser meets </NFe> while the inner element is still open. The
  // fixed part of the message is compared exactly, the library's reason only by a fragment.
  const std::string mensagem = Mensagem([&] { Assinar("<NFe><infNFe Id=\"NFe1\"></NFe>"); });
  EXPECT_EQ(teste::SemCausa(mensagem), "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
  // libxml2's own reason follows: its last one, the document ending inside
  // the unclosed NFe element.
  EXPECT_NE(teste::Causa(mensagem).find("tag NFe line 1"), std::string::npos) << mensagem;
  // Tags in the serializer's form that do not match are found by the parse too.
  EXPECT_EQ(teste::SemCausa(
                Mensagem([&] { Assinar("<NFe><infNFe Id=\"NFe1\"><a>1</a></infNFe></NFe2>"); })),
            "Erro: Falha ao interpretar o XML \"xmlParseDoc\"");
}

// A text that the serializer writes back unchanged gets the signature put
// into it; one written some other way goes through the whole tree. Both
// must give the same bytes: each variant below is the same document as the
// fixture, spelt otherwise, so it signs to the fixture's signed text.
TEST_P(AssinarTest, TextoEscritoDeOutraFormaDaOMesmoTextoAssinado) {
  // The fixture as the serializer writes it (its empty elements get end tags).
  const std::string fixture = teste::NfceSemAssinatura();
  // Line breaks are taken out both before the parse and after the serializer has written, as it
  // may add its own.
  XmlDocPtr doc = LerXml(RemoverQuebrasDeLinha(fixture));
  ASSERT_TRUE(doc);
  const std::string xml = RemoverQuebrasDeLinha(SalvarXml(doc.get()));
  // The baseline has to be in the serializer's form: otherwise it would take the same route as the
  // variants, and comparing them would prove nothing about the other one.
  ASSERT_TRUE(TextoNaFormaDoSerializador(xml));
  const std::string assinado = Assinar(xml);
  ASSERT_EQ(RecusaDoXmlsec1(assinado, "infNFe"), "");
  // Replaces the first occurrence. If the text is missing the test fails, since an unchanged copy
  // would not be a variant. EXPECT is used because ASSERT needs a function that returns void.
  const auto trocar = [&xml](const std::string& de, const std::string& para) {
    std::string r = xml;
    const std::size_t p = r.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    if (p != std::string::npos) r.replace(p, de.size(), para);
    return r;
  };
  // &#86; is the letter V, so "&#86;ENDA" parses to "VENDA": only the spelling differs. The last
  // variant is the exception, as it adds an element that the baseline does not have.
  const struct {
    const char* nome;
    std::string xml;
  } variantes[] = {
      {"FixtureComQuebrasEElementosVazios", fixture},
      {"AspasSimples", trocar("versao=\"4.00\"", "versao='4.00'")},
      {"EspacosNaTag", trocar("<NFe xmlns", "<NFe   xmlns")},
      {"ReferenciaDeCaractere", trocar("<natOp>VENDA", "<natOp>&#86;ENDA")},
      {"ElementoVazioAbreviado", trocar("</infNFeSupl>", "<obsCont/></infNFeSupl>")},
  };
  for (const auto& v : variantes) {
    SCOPED_TRACE(v.nome);
    // Confirms that the variant really is outside the serializer's form, after the same removal of
    // line breaks.
    EXPECT_FALSE(TextoNaFormaDoSerializador(RemoverQuebrasDeLinha(v.xml)));
    std::string esperado = assinado;
    // The added element belongs in the expected text too, written with start and end tags as the
    // serializer does. The signature values stay as they were because the reference covers infNFe,
    // and infNFeSupl lies outside it.
    if (std::string(v.nome) == "ElementoVazioAbreviado") {
      const std::size_t p = esperado.find("</infNFeSupl>");
      ASSERT_NE(p, std::string::npos);
      esperado.insert(p, "<obsCont></obsCont>");
    }
    EXPECT_EQ(Assinar(v.xml), esperado);
  }
}

// NomeBackend supplies the last part of each test name, as in
// Backends/AssinarTest.Declaracao/XmlSec.
INSTANTIATE_TEST_SUITE_P(Backends, AssinarTest,
                         ::testing::Values(TSSLXmlSignLib::xsXmlSec, TSSLXmlSignLib::xsLibXml2),
                         teste::NomeBackend);

// The two backends put out the very same text.
TEST(AssinarBackends, MesmoTextoNosDoisBackends) {
  for (TSSLDgst digest : {TSSLDgst::dgstSHA1, TSSLDgst::dgstSHA256, TSSLDgst::dgstSHA512}) {
    TDFeSSL dfe;
    dfe.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    dfe.SetArquivoPFX(teste::kPfx);
    dfe.SetSenha("minhasenha");
    dfe.SSLDgst = digest;
    // Both backends share one facade, so certificate and digest are the same and a difference can
    // come only from the backends.
    auto xmlsec = CriarDFeSSLXmlSignClass(TSSLXmlSignLib::xsXmlSec, dfe);
    auto libxml2 = CriarDFeSSLXmlSignClass(TSSLXmlSignLib::xsLibXml2, dfe);
    for (const std::string& xml : {teste::NfceSemAssinatura(), teste::EventoCancelamento()}) {
      // The event contains "<chNFe>" but not "<NFe", so this search tells the two documents apart.
      const bool nfe = xml.find("<NFe") != std::string::npos;
      const std::string doc = nfe ? "NFe" : "evento";
      const std::string inf = nfe ? "infNFe" : "infEvento";
      EXPECT_EQ(xmlsec->Assinar(xml, doc, inf, "", "", "", ""),
                libxml2->Assinar(xml, doc, inf, "", "", "", ""));
    }
  }
}

// Without a certificate backend the xmlsec backend decodes the PKCS#12
// data itself: a new password must be tried on the data, not answered from
// the key decoded with the old one.
TEST(AssinarXmlSec, SenhaNovaEhConferidaNosDadosPFX) {
  TDFeSSL dfe;
  dfe.SetDadosPFX(teste::LerArquivo(teste::kPfx));
  dfe.SetSenha("minhasenha");
  auto xmlsec = CriarDFeSSLXmlSignClass(TSSLXmlSignLib::xsXmlSec, dfe);
  const std::string xml = teste::NfceSemAssinatura();
  const std::string assinado = xmlsec->Assinar(xml, "NFe", "infNFe", "", "", "", "");
  // Rules out an empty signature before assinado serves as the reference text at the end.
  EXPECT_NE(Entre(assinado, "<SignatureValue>", "</SignatureValue>"), "");

  dfe.SetSenha("senha-errada");
  dfe.CarregarCertificado();
  const std::string mensagem =
      Mensagem([&] { xmlsec->Assinar(xml, "NFe", "infNFe", "", "", "", ""); });
  EXPECT_EQ(teste::SemCausa(mensagem), "Erro: Falha ao ler a Chave Privada de DadosPFX");
  // The reason behind the failure must be passed on as well, whatever its wording.
  EXPECT_NE(teste::Causa(mensagem), "") << mensagem;

  // With the right password back, the same text must come out: the failed attempt may not leave
  // the backend unusable.
  dfe.SetSenha("minhasenha");
  EXPECT_EQ(xmlsec->Assinar(xml, "NFe", "infNFe", "", "", "", ""), assinado);
}

// ---- text steps around the signature ----

TEST(ExtraiURI, Casos) {
  struct Caso {
    const char* xml;
    const char* idAttr;
    const char* esperado;
  };
  // An empty attribute name stands for "Id". The first match wins, so X is taken and not Y, and
  // case matters, so "id" is passed over when "ID" is asked for. Without a match the result is
  // empty, which is not an error.
  const Caso casos[] = {
      {"<a><b Id=\"NFe123\" x=\"1\"/></a>", "", "NFe123"},
      {"<a><b Id=\"X\"/><c Id=\"Y\"/></a>", "", "X"},
      {"<a><b id=\"x\" ID=\"Z\"/></a>", "ID", "Z"},
      {"<a><b/></a>", "", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ExtraiURI(c.xml, c.idAttr), c.esperado) << c.xml;
  // An attribute that is present but badly quoted is an error: first without an opening quote,
  // then without a closing one.
  EXPECT_EQ(Mensagem([] { ExtraiURI("<a Id=x>", ""); }),
            "Não encontrei inicio do URI: aspas inicial");
  EXPECT_EQ(Mensagem([] { ExtraiURI("<a Id=\"x>", ""); }),
            "Não encontrei inicio do URI: aspas final");
}

TEST(AdicionarSignatureElement, AntesDoUltimoFechamento) {
  // The result ends at </NFe>: the line break and the comment after it are dropped. The reference
  // "#NFe1" comes from the Id found in the text, and " Id=\"S1\"" is put into the tag as given,
  // which is why it brings its own leading space. The digest, the signature value and KeyInfo are
  // empty places for the signing step to fill.
  const std::string r =
      AdicionarSignatureElement("<NFe><infNFe Id=\"NFe1\"/></NFe>\n<!--x-->", false, "",
                                " Id=\"S1\"", "NFe", TSSLDgst::dgstSHA1);
  EXPECT_EQ(r,
            "<NFe><infNFe Id=\"NFe1\"/><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\" "
            "Id=\"S1\"><SignedInfo><CanonicalizationMethod "
            "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /><SignatureMethod "
            "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\" /><Reference "
            "URI=\"#NFe1\"><Transforms><Transform "
            "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\" /><Transform "
            "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\" /></Transforms>"
            "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\" />"
            "<DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
            "<KeyInfo></KeyInfo></Signature></NFe>");
  // "<evento/>" has no </NFe>, so there is no place for the signature and the call must fail
  // rather than return the text unsigned.
  EXPECT_EQ(Mensagem([] {
              AdicionarSignatureElement("<evento/>", true, "", "", "NFe", TSSLDgst::dgstSHA1);
            }),
            "Não encontrei final do elemento: </NFe>");
}

TEST(RemoverQuebrasDeLinha, Casos) {
  // Carriage returns and line feeds go without a space in their place, so "x\r\ny" becomes "xy";
  // existing spaces stay, as before <b/>.
  const std::pair<std::string, std::string> casos[] = {
      {"", ""},       {"<a/>", "<a/>"}, {"\r\n<a>\n <b/>\r</a>\n", "<a> <b/></a>"},
      {"\n\n\r", ""}, {"x\r\ny", "xy"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(RemoverQuebrasDeLinha(entrada), esperado);
}

TEST(AjustarXMLAssinado, Casos) {
  struct Caso {
    const char* nome;
    std::string entrada;
    std::string cert;
    std::string esperado;
  };
  // Holds a line break and a space: inside SignatureValue both must go, giving "ABCD", while the
  // space in "x y" in ordinary text further down must stay.
  const std::string sv = "<SignatureValue>AB\r\n CD</SignatureValue>";
  // With "MEU" given, it replaces whatever KeyInfo held, be it two certificates or a KeyName. With
  // no certificate given, the last one in the text stays, B out of A and B. A declaration survives
  // only if it names UTF-8.
  const Caso casos[] = {
      {"troca o conteudo de X509Data",
       "<a>\n<S>" + sv +
           "<KeyInfo><X509Data><X509Certificate>A\nB</X509Certificate>"
           "<X509Certificate>C</X509Certificate></X509Data></KeyInfo></S></a>",
       "MEU",
       "<a><S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>MEU"
       "</X509Certificate></X509Data></KeyInfo></S></a>"},
      {"KeyInfo sem X509Data", "<a><S>" + sv + "<KeyInfo><KeyName>k</KeyName></KeyInfo></S></a>",
       "MEU",
       "<a><S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>MEU"
       "</X509Certificate></X509Data></KeyInfo></S></a>"},
      {"sem certificado fica so o ultimo",
       "<a><S>" + sv +
           "<KeyInfo><X509Data><X509Certificate>A</X509Certificate>"
           "<X509Certificate>B</X509Certificate></X509Data></KeyInfo></S></a>",
       "",
       "<a><S><SignatureValue>ABCD</SignatureValue><KeyInfo><X509Data><X509Certificate>B"
       "</X509Certificate></X509Data></KeyInfo></S></a>"},
      {"declaracao que nao e UTF-8 sai", "<?xml version=\"1.0\"?>\n<a>x y</a>", "MEU",
       "<a>x y</a>"},
      {"declaracao UTF-8 fica", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>x y</a>", "MEU",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>x y</a>"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(AjustarXMLAssinado(c.entrada, c.cert), c.esperado) << c.nome;
}

}  // namespace
}  // namespace balcao
