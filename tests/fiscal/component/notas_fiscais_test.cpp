// The document set: signing with the QR-code supplement (judged by xmlsec1
// and the authority's schema), validation, signature check, loading,
// storing under computed names and folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/security/CertificadoTreinamento.h"
#include "support/AmbienteTeste.h"
#include "support/AssinadorContador.h"
#include "support/DocumentoTeste.h"

namespace balcao {
namespace {

using teste::Executar;
using teste::GravarArquivo;
using teste::LerArquivo;
using teste::PastaPrograma;

// Takes sample sales through a document's life: filling, generating, signing, validating, storing
// and loading back. Signing generates the text, adds the QR-code supplement and the signature, and
// writes the file unless the settings prevent it; validation and signature checks then work on
// that text. Outside tools, stored texts and freshly built components serve as independent judges
// of the result. The fixture shares one component and one folder within a test, and clearing the
// set ends every reference to its documents.
const std::string kChave = "35240306157250000116650010000001011203040501";

// The pieces are joined as plain text, so the folder has to end in a separator. March 2024 gives
// "<folder>Transmitidas/202403/".
std::string Transmitidas(const std::string& pasta, const std::string& aaaamm) {
  return pasta + "Transmitidas/" + aaaamm + "/";
}

// Each test gets its own folder and a component configured as the shop, so settings changed in one
// test do not reach the next.
class NotasFiscaisTest : public ::testing::Test {
 protected:
  void SetUp() override { teste::ConfigurarComoLoja(c, pasta.Caminho()); }

  // The reference points into the component's set. Some tests hold two of them at once, so a later
  // Add must leave earlier documents where they are; Clear makes them all invalid.
  NotaFiscal& NovaVenda(int nNF = 101) {
    NotaFiscal& nota = c.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe(), nNF);
    return nota;
  }

  // xmlsec1's verdict on a signed text; empty when it accepts it.
  std::string RecusaDoXmlsec1(const std::string& xml) {
    const std::string arquivo = pasta.Caminho() + "verificar.xml";
    GravarArquivo(arquivo, xml);
    const std::string pem = pasta.Caminho() + "cert.pem";
    std::string saida;
    // The first command asks openssl for its legacy algorithms. If that fails, for instance
    // because the installed openssl does not know the option, the second one runs without it and
    // writes the same file.
    Executar("openssl pkcs12 -in " + teste::kPfx +
                 " -passin pass:minhasenha -nokeys -clcerts -legacy -out " + pem +
                 " || openssl pkcs12 -in " + teste::kPfx +
                 " -passin pass:minhasenha -nokeys -clcerts -out " + pem,
             saida);
    // xmlsec1 has to be told that Id on infNFe is an identifier, or it could not find the element
    // the signature refers to. The shop's own certificate is given as trusted, since no chain is
    // supplied.
    const int r = Executar("xmlsec1 --verify --id-attr:Id infNFe --trusted-pem " + pem +
                               " --pubkey-cert-pem " + pem + " " + arquivo,
                           saida);
    return r == 0 ? std::string() : saida;
  }

  // Returns the tool's output on refusal and an empty text on acceptance, so a failed comparison
  // with "" prints the reason.
  std::string RecusaDoXmllint(const std::string& xml) {
    const std::string arquivo = pasta.Caminho() + "validar.xml";
    GravarArquivo(arquivo, xml);
    std::string saida;
    const int r = Executar(
        "xmllint --noout --nonet --schema " + teste::kSchemas + "nfe_v4.00.xsd " + arquivo, saida);
    return r == 0 ? std::string() : saida;
  }

  // The folder is declared before the component and is therefore destroyed after it, so the
  // component's paths stay valid for its whole life.
  PastaPrograma pasta;
  TComponenteNFe c;
};

TEST_F(NotasFiscaisTest, ValoresIniciaisVemDaConfiguracao) {
  // The emission type has to be set before Add, because a new document takes its starting values
  // from the configuration at that moment.
  c.Configuracoes().Geral().FormaEmissao = TTipoEmissao::teOffLine;
  const TNFe& nfe = c.NotasFiscais().Add().NFe();
  EXPECT_EQ(nfe.Ide.modelo, 65);
  EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 4.00);
  EXPECT_EQ(nfe.Ide.tpNF, TTipoNFe::tnSaida);
  EXPECT_EQ(nfe.Ide.tpAmb, TTipoAmbiente::taHomologacao);
  EXPECT_EQ(nfe.Ide.tpEmis, TTipoEmissao::teOffLine);
  EXPECT_EQ(nfe.Ide.verProc, "Balcao");
  EXPECT_EQ(nfe.Emit.EnderEmit.nro, "SEM NUMERO");
  EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
}

TEST_F(NotasFiscaisTest, AssinaturaAceitaPeloXmlsec1EValidaNoSchemaEEstavel) {
  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  const std::string assinado = nota.XMLAssinado();

  EXPECT_EQ(RecusaDoXmlsec1(assinado), "");
  EXPECT_EQ(RecusaDoXmllint(assinado), "");
  EXPECT_NO_THROW(nota.Validar());
  EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao;

  // The supplement comes before the signature, with the QR code of the
  // signed digest.
  const size_t supl = assinado.find("<infNFeSupl><qrCode><![CDATA[https://www.homologacao.nfce");
  ASSERT_NE(supl, std::string::npos) << assinado;
  // The schema fixes the order infNFe, infNFeSupl, Signature. The supplement lies outside the
  // signed element, which is why it can carry the digest of that element.
  EXPECT_LT(supl, assinado.find("<Signature"));
  // The parameters begin with the access key, then 2 for the QR-code version and 2 for the test
  // environment.
  EXPECT_NE(assinado.find("?p=" + kChave + "|2|2|1|"), std::string::npos);
  EXPECT_NE(assinado.find("<urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/"
                          "NFCeConsultaPublica</urlChave>"),
            std::string::npos);
  // The model keeps the reference as the bare 44-digit key, without the prefix it has in the XML.
  EXPECT_EQ(nota.NFe().signature.URI, kChave);
  EXPECT_FALSE(nota.NFe().signature.DigestValue.empty());

  // Signing an unchanged document again has to give the same bytes, or the stored file and a text
  // already handed out would differ.
  nota.Assinar();
  EXPECT_EQ(nota.XMLAssinado(), assinado);

  // Stored as the key's file in the month of emission.
  EXPECT_EQ(LerArquivo(Transmitidas(pasta.Caminho(), "202403") + kChave + "-nfe.xml"), assinado);
}

// Generating again after signing (as signing itself does for the QR code,
// and sending and storing do) writes the very text that was signed, so the
// signature stays valid: also when cNF was drawn (0) or is written as zeros
// (-2), where a new draw would change the key.
TEST_F(NotasFiscaisTest, GerarDeNovoDepoisDeAssinarMantemAAssinaturaValida) {
  for (const int cNF : {20304050, 0, -2}) {
    SCOPED_TRACE(cNF);
    // Each round starts from an empty set and a new document, so a number drawn in one round
    // cannot serve the next.
    c.NotasFiscais().Clear();
    NotaFiscal& nota = NovaVenda();
    nota.NFe().Ide.cNF = cNF;
    nota.Assinar();
    const std::string assinado = nota.XMLAssinado();
    // The identifier is saved because it contains cNF. If generating drew a second number, the key
    // and the signed content would both change.
    const std::string id = nota.NFe().infNFe.ID;
    EXPECT_EQ(nota.GerarXML(), assinado);
    EXPECT_EQ(nota.NFe().infNFe.ID, id);
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao;
    // The check uses the text left by the second generation, not the copy taken right after
    // signing.
    EXPECT_EQ(RecusaDoXmlsec1(nota.XMLOriginal()), "");
  }
}

TEST_F(NotasFiscaisTest, AlteracaoDepoisDaAssinaturaEDetectada) {
  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  std::string adulterado = nota.XMLAssinado();
  const std::string de = "<natOp>VENDA AO CONSUMIDOR</natOp>";
  // Only the content changes. The digest and signature stay as they were, so the digest computed
  // from the new text no longer matches the one that was signed.
  adulterado.replace(adulterado.find(de), de.size(), "<natOp>DEVOLUCAO</natOp>");
  nota.SetXMLOriginal(adulterado);
  EXPECT_FALSE(nota.VerificarAssinatura());
  // rfind with position 0 tests for a prefix, since details of the failure may follow the first
  // line. 101 is the document's number.
  EXPECT_EQ(nota.ErroValidacao.rfind("Falha na validação da assinatura da nota: 101\n", 0), 0u)
      << nota.ErroValidacao;

  std::string erros;
  EXPECT_FALSE(c.NotasFiscais().VerificarAssinatura(erros));
  // The set puts a line break after each document's message, so one failing document gives its own
  // text plus "\n".
  EXPECT_EQ(erros, nota.ErroValidacao + "\n");
  // From here on nota no longer refers to a living document, so the rest of the test uses only the
  // set.
  c.NotasFiscais().Clear();
  // An empty set counts as a failure and not as "nothing wrong", and its message replaces the one
  // left in erros.
  EXPECT_FALSE(c.NotasFiscais().VerificarAssinatura(erros));
  EXPECT_EQ(erros, "Nenhuma NFe carregada");
}

// The signed texts of the sample sale with 3 and with 20 items, as the
// program signed them before signing was made faster, with each backend.
TEST_F(NotasFiscaisTest, TextoAssinadoIgualAoGuardado) {
  const std::string esperado = std::string(BALCAO_SOURCE_DIR) + "/tests/fiscal/component/esperado/";
  // Both backends are compared with the same stored file, so they must also agree with each other
  // byte for byte.
  for (const TSSLXmlSignLib lib : {TSSLXmlSignLib::xsLibXml2, TSSLXmlSignLib::xsXmlSec}) {
    for (const int itens : {3, 20}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(lib)) + " " + std::to_string(itens));
      c.Configuracoes().Geral().SetSSLXmlSignLib(lib);
      c.NotasFiscais().Clear();
      NotaFiscal& nota = c.NotasFiscais().Add();
      teste::PreencherVenda(nota.NFe(), 101, itens);
      nota.Assinar();
      const std::string arquivo = esperado + "venda-" + std::to_string(itens) + "-itens.xml";
      // A single different blank fails here. The comparison relies on the sample sale and the
      // certificate giving the same signature in every run.
      EXPECT_EQ(nota.XMLAssinado(), LerArquivo(arquivo));
      EXPECT_EQ(RecusaDoXmlsec1(nota.XMLAssinado()), "");
    }
  }
}

// After signing, only the QR-code supplement and the signature are written
// onto the text generated for the signer. The result (text, signed text,
// alerts) is what generating the whole document again gives: that is still
// what signing does when a hook is installed, here one that hands every text
// on to the backend. Under every writing option, QR-code version, layout
// and signing backend.
TEST_F(NotasFiscaisTest, SuplementoSobreOTextoAssinadoIgualAGerarTudo) {
  // Each row combines one signing backend with writing options. The digest has a default of SHA-1,
  // so only the SHA-256 rows name it.
  struct Caso {
    const char* nome;
    TSSLXmlSignLib lib;
    TVersaoDF layout;
    TVersaoQrCode qrCode;
    bool identar;
    bool retirarAcentos;
    bool retirarEspacos;
    TSSLDgst digest = TSSLDgst::dgstSHA1;
  };
  const auto libxml2 = TSSLXmlSignLib::xsLibXml2;
  const auto xmlsec = TSSLXmlSignLib::xsXmlSec;
  const auto v400 = TVersaoDF::ve400;
  const std::vector<Caso> casos = {
      {"QR 1.00, libxml2", libxml2, v400, TVersaoQrCode::veqr100, false, true, true},
      {"QR 2.00, xmlsec", xmlsec, v400, TVersaoQrCode::veqr200, false, true, true},
      {"QR 3.00, libxml2", libxml2, v400, TVersaoQrCode::veqr300, false, true, true},
      {"QR 3.00, xmlsec", xmlsec, v400, TVersaoQrCode::veqr300, false, true, true},
      {"indentado, libxml2", libxml2, v400, TVersaoQrCode::veqr200, true, true, true},
      {"indentado, xmlsec", xmlsec, v400, TVersaoQrCode::veqr100, true, true, true},
      {"acentos e espaços mantidos", xmlsec, v400, TVersaoQrCode::veqr200, false, false, false},
      {"indentado com acentos", libxml2, v400, TVersaoQrCode::veqr300, true, false, true},
      {"leiaute 3.10, libxml2", libxml2, TVersaoDF::ve310, TVersaoQrCode::veqr000, false, true,
       true},
      {"leiaute 3.10 indentado, xmlsec", xmlsec, TVersaoDF::ve310, TVersaoQrCode::veqr000, true,
       true, true},
      {"SHA-256, libxml2", libxml2, v400, TVersaoQrCode::veqr200, false, true, true,
       TSSLDgst::dgstSHA256},
      {"SHA-256, xmlsec", xmlsec, v400, TVersaoQrCode::veqr300, false, true, true,
       TSSLDgst::dgstSHA256},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Position 0 holds the result of the short way and position 1 that of generating everything;
    // the bool of the inner loop is used as the index.
    std::string xml[2], assinado[2], alertas[2];
    for (const bool gerarTudo : {false, true}) {
      // A new component for each pass keeps the second from reusing the signing of the first,
      // which would make the comparison meaningless.
      TComponenteNFe comp;
      teste::ConfigurarComoLoja(comp, pasta.Caminho());
      TGeralConfNFe& geral = comp.Configuracoes().Geral();
      geral.SetSSLXmlSignLib(caso.lib);
      geral.VersaoDF = caso.layout;
      geral.VersaoQRCode = caso.qrCode;
      geral.IdentarXML = caso.identar;
      geral.RetirarAcentos = caso.retirarAcentos;
      geral.RetirarEspacos = caso.retirarEspacos;
      comp.SSL().SSLDgst = caso.digest;
      // The hook returns its input unchanged, so it cannot alter the result. That it is installed
      // is what sends signing down the full path.
      if (gerarTudo)
        comp.SSL().AntesDeAssinar = [](const std::string& texto, const std::string&,
                                       const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&) { return texto; };
      NotaFiscal& nota = comp.NotasFiscais().Add();
      teste::PreencherVenda(nota.NFe(), 101, 3);
      // Accents, doubled spaces and a text past its size: the options change
      // the text and the generation raises an alert.
      nota.NFe().Ide.natOp = "VENDA  AO CONSUMIDOR - PROMOÇÃO DE VERÃO NA LOJA DO CENTRO DA CIDADE";
      nota.Assinar();
      xml[gerarTudo] = nota.XMLOriginal();
      assinado[gerarTudo] = nota.XMLAssinado();
      alertas[gerarTudo] = nota.Alertas;
      // Generated again once signed, or read back and generated again, it
      // keeps its signature as signed.
      EXPECT_EQ(nota.GerarXML(), xml[gerarTudo]);
      TComponenteNFe lido;
      teste::ConfigurarComoLoja(lido, pasta.Caminho());
      // The reader needs the same accent and blank options as the writer. With other ones,
      // generating again would rewrite the product texts or natOp and the signature would no
      // longer fit.
      lido.Configuracoes().Geral().RetirarAcentos = caso.retirarAcentos;
      lido.Configuracoes().Geral().RetirarEspacos = caso.retirarEspacos;
      // An assertion, because Items(0) on the next line needs a loaded document.
      ASSERT_TRUE(lido.NotasFiscais().LoadFromString(xml[gerarTudo]));
      EXPECT_EQ(lido.NotasFiscais().Items(0).GerarXML(), xml[gerarTudo]);
    }
    EXPECT_EQ(xml[0], xml[1]);
    EXPECT_EQ(assinado[0], assinado[1]);
    EXPECT_EQ(alertas[0], alertas[1]);
    // Guards against comparing two empty alert texts. The natOp above has 68 characters while the
    // layout allows 60, so an alert naming the field has to be there.
    EXPECT_NE(alertas[0].find("natOp"), std::string::npos) << alertas[0];
    const size_t supl = xml[0].find("<infNFeSupl>");
    EXPECT_NE(supl, std::string::npos) << xml[0];
    EXPECT_LT(xml[0].find("</infNFe>"), supl);
    // Indentation or not, the document goes out signed (a signed
    // document is written without indentation).
    EXPECT_LT(supl, assinado[0].find("<Signature"));
    // Indentation would add line breaks, so their absence shows that even the rows asking for it
    // were written flat once signed.
    EXPECT_EQ(assinado[0].find('\n'), std::string::npos);
    EXPECT_EQ(RecusaDoXmlsec1(assinado[0]), "");
  }
}

// Signing and checking a document again reuses the last signing and check
// while the document generates the same text under the same settings: no
// second signature or schema check reaches the facade's backend (counted
// there), and the text and the stored file are what a fresh document gives.
// A change to the document or a certificate loaded again signs again; a new
// CSC changes only the QR code, outside what is signed.
TEST_F(NotasFiscaisTest, AssinarDeNovoSoAssinaOQueMudou) {
  // The change is a function so that the same one can be applied to the document under test and to
  // a fresh one. Both counts are totals that include the first signing and check.
  struct Caso {
    const char* nome;
    std::function<void(TComponenteNFe&, NotaFiscal&)> mudar;
    int assinaturas;  // counted after the second Assinar and Validar
    int validacoes;
  };
  // The certificate is static so that it is generated once and the lambdas can use it without a
  // capture. Both components of a row must get the same one, as two generated certificates would
  // give different signatures.
  static const TCertificadoTreinamento outro =
      GerarCertificadoTreinamento("LOJA TESTE", "06157250000116", "minhasenha", 30);
  // In most rows the two counts move together. With another CSC the signed part stays the same, so
  // there is still one signature, but the QR code differs and the whole text is checked a second
  // time: 1 and 2.
  const std::vector<Caso> casos = {
      {"nada muda", [](TComponenteNFe&, NotaFiscal&) {}, 1, 1},
      {"natureza da operação",
       [](TComponenteNFe&, NotaFiscal& n) { n.NFe().Ide.natOp = "VENDA DE MERCADORIA"; }, 2, 2},
      {"o mesmo certificado carregado de novo",
       [](TComponenteNFe& comp, NotaFiscal&) {
         // The path is emptied first, so the bytes are the one certificate source left. Loading
         // the same certificate in another way must still count as no change.
         comp.Configuracoes().Certificados().SetArquivoPFX("");
         comp.Configuracoes().Certificados().SetDadosPFX(LerArquivo(teste::kPfx));
       },
       1, 1},
      {"outro certificado da loja",
       [](TComponenteNFe& comp, NotaFiscal&) {
         comp.Configuracoes().Certificados().SetArquivoPFX("");
         comp.Configuracoes().Certificados().SetDadosPFX(outro.pfx);
       },
       2, 2},
      {"outro CSC",
       [](TComponenteNFe& comp, NotaFiscal&) {
         comp.Configuracoes().Geral().SetCSC("FEDCBA9876543210FEDCBA9876543210");
       },
       1, 2},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TComponenteNFe comp;
    teste::ConfigurarComoLoja(comp, pasta.Caminho());
    // The certificate is loaded before the counter goes in, so the counts start from a facade that
    // is ready to sign.
    comp.SSL().CarregarCertificado();
    teste::AssinadorContador& contador = teste::AssinadorContador::Instalar(comp.SSL());
    NotaFiscal& nota = comp.NotasFiscais().Add();
    teste::PreencherVenda(nota.NFe());
    nota.Assinar();
    nota.Validar();
    // Fixes the starting point: one signature and one check. If these were different, the expected
    // totals of the row would mean nothing.
    ASSERT_EQ(contador.assinaturas, 1);
    ASSERT_EQ(contador.validacoes, 1);

    // The change falls between the two rounds, when there is an earlier result that could wrongly
    // be reused.
    caso.mudar(comp, nota);
    nota.Assinar();
    nota.Validar();
    EXPECT_EQ(contador.assinaturas, caso.assinaturas);
    EXPECT_EQ(contador.validacoes, caso.validacoes);

    TComponenteNFe novo;
    teste::ConfigurarComoLoja(novo, pasta.Caminho());
    NotaFiscal& nova = novo.NotasFiscais().Add();
    teste::PreencherVenda(nova.NFe());
    // Applied after filling, since PreencherVenda would otherwise overwrite a changed natOp. This
    // document is signed once from nothing and shows what the reused one has to equal.
    caso.mudar(novo, nova);
    nova.Assinar();
    EXPECT_EQ(nota.XMLAssinado(), nova.XMLAssinado());
    EXPECT_EQ(nota.NFe().infNFeSupl.qrCode, nova.NFe().infNFeSupl.qrCode);
    EXPECT_EQ(nota.NFe().signature.SignatureValue, nova.NFe().signature.SignatureValue);
    EXPECT_EQ(LerArquivo(Transmitidas(pasta.Caminho(), "202403") + nota.NumID() + "-nfe.xml"),
              nota.XMLAssinado());
    EXPECT_TRUE(nota.VerificarAssinatura()) << nota.ErroValidacao;
  }
}

// The check of an unchanged text is skipped only while its schema file is
// unchanged: a package updated on disk checks the same text again.
TEST_F(NotasFiscaisTest, TextoValidadoEhValidadoDeNovoQuandoOSchemaMuda) {
  // The schemas are copied because the test changes a file's time, which must not happen to the
  // set shared with other tests.
  const std::string schemas = pasta.Caminho() + "schemas/";
  std::filesystem::copy(teste::kSchemas, schemas, std::filesystem::copy_options::recursive);
  c.Configuracoes().Arquivos().SetPathSchemas(schemas);
  c.SSL().CarregarCertificado();
  teste::AssinadorContador& contador = teste::AssinadorContador::Instalar(c.SSL());
  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  nota.Validar();
  nota.Validar();
  // Two calls but one check: the second finds the same text and an untouched schema file.
  EXPECT_EQ(contador.validacoes, 1);

  const std::string leiaute = c.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00);
  // Makes sure the file lies in the copied folder before its time is changed.
  ASSERT_EQ(leiaute.rfind(schemas, 0), 0u) << leiaute;
  // The content stays the same and only the modification time moves. Five seconds is more than the
  // coarse time steps of some file systems, so the change is sure to be seen.
  std::filesystem::last_write_time(
      leiaute, std::filesystem::last_write_time(leiaute) + std::chrono::seconds(5));
  nota.Validar();
  EXPECT_EQ(contador.validacoes, 2);
  nota.Validar();
  // The new time is remembered with the result, so the renewed check happens once and not on every
  // call from then on.
  EXPECT_EQ(contador.validacoes, 2);
}

TEST_F(NotasFiscaisTest, DocumentoInvalidoFalhaNaValidacaoComAMensagemDoSchema) {
  NotaFiscal& nota = NovaVenda(77);
  // The schema asks for an NCM of two or eight digits, so three digits fail. Signing does not look
  // at this, which is why the error first appears in Validar.
  nota.NFe().Det.Items(0).Prod.NCM = "123";
  nota.Assinar();
  try {
    nota.Validar();
    FAIL() << "sem exceção";
  } catch (const ENFeException& e) {
    // By default the exception carries the complete text including the schema's own message, while
    // ErroValidacao keeps the short form beginning with the document's number.
    EXPECT_EQ(std::string(e.what()), nota.ErroValidacaoCompleto);
    EXPECT_EQ(nota.ErroValidacao.rfind("Falha na validação dos dados da nota: 77\n", 0), 0u);
    EXPECT_GT(nota.ErroValidacaoCompleto.size(), nota.ErroValidacao.size());
  }
  c.Configuracoes().Geral().ExibirErroSchema = false;
  try {
    // The text has not changed since the failed check, yet it must throw again: a failure may not
    // be remembered as a pass. With the option off, the exception carries the short form.
    nota.Validar();
    FAIL() << "sem exceção";
  } catch (const ENFeException& e) {
    EXPECT_EQ(std::string(e.what()), nota.ErroValidacao);
  }
}

TEST_F(NotasFiscaisTest, AssinarSeNecessarioAssinaQuemNaoTemTextoAssinado) {
  // Has to be set before signing, since signing is the step that would write the file.
  c.Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
  NotaFiscal& nota = NovaVenda();
  nota.GerarXML();
  EXPECT_FALSE(nota.XMLOriginal().empty());
  // The declaration is followed directly by the NFe element, with no line break between them.
  EXPECT_EQ(nota.XMLOriginal().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe", 0), 0u);
  // Reading the signed text does not sign.
  EXPECT_EQ(nota.XMLAssinado(), "");
  EXPECT_NE(nota.AssinarSeNecessario().find("<SignatureValue>"), std::string::npos);
  // Once a signed text exists, asking again returns it and does not produce a different one.
  EXPECT_EQ(nota.XMLAssinado(), nota.AssinarSeNecessario());
  // With SalvarApenasNFeProcessadas signing writes no file.
  EXPECT_FALSE(std::filesystem::exists(pasta.Caminho() + "Transmitidas"));
}

TEST_F(NotasFiscaisTest, PastaDoMesPelaEmissaoOuPelaDataCorrente) {
  NotaFiscal& nota = NovaVenda();
  nota.GerarXML();
  // The sample sale was issued in March 2024, so with the default setting its folder is 202403
  // whatever the day of the test.
  EXPECT_EQ(nota.CalcularNomeArquivoCompleto(),
            Transmitidas(pasta.Caminho(), "202403") + kChave + "-nfe.xml");

  // Switching this off takes the month from the clock instead of the document. The file name still
  // comes from the key, and GravarXML leaves the full path in NomeArq.
  c.Configuracoes().Arquivos().EmissaoPathNFe = false;
  ASSERT_TRUE(nota.GravarXML());
  const std::string mesCorrente = FormatDateBr(Now(), "YYYYMM");
  EXPECT_EQ(nota.NomeArq, Transmitidas(pasta.Caminho(), mesCorrente) + kChave + "-nfe.xml");
  EXPECT_EQ(LerArquivo(nota.NomeArq), nota.XMLOriginal());

  ASSERT_TRUE(c.NotasFiscais().GravarXML(pasta.Caminho() + "copia/"));
  EXPECT_TRUE(std::filesystem::exists(pasta.Caminho() + "copia/" + kChave + "-nfe.xml"));
  // This folder is given without a final separator, which GravarXML has to add, or the name would
  // run on as "copiaoutro.xml".
  ASSERT_TRUE(nota.GravarXML("outro.xml", pasta.Caminho() + "copia"));
  EXPECT_EQ(nota.NomeArq, pasta.Caminho() + "copia/outro.xml");

  // The stream starts with old content, so the equality below also requires that nothing of it is
  // left around the document.
  std::stringstream fluxo("lixo anterior");
  ASSERT_TRUE(nota.GravarStream(fluxo));
  EXPECT_EQ(fluxo.str(), nota.XMLOriginal());
}

TEST_F(NotasFiscaisTest, DocumentoSemIdNaoPodeSerGravado) {
  // Neither filled nor generated, so it has no ID yet. The file name is made from the ID, and
  // without one the call throws instead of naming a file "-nfe.xml".
  NotaFiscal& nota = c.NotasFiscais().Add();
  try {
    nota.CalcularNomeArquivo();
    FAIL() << "sem exceção";
  } catch (const ENFeException& e) {
    EXPECT_STREQ(e.what(), "ID Inválido. Impossível Salvar XML");
  }
}

// The key repeats fields of the document: state 35, year and month 2403, the issuer's CNPJ, model
// 65, series 001, number 000000101, emission type 1, cNF 20304050 and a check digit. Number 102
// contradicts 000000101, and once that is restored an April date contradicts 2403.
TEST_F(NotasFiscaisTest, ChaveConfereComOsCamposDoDocumento) {
  NotaFiscal& nota = NovaVenda();
  nota.GerarXML();
  EXPECT_TRUE(nota.ValidarConcatChave());
  nota.NFe().Ide.nNF = 102;
  EXPECT_FALSE(nota.ValidarConcatChave());
  nota.NFe().Ide.nNF = 101;
  nota.NFe().Ide.dEmi = EncodeDateTime(2024, 4, 1, 0, 0, 0, 0);
  EXPECT_FALSE(nota.ValidarConcatChave());
}

TEST_F(NotasFiscaisTest, ImpressaoSemImpressoraLigada) {
  NotaFiscal& nota = NovaVenda();
  try {
    nota.Imprimir();
    FAIL() << "sem exceção";
  } catch (const ENFeException& e) {
    EXPECT_STREQ(e.what(), "Componente DANFE não associado.");
  }
  // Printing the whole set needs the printer just as printing one document does.
  EXPECT_THROW(c.NotasFiscais().ImprimirPDF(), ENFeException);
}

// Notes the pointers handed to it, in order, and prints nothing. A null pointer is how the set
// asks for all its documents at once.
class ImpressoraDeTeste : public ImpressoraDANFE {
 public:
  TTipoImpressao TipoDANFE() const override { return TTipoImpressao::tiNFCe; }
  void ImprimirDANFE(const TNFe* nfe) override { impressos.push_back(nfe); }
  void ImprimirDANFECancelado(const TNFe*) override {}
  void ImprimirDANFEResumido(const TNFe*) override {}
  void ImprimirDANFEPDF(const TNFe*) override {}
  void ImprimirDANFEResumidoPDF(const TNFe*) override {}
  std::vector<const TNFe*> impressos;
};

TEST_F(NotasFiscaisTest, ImpressoraLigadaRecebeODocumentoEDesligaAoSumir) {
  {
    // The inner block ends the printer's life before the component's, so the check after it can
    // see whether the component let go of the pointer.
    ImpressoraDeTeste impressora;
    // Connected before Add because a new document takes its print type from the printer present at
    // that moment.
    c.SetDANFE(&impressora);
    NotaFiscal& nota = c.NotasFiscais().Add();
    EXPECT_EQ(nota.NFe().Ide.tpImp, TTipoImpressao::tiNFCe);
    nota.Imprimir();
    c.NotasFiscais().Imprimir();
    // The first entry is the document's own call and the null one is the set's.
    EXPECT_EQ(impressora.impressos, (std::vector<const TNFe*>{&nota.NFe(), nullptr}));
    EXPECT_EQ(impressora.ComponenteNFe(), &c);
  }
  EXPECT_EQ(c.DANFE(), nullptr);
}

TEST(TNotasFiscais, DonoPrecisaSerOComponenteNFe) {
  PastaPrograma pasta;
  TComponenteDFe base;
  try {
    // The constructor itself has to refuse an owner of the base type, so the following FAIL is
    // reached only if it did not throw.
    TNotasFiscais notas(&base);
    FAIL() << "sem exceção";
  } catch (const ENFeException& e) {
    EXPECT_STREQ(e.what(), "AOwner deve ser do tipo TComponenteNFe");
  }
}

// ---- loading ----

TEST_F(NotasFiscaisTest, DoisDocumentosNumTextoViramDoisItensEmOrdem) {
  NotaFiscal& a = NovaVenda(101);
  NotaFiscal& b = NovaVenda(102);
  a.Assinar();
  b.Assinar();
  // The second text is cut to begin at its NFe element, since an XML declaration may stand only at
  // the start. The joined text has to be ready before Clear ends both references.
  const std::string texto =
      a.XMLAssinado() + "\r\n" + b.XMLAssinado().substr(b.XMLAssinado().find("<NFe"));
  c.NotasFiscais().Clear();
  ASSERT_TRUE(c.NotasFiscais().LoadFromString(texto));
  ASSERT_EQ(c.NotasFiscais().Count(), 2);
  EXPECT_EQ(c.NotasFiscais().Items(0).NFe().Ide.nNF, 101);
  EXPECT_EQ(c.NotasFiscais().Items(1).NFe().Ide.nNF, 102);
  // Each item must keep its own part of the text and not the whole input, or checking the
  // signature of the second one would work on the wrong document.
  EXPECT_NE(c.NotasFiscais().Items(0).XMLOriginal(), c.NotasFiscais().Items(1).XMLOriginal());
  EXPECT_TRUE(c.NotasFiscais().Items(1).VerificarAssinatura());
  // Holds if loading reports failure or if the set still has two documents, so a text without an
  // NFe may not both succeed and change the set.
  EXPECT_FALSE(c.NotasFiscais().LoadFromString("<semNFe/>") && c.NotasFiscais().Count() != 2);
}

TEST_F(NotasFiscaisTest, NfeProcTrazOProtocoloEValidaSoONFe) {
  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  const std::string assinado = nota.XMLAssinado();
  // Built by hand around the signed NFe, which keeps its own namespace. The protocol repeats the
  // key and the digest of that very document, as the authority's answer does.
  const std::string nfeProc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
      "xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
      assinado.substr(assinado.find("<NFe")) +
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
      "<chNFe>" +
      kChave +
      "</chNFe><dhRecbto>2024-03-15T10:30:05-03:00</dhRecbto>"
      "<nProt>135240000000001</nProt><digVal>" +
      nota.NFe().signature.DigestValue +
      "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
      "</protNFe></nfeProc>";
  const std::string arquivo = pasta.Caminho() + "proc.xml";
  GravarArquivo(arquivo, nfeProc);

  c.NotasFiscais().Clear();
  ASSERT_TRUE(c.NotasFiscais().LoadFromFile(arquivo));
  ASSERT_EQ(c.NotasFiscais().Count(), 1);
  NotaFiscal& lida = c.NotasFiscais().Items(0);
  EXPECT_EQ(lida.NomeArq, arquivo);
  EXPECT_EQ(lida.NFe().procNFe.nProt, "135240000000001");
  // Status 100 in the protocol is what makes the document confirmed.
  EXPECT_TRUE(lida.Confirmada());
  EXPECT_EQ(lida.Msg(), "Autorizado o uso da NF-e");
  EXPECT_EQ(lida.NumID(), kChave);
  // The text loaded has nfeProc as its root, while the check needs the NFe alone, so the document
  // has to be taken out of its wrapper first.
  EXPECT_NO_THROW(lida.Validar());
  EXPECT_TRUE(lida.VerificarAssinatura()) << lida.ErroValidacao;
}

TEST_F(NotasFiscaisTest, NFeAvulsaSeguidaDeNfeProcNaoRecebeOProtocoloDoOutro) {
  // The first document is not authorised; the protocol belongs to the second.
  NotaFiscal& avulsa = NovaVenda(101);
  NotaFiscal& autorizada = NovaVenda(102);
  avulsa.Assinar();
  autorizada.Assinar();
  const std::string a = avulsa.XMLAssinado();
  const std::string b = autorizada.XMLAssinado();
  // The first NFe stands outside nfeProc. A loader that simply looked for the next protocol in the
  // text would give number 101 the one issued for 102.
  const std::string texto =
      a.substr(a.find("<NFe")) +
      "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
      b.substr(b.find("<NFe")) +
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>X</verAplic><chNFe>" +
      autorizada.NumID() +
      "</chNFe><dhRecbto>2024-03-15T10:30:05-03:00</dhRecbto><nProt>135240000000002</nProt>"
      "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
      "</nfeProc>";

  c.NotasFiscais().Clear();
  ASSERT_TRUE(c.NotasFiscais().LoadFromString(texto));
  ASSERT_EQ(c.NotasFiscais().Count(), 2);
  const NotaFiscal& primeira = c.NotasFiscais().Items(0);
  const NotaFiscal& segunda = c.NotasFiscais().Items(1);
  EXPECT_EQ(primeira.NFe().Ide.nNF, 101);
  // No protocol may remain on the first document: an authorisation it does not have would make the
  // shop treat it as confirmed.
  EXPECT_TRUE(primeira.NFe().procNFe.nProt.empty());
  EXPECT_FALSE(primeira.Confirmada());
  EXPECT_EQ(segunda.NFe().Ide.nNF, 102);
  EXPECT_EQ(segunda.NFe().procNFe.nProt, "135240000000002");
  EXPECT_TRUE(segunda.Confirmada());
}

TEST_F(NotasFiscaisTest, NfeSemNamespaceProprioDentroDoNfeProcValidaEConfereAAssinatura) {
  // As other programs store it: the NFe inherits the namespace of nfeProc.
  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  std::string nfe = nota.XMLAssinado().substr(nota.XMLAssinado().find("<NFe"));
  const std::string ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
  // Position 4 is just past "<NFe", so this removes exactly the namespace declaration; the
  // assertion after it confirms that nothing else was cut.
  nfe.erase(4, ns.size());
  ASSERT_EQ(nfe.rfind("<NFe><infNFe", 0), 0u);
  const std::string arquivo = pasta.Caminho() + "proc-sem-ns.xml";
  GravarArquivo(arquivo, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"" + ns +
                             ">" + nfe + "</nfeProc>");

  c.NotasFiscais().Clear();
  ASSERT_TRUE(c.NotasFiscais().LoadFromFile(arquivo));
  NotaFiscal& lida = c.NotasFiscais().Items(0);
  EXPECT_NO_THROW(lida.Validar());
  // The signed form of infNFe includes the namespace in force around it. Taken out of nfeProc, the
  // NFe has to be given the inherited namespace, or the digest would not match.
  EXPECT_TRUE(lida.VerificarAssinatura()) << lida.ErroValidacao;
}

TEST_F(NotasFiscaisTest, DocumentoDeOutroProgramaCarregadoDeUmFluxo) {
  // Opened as binary so that the bytes reach the loader without any translation of line ends.
  std::ifstream arquivo(teste::kShared + "/fixtures/xml/nfe_layout4_com_prot.xml",
                        std::ios::binary);
  ASSERT_TRUE(c.NotasFiscais().LoadFromStream(arquivo));
  ASSERT_EQ(c.NotasFiscais().Count(), 1);
  const NotaFiscal& nota = c.NotasFiscais().Items(0);
  EXPECT_EQ(nota.NumID().size(), 44u);
  // Checks the key against fields read from a document this program did not write, so both the
  // reading and the key rule are tested.
  EXPECT_TRUE(nota.ValidarConcatChave());
  EXPECT_FALSE(nota.NFe().procNFe.nProt.empty());
}

}  // namespace
}  // namespace balcao

namespace balcao {
namespace {

// The program's responsible goes into the documents of the listed states,
// signed and valid, with the CSRT hash computed from the access key (checked
// here with the openssl command); other states get no group.
TEST_F(NotasFiscaisTest, ResponsavelTecnicoNosEstadosQueOPedem) {
  TRespTecConf& resp = c.Configuracoes().Geral().RespTec;
  // The CNPJ and the telephone are stored with punctuation, and the document carries only their
  // digits: 99887766000105 and 1140041234.
  resp.CNPJ = "99.887.766/0001-05";
  resp.xContato = "SUPORTE BALCAO";
  resp.email = "suporte@balcao.example";
  resp.fone = "(11) 4004-1234";
  resp.idCSRT = "01";
  resp.SetCSRT("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");

  NotaFiscal& nota = NovaVenda();
  nota.Assinar();
  const std::string assinado = nota.XMLAssinado();
  EXPECT_EQ(RecusaDoXmlsec1(assinado), "");
  EXPECT_EQ(RecusaDoXmllint(assinado), "");
  std::string hash;
  // The hash is the SHA-1 of the CSRT followed by the access key, in base64. printf is used
  // because it adds no line break, which would change the result.
  Executar("printf '%s' 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO" + kChave +
               "' | openssl dgst -sha1 -binary | openssl base64",
           hash);
  hash = hash.substr(0, hash.find('\n'));
  // SHA-1 gives 20 bytes, which are 28 characters in base64; any other size means the command
  // failed.
  ASSERT_EQ(hash.size(), 28u) << hash;
  EXPECT_NE(assinado.find("<infRespTec><CNPJ>99887766000105</CNPJ><xContato>SUPORTE BALCAO"
                          "</xContato><email>suporte@balcao.example</email><fone>1140041234"
                          "</fone><idCSRT>01</idCSRT><hashCSRT>" +
                          hash + "</hashCSRT></infRespTec></infNFe>"),
            std::string::npos)
      << assinado;
  // The CSRT itself must stay out of the document, which carries only its number and the hash.
  EXPECT_EQ(assinado.find("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), std::string::npos);

  // Without a CSRT the group has no hash; a state out of the list, no group.
  resp.SetCSRT("");
  // Changing the configuration alone is enough: signing generates the text again, sees that it
  // differs and signs it anew.
  nota.Assinar();
  EXPECT_NE(nota.XMLAssinado().find("<fone>1140041234</fone></infRespTec>"), std::string::npos);
  // The shop issues in São Paulo, so a list of PR and SC leaves its documents without the group.
  resp.UFs = {"PR", "SC"};
  NotaFiscal& outra = NovaVenda(102);
  outra.Assinar();
  EXPECT_EQ(outra.XMLAssinado().find("<infRespTec>"), std::string::npos);
}

}  // namespace
}  // namespace balcao
