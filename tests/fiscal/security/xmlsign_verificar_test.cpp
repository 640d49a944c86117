// Signature verification and schema validation of both portable backends,
// and the cache that keeps parsed schemas.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fiscal/model/ErroComCausa.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "tests/support/Causa.h"
#include "xmlsign_apoio.h"

namespace balcao {
namespace {

using teste::AssinaturaXmlTest;
using teste::Entre;

// Replaces only the first occurrence and hands a text without it back unchanged. The parameter is
// taken by value, so the caller's signed document survives for the next case. A case whose search
// text has gone from the fixture therefore feeds in the untouched document, and its expected
// refusal or message no longer matches.
std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
  const auto p = texto.find(de);
  if (p != std::string::npos) texto.replace(p, de.size(), para);
  return texto;
}

// Runs each test against the backend given by GetParam(). Where the two backends word a refusal
// differently, the expected message is chosen from that parameter.
class VerificarTest : public AssinaturaXmlTest {
 protected:
  // Only the name of the signed element varies between tests; msg receives the backend's reason
  // for a refusal.
  bool Verificar(const std::string& xml, std::string& msg,
                 const std::string& infElement = "infNFe") {
    return backend->VerificarAssinatura(xml, msg, infElement, "", "", "", "");
  }
  // The message a backend gives for content changed after signing.
  std::string MensagemConteudoAlterado() const {
    // The libxml2 backend reports a digest mismatch apart from a bad signature value and names the
    // element; the other backend gives one message for both.
    return GetParam() == TSSLXmlSignLib::xsLibXml2
               ? "DigestValue não confere. Conteúdo de \"infNFe\" foi alterado"
               : "Erro: Assinatura é inválida";
  }
};

TEST_P(VerificarTest, AssinaturaBoaConfere) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());
  // Starts non-empty so that the comparison with an empty text below proves that success clears
  // the message.
  std::string msg = "x";
  EXPECT_TRUE(Verificar(assinado, msg)) << msg;
  EXPECT_EQ(msg, "");
}

// Without an Id the whole document, less its signature, is what was signed.
TEST_P(VerificarTest, UriVaziaCobreODocumento) {
  // The tampering further down changes the second item, from 2 to 3, which shows that the digest
  // reaches the whole document and not just the first item.
  const std::string assinado = Assinar("<lote><item>1</item><item>2</item></lote>", "lote", "item");
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg, "item")) << msg;
  EXPECT_FALSE(Verificar(Trocar(assinado, "<item>2</item>", "<item>3</item>"), msg, "item"));
}

// A document signed by another program. The fixture was indented after it
// was signed; without the indentation between tags it is the signed text.
TEST_P(VerificarTest, DocumentoDeOutroProgramaConfere) {
  const std::string indentado =
      teste::LerArquivo(teste::kShared + "/fixtures/xml/nfce_com_qrcode.xml");
  std::string compacto;
  // True from a '>' until the next character that is kept. Skipped spaces do not reset it, so a
  // whole run of indentation goes: "<a>", a line break, then "  <b>x y</b>" becomes "<a><b>x
  // y</b>", with the space inside the text preserved. Line breaks are dropped everywhere.
  bool entreTags = false;
  for (char c : indentado) {
    if (c == '\n' || c == '\r') continue;
    if (entreTags && c == ' ') continue;
    entreTags = c == '>';
    compacto += c;
  }
  std::string msg;
  EXPECT_TRUE(Verificar(compacto, msg)) << msg;
  // Whitespace between tags is part of the canonical form, so the indented text has another digest
  // even though its data is the same.
  EXPECT_FALSE(Verificar(indentado, msg));
  EXPECT_EQ(msg, MensagemConteudoAlterado());
}

TEST_P(VerificarTest, AlteracoesSaoRecusadas) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());
  const std::string digest = Entre(assinado, "<DigestValue>", "</DigestValue>");
  const std::string valor = Entre(assinado, "<SignatureValue>", "</SignatureValue>");
  std::string outroValor = valor;
  // Swaps one character for a different letter of the base64 alphabet: 'A' becomes 'B', anything
  // else becomes 'A'. The value keeps its length and still decodes, so the refusal comes from the
  // signature check and not from broken base64.
  outroValor[10] = outroValor[10] == 'A' ? 'B' : 'A';
  struct Caso {
    const char* nome;
    std::string xml;
    std::string mensagem;
  };
  // The content case must stay first, because casos[0] is handed to the independent verifier after
  // the loop. The false digest keeps the original length: the 28 characters of a SHA-1 digest
  // become 27 times 'A' and one '='. Cutting six characters, the length of "</NFe>", leaves the
  // root element open.
  const Caso casos[] = {
      {"conteudo", Trocar(assinado, "<nNF>165439</nNF>", "<nNF>165440</nNF>"),
       MensagemConteudoAlterado()},
      {"digest", Trocar(assinado, digest, std::string(digest.size() - 1, 'A') + "="),
       GetParam() == TSSLXmlSignLib::xsLibXml2 ? MensagemConteudoAlterado()
                                               : "Erro: Assinatura é inválida"},
      {"valor da assinatura", Trocar(assinado, valor, outroValor), "Erro: Assinatura é inválida"},
      {"sem assinatura", teste::NfceSemAssinatura(),
       GetParam() == TSSLXmlSignLib::xsLibXml2
           ? "Erro: Falha ao localizar o nó de Assinatura"
           : "Erro: Falha ao ler informação do Certificado no Gerenciador de Chaves"},
      {"mal formado", assinado.substr(0, assinado.size() - 6),
       "Erro: Falha ao interpretar o XML \"xmlParseDoc\""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string msg;
    EXPECT_FALSE(Verificar(c.xml, msg));
    // The cause attached to a message is stripped here, so only the backend's own wording is
    // compared.
    EXPECT_EQ(teste::SemCausa(msg), c.mensagem);
  }
  // The independent verifier agrees that the changed content is refused.
  EXPECT_NE(RecusaDoXmlsec1(casos[0].xml, "infNFe"), "");
}

// The digest comes from the document's SignatureMethod, not from the setting.
TEST_P(VerificarTest, DigestDaAssinaturaNaoDaConfiguracao) {
  dfe.SSLDgst = TSSLDgst::dgstSHA256;
  const std::string assinado = Assinar(teste::Inutilizacao(), "inutNFe", "infInut");
  // The setting is switched between signing and verifying. A verifier that took the digest from
  // the setting would compute SHA-1 over a document signed with SHA-256 and refuse it.
  dfe.SSLDgst = TSSLDgst::dgstSHA1;
  std::string msg;
  EXPECT_TRUE(Verificar(assinado, msg, "infInut")) << msg;
}

INSTANTIATE_TEST_SUITE_P(Backends, VerificarTest,
                         ::testing::Values(TSSLXmlSignLib::xsXmlSec, TSSLXmlSignLib::xsLibXml2),
                         teste::NomeBackend);

// Kept apart from VerificarTest because these expectations are checked for the libxml2 backend
// alone.
class VerificarLibXml2Test : public AssinaturaXmlTest {};

TEST_P(VerificarLibXml2Test, AlgoritmoDesconhecidoOuAusente) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());
  // Must match the algorithm the fixture signs with, otherwise Trocar finds nothing to replace and
  // the document still verifies.
  const std::string rsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
  struct Caso {
    std::string algoritmo;
    std::string mensagem;
  };
  // An address with a known shape but an unsupported algorithm is refused by name, here the part
  // after '#'. One from which no algorithm can be recovered gets the other message.
  const Caso casos[] = {
      {"http://www.w3.org/2001/04/xmldsig-more#rsa-md5",
       "Digest Algorithm, \"rsa-md5\" não suportado"},
      {"urn:outro", "Não foi possivel recuperar o \"Digest Algorithm\" do XML"},
  };
  for (const auto& c : casos) {
    std::string msg;
    EXPECT_FALSE(backend->VerificarAssinatura(Trocar(assinado, rsaSha1, c.algoritmo), msg, "infNFe",
                                              "", "", "", ""));
    EXPECT_EQ(msg, c.mensagem);
  }
}

// Verification leaves the facade unloaded; the next signature loads the
// signing certificate again and comes out the same.
TEST_P(VerificarLibXml2Test, VerificarDescarregaOCertificado) {
  const std::string xml = teste::NfceSemAssinatura();
  const std::string assinado = Assinar(xml);
  std::string msg;
  ASSERT_TRUE(backend->VerificarAssinatura(assinado, msg, "infNFe", "", "", "", "")) << msg;
  EXPECT_FALSE(dfe.CertificadoLido());
  // Exact equality is a fair test because RSA signatures of this kind (PKCS #1 v1.5) use no random
  // padding: the same key and text give the same bytes.
  EXPECT_EQ(Assinar(xml), assinado);
}

INSTANTIATE_TEST_SUITE_P(Backend, VerificarLibXml2Test,
                         ::testing::Values(TSSLXmlSignLib::xsLibXml2), teste::NomeBackend);

// ---- schema validation ----

const char* const kSchemaPequeno =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
    "<xs:element name=\"a\"><xs:complexType><xs:sequence>"
    "<xs:element name=\"n\" type=\"xs:int\"/></xs:sequence></xs:complexType></xs:element>"
    "</xs:schema>";

// Checks documents against schema files given by path, with the same expectations for both
// backends except where EhLibXml2() selects the wording.
class ValidarTest : public AssinaturaXmlTest {
 protected:
  bool Validar(const std::string& xml, const std::string& schema, std::string& msg) {
    return backend->Validar(xml, schema, msg);
  }
  bool EhLibXml2() const { return GetParam() == TSSLXmlSignLib::xsLibXml2; }
};

TEST_P(ValidarTest, NfeValidaEInvalida) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());
  std::string msg = "x";
  EXPECT_TRUE(Validar(assinado, teste::kSchemaNFe, msg)) << msg;
  EXPECT_EQ(msg, "");

  const std::string invalido = Trocar(assinado, "<nNF>165439</nNF>", "<nNF>ABC</nNF>");
  EXPECT_FALSE(Validar(invalido, teste::kSchemaNFe, msg));
  // Searching backwards from position 0 can match only at the start, so this compares the prefix
  // and leaves the rest of libxml2's text open.
  EXPECT_EQ(msg.rfind("1839 - Element '{http://www.portalfiscal.inf.br/nfe}nNF': ", 0), 0u) << msg;
  EXPECT_NE(RecusaDoXmllint(invalido, teste::kSchemaNFe), "");
}

TEST_P(ValidarTest, ErrosDoDocumentoEDoSchema) {
  // Two ways for a schema to fail: this file is cut off inside a tag and cannot be parsed as XML,
  // while the next one is well-formed but refers to a type that is declared nowhere. The libxml2
  // backend gives one message for both, the other backend tells them apart.
  const std::string naoBemFormado = pasta.Gravar("quebrado.xsd", "<xs:schema");
  const std::string schemaInvalido = pasta.Gravar(
      "invalido.xsd",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\" "
      "type=\"naoExiste\"/></xs:schema>");
  const std::string pequeno = pasta.Gravar("pequeno.xsd", kSchemaPequeno);
  struct Caso {
    const char* nome;
    std::string xml;
    std::string schema;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"documento mal formado", "<a><n>1</n>", pequeno,
       EhLibXml2() ? "Erro: Falha ao interpretar o XML \"xmlParseDoc\"" : "Erro: unable to parse"},
      {"schema mal formado", "<a><n>1</n></a>", naoBemFormado,
       EhLibXml2() ? "Erro: Schema inválido"
                   : "Erro: Schema não pode ser carregado ou está corrompido"},
      {"schema invalido", "<a><n>1</n></a>", schemaInvalido,
       EhLibXml2() ? "Erro: Schema inválido" : "Error: the schema itself is not valid"},
      {"documento invalido", "<a><m>1</m></a>", pequeno,
       "1871 - Element 'm': This element is not expected. Expected is ( n )."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string msg;
    EXPECT_FALSE(Validar(c.xml, c.schema, msg));
    EXPECT_EQ(teste::SemCausa(msg), c.mensagem);
  }
}

// What a signed NFC-e is refused for, and with which message: the first
// fault the parser meets in a text that is not well-formed (libxml2 names
// it), otherwise the last fault the schema check reported.
TEST_P(ValidarTest, RecusasDoDocumento) {
  const std::string assinado = Assinar(teste::NfceSemAssinatura());
  const std::string natOp = Entre(assinado, "<natOp>", "</natOp>");
  const std::string cNF = "<cNF>00165439</cNF>";
  // Begins with the quote that libxml2 puts around an element name, so ns + "mod'" gives the whole
  // quoted name. The list of expected elements has no quotes, hence ns.substr(1) there.
  const std::string ns = "'{http://www.portalfiscal.inf.br/nfe}";
  struct Caso {
    const char* nome;
    std::string xml;
    bool bemFormado;
    // The schema check's message, or what the parser says of a text that
    // is not well-formed (only the libxml2 backend shows it).
    std::string mensagem;
  };
  // With two schema errors, cNF is reported before mod, so the message for mod remains. An
  // undeclared prefix still counts as well-formed and is left to the schema check. The entity case
  // shows that &v; is expanded to 9.99 before the pattern is applied. The cut at half the text has
  // to fall inside PIS, so a change in the length of the signed document can alter that message.
  const Caso casos[] = {
      {"elemento obrigatório ausente", Trocar(assinado, "<natOp>" + natOp + "</natOp>", ""), true,
       "1871 - Element " + ns + "mod': This element is not expected. Expected is ( " +
           ns.substr(1) + "natOp )."},
      {"valor fora do padrão", Trocar(assinado, cNF, "<cNF>0016543X</cNF>"), true,
       "1839 - Element " + ns +
           "cNF': [facet 'pattern'] The value '0016543X' is not accepted by the pattern "
           "'[0-9]{8}'."},
      {"dois erros: vale o último",
       Trocar(Trocar(assinado, cNF, "<cNF>0016543X</cNF>"), "<mod>65</mod>", "<mod>66</mod>"), true,
       "1840 - Element " + ns +
           "mod': [facet 'enumeration'] The value '66' is not an element of the set {'55', '65'}."},
      {"prefixo não declarado", Trocar(assinado, "<nNF>165439</nNF>", "<nNF>165439</nNF><p:a/>"),
       true,
       "1871 - Element 'p:a': This element is not expected. Expected is ( " + ns.substr(1) +
           "dhEmi )."},
      {"texto cortado", assinado.substr(0, assinado.size() / 2), false,
       "Premature end of data in tag PIS line 1 (linha 1)"},
      {"marca fechada com outro nome", Trocar(assinado, "</nNF>", "</nnf>"), false,
       "Opening and ending tag mismatch: nNF line 1 and nnf (linha 1)"},
      {"erro do schema antes do texto mal formado",
       Trocar(Trocar(assinado, cNF, "<cNF>X</cNF>"), "</NFe>", "</NFe><a>"), false,
       "Extra content at the end of the document (linha 1)"},
      {"entidade não declarada", Trocar(assinado, "<nNF>165439</nNF>", "<nNF>&x;</nNF>"), false,
       "Entity 'x' not defined (linha 1)"},
      {"entidade do tipo do documento",
       Trocar(Trocar(assinado, "versao=\"4.00\"", "versao=\"&v;\""), "<NFe ",
              "<!DOCTYPE NFe [<!ENTITY v \"9.99\">]><NFe "),
       true,
       "1839 - Element " + ns +
           "infNFe', attribute 'versao': [facet 'pattern'] The value '9.99' is not accepted by "
           "the pattern '4\\.00'."},
      {"texto vazio", "", false, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string esperada = c.mensagem;
    // Only the libxml2 backend attaches the parser's words as a cause; the other one reports every
    // text that is not well-formed with the same sentence.
    if (!c.bemFormado) {
      esperada = EhLibXml2()
                     ? ComCausa("Erro: Falha ao interpretar o XML \"xmlParseDoc\"", c.mensagem)
                     : "Erro: unable to parse";
    }
    std::string msg;
    EXPECT_FALSE(Validar(c.xml, teste::kSchemaNFe, msg));
    EXPECT_EQ(msg, esperada);
  }
}

// A schema is parsed once per file and modification time, whichever
// backend asks for it.
TEST_P(ValidarTest, SchemaEhLidoUmaVez) {
  const std::string schema = pasta.Gravar("cache.xsd", kSchemaPequeno);
  // The opposite backend to the one under test, used to show that both draw on the same cache.
  auto outro = CriarDFeSSLXmlSignClass(
      EhLibXml2() ? TSSLXmlSignLib::xsXmlSec : TSSLXmlSignLib::xsLibXml2, dfe);
  std::string msg;
  // Taken as a baseline because other tests in the same process may already have loaded schemas;
  // only the differences are checked.
  const std::size_t antes = SchemasCarregados();

  EXPECT_TRUE(Validar("<a><n>1</n></a>", schema, msg)) << msg;
  EXPECT_TRUE(Validar("<a><n>2</n></a>", schema, msg)) << msg;
  EXPECT_FALSE(Validar("<a><n>x</n></a>", schema, msg));
  EXPECT_TRUE(outro->Validar("<a><n>3</n></a>", schema, msg)) << msg;
  // Four validations, one of them a refusal and one through the other backend, add a single load.
  EXPECT_EQ(SchemasCarregados(), antes + 1);

  // A changed file is read again, and its new content counts.
  pasta.Gravar("cache.xsd",
               std::string(kSchemaPequeno)
                   .replace(std::string(kSchemaPequeno).find("xs:int"), 6, "xs:string"));
  // Rewriting the file at once may leave the same modification time on a coarse file system clock,
  // and the cached schema would then be reused. Moving the time five seconds ahead makes the
  // change certain to be seen.
  std::filesystem::last_write_time(
      schema, std::filesystem::last_write_time(schema) + std::chrono::seconds(5));
  // The same document was refused above while n was xs:int; accepting it now proves that the
  // xs:string version is in use.
  EXPECT_TRUE(Validar("<a><n>x</n></a>", schema, msg)) << msg;
  EXPECT_EQ(SchemasCarregados(), antes + 2);
}

// Without this instantiation the tests above would have no parameter to run with; each runs once
// per backend, with NomeBackend supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Backends, ValidarTest,
                         ::testing::Values(TSSLXmlSignLib::xsXmlSec, TSSLXmlSignLib::xsLibXml2),
                         teste::NomeBackend);

}  // namespace
}  // namespace balcao
