// The writer's output checked by the authority's own schema (xmllint with
// nfe_v4.00.xsd): a shop's NFC-e and documents that together use every tax
// group and every optional group.
#include <gtest/gtest.h>

#include "fiscal/model/TimeZone.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;

class NFeWEsquema : public ::testing::Test {};

// Generates the document twice: the first pass settles the key that the supplement depends on, and
// the second writes the complete XML that is checked.
TEST_F(NFeWEsquema, VendaNFCeAssinadaComSuplementoEhValida) {
  TNFe nfe;
  VendaNFCe(nfe);
  Gerar(nfe);  // the key first, then the QR code made from it
  PreencherSuplemento(nfe);
  PreencherAssinatura(nfe);
  // Starts as false so that the expectation below passes only if Gerar really reports a run
  // without alerts.
  bool semAlertas = false;
  const std::string xml = Gerar(nfe, &semAlertas);
  EXPECT_TRUE(semAlertas);
  // An empty string means the schema accepted the document; otherwise the text holds the errors,
  // and the XML is printed with them.
  EXPECT_EQ(ErrosDeEsquema(xml), "") << xml;
  // The schema treats the supplement as optional, so its acceptance alone would not show that the
  // QR code was written. These searches pin the supplement, the signature and the tax group of the
  // sale.
  EXPECT_NE(xml.find("<infNFeSupl><qrCode><![CDATA[https://"), std::string::npos);
  EXPECT_NE(xml.find("<Signature xmlns="), std::string::npos);
  EXPECT_NE(xml.find("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"), std::string::npos);
}

TEST_F(NFeWEsquema, DocumentosComTodosOsGruposSaoValidos) {
  struct Caso {
    const char* nome;
    // Each case is a function that fills an empty TNFe. Between them the two cover the normal tax
    // regime and Simples Nacional, whose ICMS groups exclude each other within one item.
    void (*preencher)(TNFe&);
  } casos[] = {{"regime normal", NFeRegimeNormal}, {"simples, exterior", NFeSimplesExterior}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Declared inside the loop so that nothing filled in for one case leaks into the next.
    TNFe nfe;
    caso.preencher(nfe);
    // The signature has to be filled before writing, since the schema refuses a document without
    // it.
    PreencherAssinatura(nfe);
    // Uses the writer directly instead of Gerar because the list of alerts is needed for the
    // failure message, not just the yes or no result.
    TNFeW w(nfe);
    w.Opcoes.TimeZone = FusoDaUF();
    const bool semAlertas = w.GerarXml();
    std::string alertas;
    for (const auto& a : w.Gerador.ListaDeAlertas) alertas += a + "\n";
    EXPECT_TRUE(semAlertas) << alertas;
    EXPECT_EQ(ErrosDeEsquema(w.Gerador.ArquivoFormatoXML), "") << w.Gerador.ArquivoFormatoXML;
  }
}

// Every group the documents above are meant to exercise is really there, so
// a writer that silently dropped one could not pass the schema check above.
TEST_F(NFeWEsquema, DocumentosContemCadaGrupo) {
  TNFe normal;
  NFeRegimeNormal(normal);
  PreencherAssinatura(normal);
  TNFe simples;
  NFeSimplesExterior(simples);
  // The two documents are joined only for text search; the result has two roots and is not one
  // well-formed XML. A group therefore counts as present when either document has it.
  const std::string xml = Gerar(normal) + Gerar(simples);
  // Most entries include the closing bracket so that a longer tag name cannot satisfy them:
  // "<ICMSSN102>" does not match "<ICMSSN101>", and "<II>" matches nothing but that tag. Entries
  // left open, such as "<obsCont xCampo=" and "<Signature", are tags that carry attributes. Pairs
  // such as "<cobr><fat>" also require the second tag to follow the first directly. When adding a
  // group to the fixtures, add its tag here too.
  for (const char* grupo : {"<NFref><refNFe>",
                            "<refNF>",
                            "<refNFP>",
                            "<refCTe>",
                            "<refECF>",
                            "<avulsa>",
                            "<enderDest>",
                            "<retirada>",
                            "<entrega>",
                            "<autXML>",
                            "<NVE>",
                            "<CEST>",
                            "<indEscala>",
                            "<CNPJFab>",
                            "<cBenef>",
                            "<DI>",
                            "<adi>",
                            "<detExport>",
                            "<exportInd>",
                            "<rastro>",
                            "<veicProd>",
                            "<med>",
                            "<arma>",
                            "<comb>",
                            "<CIDE>",
                            "<encerrante>",
                            "<nRECOPI>",
                            "<ICMS00>",
                            "<ICMS10>",
                            "<ICMS20>",
                            "<ICMS30>",
                            "<ICMS40>",
                            "<ICMS51>",
                            "<ICMS60>",
                            "<ICMS70>",
                            "<ICMS90>",
                            "<ICMSPart>",
                            "<ICMSST>",
                            "<ICMSSN101>",
                            "<ICMSSN102>",
                            "<ICMSSN201>",
                            "<ICMSSN202>",
                            "<ICMSSN500>",
                            "<ICMSSN900>",
                            "<IPITrib>",
                            "<IPINT>",
                            "<qUnid>",
                            "<II>",
                            "<PISAliq>",
                            "<PISQtde>",
                            "<PISNT>",
                            "<PISOutr>",
                            "<PISST>",
                            "<COFINSAliq>",
                            "<COFINSQtde>",
                            "<COFINSNT>",
                            "<COFINSOutr>",
                            "<COFINSST>",
                            "<ISSQN>",
                            "<ICMSUFDest>",
                            "<impostoDevol>",
                            "<infAdProd>",
                            "<ISSQNtot>",
                            "<retTrib>",
                            "<transporta>",
                            "<retTransp>",
                            "<veicTransp>",
                            "<reboque>",
                            "<vol>",
                            "<lacres>",
                            "<cobr><fat>",
                            "<dup>",
                            "<detPag><indPag>1",
                            "<infAdFisco>",
                            "<obsCont xCampo=",
                            "<obsFisco xCampo=\"Regime\">",
                            "<procRef>",
                            "<exporta>",
                            "<compra>",
                            "<cana>",
                            "<forDia dia=\"2\">",
                            "<deduc>",
                            "<idEstrangeiro>",
                            "<Signature"}) {
    // EXPECT rather than ASSERT lets the loop go on, so one run names every missing group.
    EXPECT_NE(xml.find(grupo), std::string::npos) << grupo;
  }
}

// The older layout through the version tests: the same Simples Nacional
// document as layout 3.10 (bar codes empty, as that layout has no "SEM GTIN")
// passes the 3.10 schema.
TEST_F(NFeWEsquema, Layout310EhValidoNoEsquemaDe310) {
  TNFe nfe;
  NFeSimplesExterior(nfe);
  // The version is set before anything is written, as it decides the layout that Gerar produces
  // from the same data.
  nfe.infNFe.SetVersao(3.10);
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    // Both bar codes of each item are cleared, the commercial one and the taxable one, because
    // either could hold the text that the older schema refuses.
    nfe.Det.Items(i).Prod.cEAN = "";
    nfe.Det.Items(i).Prod.cEANTrib = "";
  }
  PreencherAssinatura(nfe);
  bool semAlertas = false;
  const std::string xml = Gerar(nfe, &semAlertas);
  EXPECT_TRUE(semAlertas);
  // The second argument selects the 3.10 schema in place of the 4.00 one used by the other tests.
  EXPECT_EQ(ErrosDeEsquema(xml, "nfe_v3.10.xsd"), "") << xml;
  EXPECT_NE(xml.find("<infNFe versao=\"3.10\""), std::string::npos);
  // Layout 3.10 states the payment form in indPag among the identification fields, while 4.00
  // moves it into detPag, as "<detPag><indPag>1" in the group list shows. This NF-e must therefore
  // have indPag but no pag group at all.
  EXPECT_NE(xml.find("<indPag>0</indPag>"), std::string::npos);
  EXPECT_EQ(xml.find("<pag>"), std::string::npos);
}

// The check itself must catch a bad document: without its signature block
// an NF-e breaks the schema.
TEST_F(NFeWEsquema, DocumentoSemAssinaturaEhRecusadoPeloEsquema) {
  TNFe nfe;
  VendaNFCe(nfe);
  // PreencherAssinatura is deliberately not called here. Looking for "Signature" in the errors,
  // rather than for any error, makes sure the refusal comes from the absent block and not from
  // some other defect in the document.
  const std::string erros = ErrosDeEsquema(Gerar(nfe));
  EXPECT_NE(erros.find("Signature"), std::string::npos) << erros;
}

}  // namespace
}  // namespace balcao
