/*
 * Checks how a fiscal document and its authorization protocol are joined into one nfeProc text,
 * and how a Signature block is written. In the wrapping tests a TProcNFe holds texts, file paths
 * or plain fields; GerarXML reads them, fills the key, protocol number and protocol text back into
 * the same object, and leaves the result and its alerts in Gerador. The signature tests follow the
 * same pattern with TSignature. Expected texts are mostly compared character by character, so
 * element order and empty elements count. Two tests also hand a saved file to the command line
 * tools xmllint and xmlsec1, which must be installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/Leitor.h"
#include "fiscal/xml/ProcNFeW.h"
#include "fiscal/xml/SignatureW.h"
#include "fiscal/xml/support/Arquivos.h"

namespace balcao {
namespace {

using teste::PastaTemporaria;

// The 44-digit access key. It must stay defined before kNFe, which is built from it during
// initialization in the order of this file.
const std::string kChave = "43211105730928000145650010000002401717268120";
// Carries its own XML declaration on purpose, so that wrapping it shows whether that declaration
// is dropped. The Id is the key prefixed with "NFe", while the tests expect chNFe to hold the bare
// digits.
const std::string kNFe =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<infNFe Id=\"NFe" +
    kChave + "\" versao=\"4.00\"><x>1</x></infNFe></NFe>";

// Cuts the protNFe group out of an answer with the project's own reader, giving the text that the
// wrapped protocol must equal.
std::string Protocolo(const std::string& texto) {
  TLeitor l;
  l.Arquivo = texto;
  return l.rExtrai(1, "protNFe");
}

TEST(ProcNFe, DirectModeKeepsOneDeclaration) {
  TProcNFe p;
  TProcNFeW pW;
  p.Versao = "4.00";
  p.XML_NFe = kNFe;
  p.XML_prot = "<protNFe versao=\"4.00\"><infProt/></protNFe>";
  ASSERT_TRUE(pW.GerarXML(p));
  // The declaration of kNFe must not reappear inside nfeProc, where it would make the XML
  // malformed. The protocol text follows the document unchanged.
  EXPECT_EQ(pW.Gerador.ArquivoFormatoXML,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" +
                kChave + "\" versao=\"4.00\"><x>1</x></infNFe></NFe>" + p.XML_prot + "</nfeProc>");
}

// With a document but no protocol text, answer file or protocol number, the result text stays
// empty instead of holding a half-filled nfeProc.
TEST(ProcNFe, MissingHalfIsAnAlertNotAnEmptySuccess) {
  TProcNFe p;
  TProcNFeW pW;
  p.XML_NFe = kNFe;
  EXPECT_FALSE(pW.GerarXML(p));
  EXPECT_EQ(pW.Gerador.ArquivoFormatoXML, "");
  EXPECT_EQ(pW.Gerador.ListaDeAlertas,
            (std::vector<std::string>{
                "TAG: ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}));
}

// One writer and one data object go through three failing calls. Each comparison expects a single
// alert, so GerarXML has to drop the alerts of the previous call.
TEST(ProcNFe, MissingFilesAreAlerts) {
  PastaTemporaria pasta;
  TProcNFe p;
  TProcNFeW pW;
  p.PathNFe = (pasta / "nao_existe.xml").string();
  EXPECT_FALSE(pW.GerarXML(p));
  EXPECT_EQ(pW.Gerador.ListaDeAlertas,
            (std::vector<std::string>{"TAG: ID:XR04/NFE(NFE) - Arquivo não encontrado."}));

  teste::GravarArquivo(pasta / "nfe.xml", kNFe);
  p.PathNFe = (pasta / "nfe.xml").string();
  p.PathRetConsReciNFe = (pasta / "sem_recibo.xml").string();
  EXPECT_FALSE(pW.GerarXML(p));
  EXPECT_EQ(
      pW.Gerador.ListaDeAlertas,
      (std::vector<std::string>{"TAG: ID:XR06/PROTOCOLO(PROTOCOLO) - Arquivo não encontrado."}));

  teste::GravarArquivo(pasta / "sem_chave.xml", "<NFe xmlns=\"x\"><infNFe/></NFe>");
  // The receipt path still names a file that does not exist, yet only the key alert is expected: a
  // document without a key must stop the run before the receipt is looked for.
  p.PathNFe = (pasta / "sem_chave.xml").string();
  EXPECT_FALSE(pW.GerarXML(p));
  EXPECT_EQ(pW.Gerador.ListaDeAlertas,
            (std::vector<std::string>{"TAG: ID:XR01/ID/NFE(Numero da chave da NFe) - Nenhum "
                                      "valor informado."}));
}

// The receipt answer written by another program carries the protocol of
// this key.
TEST(ProcNFe, FileModeTakesProtocolOfTheKeyFromReceiptAnswer) {
  PastaTemporaria pasta;
  teste::GravarArquivo(pasta / "nfe.xml", kNFe);
  TProcNFe p;
  TProcNFeW pW;
  p.Versao = "4.00";
  p.PathNFe = (pasta / "nfe.xml").string();
  p.PathRetConsReciNFe = teste::CaminhoFixture("retEnviNFe.xml");
  ASSERT_TRUE(pW.GerarXML(p)) << pW.Gerador.ListaDeAlertas.size();
  EXPECT_EQ(p.chNFe, kChave);
  EXPECT_EQ(p.nProt, "143220000009921");
  // The group is taken from the receipt answer exactly as written there, not rebuilt from its
  // values.
  EXPECT_EQ(p.XML_prot, Protocolo(teste::LerFixture("retEnviNFe.xml")));
  EXPECT_NE(pW.Gerador.ArquivoFormatoXML.find("</NFe><protNFe versao=\"4.00\"><infProt>"),
            std::string::npos);

  // Another document's key: no protocol is taken.
  TProcNFe outra;
  TProcNFeW outraW;
  outra.PathNFe = teste::CaminhoFixture("nfce_com_qrcode.xml");
  outra.PathRetConsReciNFe = teste::CaminhoFixture("retEnviNFe.xml");
  // A protocol number is given here, but it must not serve as a fallback: once a receipt file is
  // named and lacks the key, XML_prot stays empty.
  outra.nProt = "999";
  EXPECT_FALSE(outraW.GerarXML(outra));
  EXPECT_EQ(outra.XML_prot, "");
  EXPECT_EQ(outraW.Gerador.ListaDeAlertas,
            (std::vector<std::string>{
                "TAG: ID:XR01/PROTOCOLO/NFe(Numero do protocolo) - Nenhum valor informado."}));
}

// A processed document of another program, taken apart and wrapped again,
// still validates against the authority's schema.
TEST(ProcNFe, RewrappedRealDocumentValidatesAgainstSchema) {
  PastaTemporaria pasta;
  TProcNFe p;
  TProcNFeW pW;
  p.Versao = "4.00";
  p.PathNFe = teste::CaminhoFixture("nfe_layout4_com_prot.xml");
  // The same processed file plays both parts, so the document and the protocol must each be found
  // inside an existing nfeProc wrapper.
  p.PathRetConsReciNFe = teste::CaminhoFixture("nfe_layout4_com_prot.xml");
  ASSERT_TRUE(pW.GerarXML(p));
  EXPECT_EQ(p.nProt, "143180006932433");
  const auto saida = pasta / "proc.xml";
  ASSERT_TRUE(pW.Gerador.SalvarArquivo(saida.string()));
  // The environment variable, when set, takes precedence over the directory compiled in through
  // the macro of the same name.
  const std::string xsd =
      std::string(std::getenv("BALCAO_SHARED_DIR") ? std::getenv("BALCAO_SHARED_DIR")
                                                   : BALCAO_SHARED_DIR) +
      "/schemas/procNFe_v4.00.xsd";
  // Output is discarded and only the exit status counts: zero means the file validates. A missing
  // xmllint also gives a nonzero status, so the test then fails rather than being skipped.
  const std::string comando =
      "xmllint --noout --schema '" + xsd + "' '" + saida.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(comando.c_str()), 0);
}

TEST(ProcNFe, ProtocolAnswerAuthorizedAndCancelled) {
  PastaTemporaria pasta;
  teste::GravarArquivo(pasta / "nfe.xml", kNFe);
  // The infProt of this answer has no Id attribute, unlike the expected result, which shows that a
  // status answer leads to a rebuilt protocol: nProt 1432 becomes Id "ID1432".
  const std::string autorizado =
      "<retConsSitNFe versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cStat>100</cStat>"
      "<xMotivo>Autorizado o uso da NF-e</xMotivo><chNFe>" +
      kChave +
      "</chNFe>"
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>RS1</verAplic><chNFe>" +
      kChave +
      "</chNFe><dhRecbto>2022-01-06T17:07:34-03:00</dhRecbto><nProt>1432</nProt>"
      "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
      "</infProt></protNFe></retConsSitNFe>";
  teste::GravarArquivo(pasta / "sit.xml", autorizado);
  TProcNFe p;
  TProcNFeW pW;
  p.Versao = "4.00";
  p.PathNFe = (pasta / "nfe.xml").string();
  p.PathRetConsSitNFe = (pasta / "sit.xml").string();
  ASSERT_TRUE(pW.GerarXML(p));
  EXPECT_EQ(p.XML_prot,
            "<protNFe versao=\"4.00\"><infProt Id=\"ID1432\"><tpAmb>2</tpAmb>"
            "<verAplic>RS1</verAplic><chNFe>" +
                kChave +
                "</chNFe>"
                "<dhRecbto>2022-01-06T17:07:34-03:00</dhRecbto><nProt>1432</nProt>"
                "<digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
                "</infProt></protNFe>");

  // The answer holds two dates and two numbers: protocol 1 for the authorization and 2 for the
  // cancellation. The cancellation's pair must win, giving Id "ID2", together with the outer
  // status 101. There is no digVal in the answer, so the element is written empty.
  const std::string cancelado =
      "<retConsSitNFe><tpAmb>2</tpAmb><verAplic>RS1</verAplic><cStat>101</cStat>"
      "<xMotivo>Cancelamento homologado</xMotivo><chNFe>" +
      kChave +
      "</chNFe>"
      "<protNFe><infProt><dhRecbto>2022-01-06T17:07:34-03:00</dhRecbto><nProt>1</nProt>"
      "</infProt></protNFe><retCancNFe><infCanc><dhRecbto>2022-01-07T10:00:00-03:00</dhRecbto>"
      "<nProt>2</nProt></infCanc></retCancNFe></retConsSitNFe>";
  teste::GravarArquivo(pasta / "sit.xml", cancelado);
  // Fresh objects keep values read from the authorized answer out of this second case, while
  // sit.xml is reused under the same name.
  TProcNFe c;
  TProcNFeW cW;
  c.Versao = "4.00";
  c.PathNFe = (pasta / "nfe.xml").string();
  c.PathRetConsSitNFe = (pasta / "sit.xml").string();
  ASSERT_TRUE(cW.GerarXML(c));
  EXPECT_NE(c.XML_prot.find("<infProt Id=\"ID2\">"), std::string::npos);
  EXPECT_NE(c.XML_prot.find("<dhRecbto>2022-01-07T10:00:00-03:00</dhRecbto><nProt>2</nProt>"),
            std::string::npos);
  EXPECT_NE(c.XML_prot.find("<digVal></digVal><cStat>101</cStat>"), std::string::npos);
}

// One case of the offset table. The fields up to versao are inputs, except nome, which becomes
// part of the test name and so must be unique and free of spaces or punctuation; dhRecbto and id
// are the expected texts.
struct CasoOffset {
  const char* nome;
  std::string verAplic;
  std::string chave;
  std::string nProt;
  std::string versao;
  std::string dhRecbto;
  std::string id;
};

class ProtocoloCamposTest : public testing::TestWithParam<CasoOffset> {};

// Without answer files the protocol is built from the fields.
TEST_P(ProtocoloCamposTest, OffsetFollowsTheAuthorityState) {
  const auto& c = GetParam();
  PastaTemporaria pasta;
  teste::GravarArquivo(pasta / "nfe.xml",
                       "<NFe xmlns=\"x\"><infNFe Id=\"NFe" + c.chave + "\"/></NFe>");
  TProcNFe p;
  TProcNFeW pW;
  // Detection by state has to be chosen before GerarXML, because the expected offsets differ by
  // state for one and the same local time.
  pW.TimeZone.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  p.PathNFe = (pasta / "nfe.xml").string();
  p.Versao = c.versao;
  p.verAplic = c.verAplic;
  p.nProt = c.nProt;
  p.tpAmb = TTipoAmbiente::taHomologacao;
  p.dhRecbto = EncodeDateTime(2018, 1, 10, 12, 0, 0, 0);  // summer time in the south
  p.cStat = 100;
  p.xMotivo = "Autorizado";
  ASSERT_TRUE(pW.GerarXML(p));
  EXPECT_EQ(p.XML_prot, "<protNFe versao=\"" + c.versao + "\"><infProt Id=\"" + c.id +
                            "\"><tpAmb>2</tpAmb><verAplic>" + c.verAplic + "</verAplic><chNFe>" +
                            c.chave + "</chNFe><dhRecbto>" + c.dhRecbto + "</dhRecbto><nProt>" +
                            c.nProt +
                            "</nProt><digVal></digVal><cStat>100</cStat>"
                            "<xMotivo>Autorizado</xMotivo></infProt></protNFe>");
}

// The two keys differ only in their first two digits, the state code: 13 for Amazonas and 35 for
// São Paulo.
const std::string kChaveAM = "13180106929383000163650010000000261000010301";
const std::string kChaveSP = "35180106929383000163650010000000261000010301";

// SVRS201801 names a virtual authority, so key 13 decides and gives -04:00. SP_NFE_PL names a
// state, which outranks the same key and gives -02:00. A number already starting with "ID" gets no
// second prefix in the Id, and layout 2.00 writes the time without an offset.
INSTANTIATE_TEST_SUITE_P(
    Casos, ProtocoloCamposTest,
    testing::Values(CasoOffset{"VirtualSegueChave", "SVRS201801", kChaveAM, "113", "4.00",
                               "2018-01-10T12:00:00-04:00", "ID113"},
                    CasoOffset{"EstadoDaVersao", "SP_NFE_PL", kChaveAM, "135", "4.00",
                               "2018-01-10T12:00:00-02:00", "ID135"},
                    CasoOffset{"ProtocoloJaComID", "SP_NFE_PL", kChaveSP, "ID135", "4.00",
                               "2018-01-10T12:00:00-02:00", "ID135"},
                    CasoOffset{"VersaoAntigaSemOffset", "SP_NFE_PL", kChaveSP, "1", "2.00",
                               "2018-01-10T12:00:00", "ID1"}),
    [](const testing::TestParamInfo<CasoOffset>& i) { return std::string(i.param.nome); });

TEST(ProcNFe, DocumentProtocolTextForTheWriter) {
  TTimeZoneConf fuso;
  fuso.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  TProcNFe p;
  p.verAplic = "RS1";
  p.chNFe = kChave;
  p.nProt = "1";
  p.dhRecbto = EncodeDateTime(2018, 6, 10, 8, 0, 0, 0);
  // Called directly, this function writes infProt without an Id although nProt is filled, and
  // takes the version attribute as ready text. Unset fields still appear: tpAmb as 1, cStat as 0,
  // digVal and xMotivo empty. June lies outside summer time, hence -03:00.
  EXPECT_EQ(ProtocoloDoDocumento(p, "versao=\"4.00\"", "RS", true, fuso),
            "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>RS1</verAplic><chNFe>" +
                kChave +
                "</chNFe><dhRecbto>2018-06-10T08:00:00-03:00</dhRecbto><nProt>1</nProt>"
                "<digVal></digVal><cStat>0</cStat><xMotivo></xMotivo></infProt></protNFe>");
}

TEST(Signature, WritesBlockWithKeyReferenceAndUnescapedValues) {
  TSignature s;
  TSignatureW sW;
  s.URI = kChave;
  s.DigestValue = "a+b/c=";
  // The "<" must come out as it is, which proves that values are copied without escaping.
  s.SignatureValue = "x<y";
  s.X509Certificate = "MIIC";
  EXPECT_TRUE(sW.GerarXML(s));
  EXPECT_EQ(
      sW.Gerador.ArquivoFormatoXML,
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
      "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
      "<Reference URI=\"#NFe" +
          kChave +
          "\"><Transforms>"
          "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
          "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
          "</Transforms><DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
          "<DigestValue>a+b/c=</DigestValue></Reference></SignedInfo>"
          "<SignatureValue>x<y</SignatureValue><KeyInfo><X509Data>"
          "<X509Certificate>MIIC</X509Certificate></X509Data></KeyInfo></Signature>");

  // An empty signature is no error: the block is still written with empty elements, and no alert
  // makes the call fail.
  TSignature vazia;

  TSignatureW vaziaW;
  EXPECT_TRUE(vaziaW.GerarXML(vazia));
  EXPECT_NE(vaziaW.Gerador.ArquivoFormatoXML.find("<DigestValue></DigestValue>"),
            std::string::npos);
}

// The signature values of an event signed by another program, written again
// by us in place of its block, still verify with an independent verifier.
TEST(Signature, RegeneratedBlockOfRealEventStillVerifies) {
  const std::string envio = teste::LerFixture("exemplo_xml_sefazCancela.xml");
  // The 9 is the length of "</evento>", so the slice includes the closing tag. The space in
  // "<evento " keeps longer element names starting the same way from matching.
  const std::string evento =
      envio.substr(envio.find("<evento "), envio.find("</evento>") + 9 - envio.find("<evento "));
  TLeitor l;
  l.Arquivo = evento;
  // This call also loads the group into l.Grupo, from which the reads below take their values, so
  // it has to come first and succeed.
  ASSERT_NE(l.rExtrai(1, "Signature"), "");
  const std::string original = l.Grupo;
  TSignature s;
  TSignatureW sW;
  s.URI = l.rAtributo("URI=", "Reference").AsString();
  s.DigestValue = l.rCampo(TTipoCampo::tcStr, "DigestValue").AsString();
  s.SignatureValue = l.rCampo(TTipoCampo::tcStr, "SignatureValue").AsString();
  s.X509Certificate = l.rCampo(TTipoCampo::tcStr, "X509Certificate").AsString();
  // Real values are longer than 999 characters: only an alert of its own.
  EXPECT_FALSE(sW.GerarXML(s));
  // False here reports only the length alert; the text is nevertheless complete and must equal the
  // original block, including the reference read from it.
  EXPECT_EQ(sW.Gerador.ArquivoFormatoXML, original);

  PastaTemporaria pasta;
  std::string refeito = evento;
  refeito.replace(refeito.find(original), original.size(), sW.Gerador.ArquivoFormatoXML);
  teste::GravarArquivo(pasta / "evento.xml", refeito);
  // The --id-attr option declares Id of infEvento as an identifier, without which the signature's
  // reference could not be resolved. With --insecure the certificate chain is not checked, so the
  // outcome rests on the digest and the signature value.
  const std::string comando = "xmlsec1 --verify --insecure --id-attr:Id infEvento '" +
                              (pasta / "evento.xml").string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(comando.c_str()), 0);
}

}  // namespace
}  // namespace balcao
