// IBS and CBS in the document: the item group and the total written in the
// layout's order and accepted by the PL_010b schema, read back whole and
// carried through the JSON form; a document without them writes neither.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/model/NFe.h"
#include "fiscal/xml/NFeJson.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/NFeW.h"
#include "nfer_arvore.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;

const std::string kPL010b =
    std::string(BALCAO_SOURCE_DIR) + "/data/schemas/PL_010b_NT2025_002_v1.30/nfe_v4.00.xsd";

// The shop's NFC-e with the groups: the first item fully taxed at the test
// year's rates, with every optional adjustment filled on its state part; the
// second with CST and class only (no ordinary group), as an exempt item.
void VendaComIBSCBS(TNFe& nfe) {
  VendaNFCe(nfe);
  TIBSCBS& a = nfe.Det.Items(0).Imposto.IBSCBS;
  a.CST = "000";
  a.cClassTrib = "000001";
  a.indDoacao = "1";
  TgIBSCBS& g = a.gIBSCBS;
  g.vBC = C("15.00");
  g.gIBSUF.pIBSUF = C("0.1");
  g.gIBSUF.gDif.pDif = C("10");
  g.gIBSUF.gDif.vDif = C("0.01");
  g.gIBSUF.gDevTrib.vDevTrib = C("0.01");
  g.gIBSUF.gRed.pRedAliq = C("60");
  g.gIBSUF.gRed.pAliqEfet = C("0.04");
  g.gIBSUF.vIBSUF = C("0.02");
  g.gIBSMun.pIBSMun = C("0");
  g.gIBSMun.vIBSMun = C("0");
  g.vIBS = C("0.02");
  g.gCBS.pCBS = C("0.9");
  g.gCBS.vCBS = C("0.14");
  TIBSCBS& b = nfe.Det.Items(1).Imposto.IBSCBS;
  b.CST = "410";
  b.cClassTrib = "410999";

  TIBSCBSTot& t = nfe.Total.IBSCBSTot;
  t.vBCIBSCBS = C("15.00");
  t.gIBS.gIBSUF.vDif = C("0.01");
  t.gIBS.gIBSUF.vDevTrib = C("0.01");
  t.gIBS.gIBSUF.vIBSUF = C("0.02");
  t.gIBS.vIBS = C("0.02");
  t.gCBS.vCBS = C("0.14");
}

std::string Escrever(TNFe& nfe, bool* semAlertas = nullptr) {
  Gerar(nfe);  // the key first, then the QR code made from it
  PreencherSuplemento(nfe);
  PreencherAssinatura(nfe);
  return Gerar(nfe, semAlertas);
}

TEST(IBSCBS, GruposNaOrdemDoLeiauteValidosNoPL010b) {
  TNFe nfe;
  VendaComIBSCBS(nfe);
  bool semAlertas = false;
  const std::string xml = Escrever(nfe, &semAlertas);
  EXPECT_TRUE(semAlertas);
  EXPECT_EQ(ErrosDeEsquema(xml, kPL010b), "") << xml;
  // The first item as the layout orders it (rates with four decimals).
  EXPECT_NE(xml.find("<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><indDoacao>1</indDoacao>"
                     "<gIBSCBS><vBC>15.00</vBC><gIBSUF><pIBSUF>0.1000</pIBSUF>"
                     "<gDif><pDif>10.0000</pDif><vDif>0.01</vDif></gDif>"
                     "<gDevTrib><vDevTrib>0.01</vDevTrib></gDevTrib>"
                     "<gRed><pRedAliq>60.0000</pRedAliq><pAliqEfet>0.0400</pAliqEfet></gRed>"
                     "<vIBSUF>0.02</vIBSUF></gIBSUF>"
                     "<gIBSMun><pIBSMun>0.0000</pIBSMun><vIBSMun>0.00</vIBSMun></gIBSMun>"
                     "<vIBS>0.02</vIBS><gCBS><pCBS>0.9000</pCBS><vCBS>0.14</vCBS></gCBS></gIBSCBS>"
                     "</IBSCBS></imposto>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<IBSCBS><CST>410</CST><cClassTrib>410999</cClassTrib></IBSCBS>"),
            std::string::npos);
  EXPECT_NE(xml.find("<IBSCBSTot><vBCIBSCBS>15.00</vBCIBSCBS><gIBS><gIBSUF><vDif>0.01</vDif>"
                     "<vDevTrib>0.01</vDevTrib><vIBSUF>0.02</vIBSUF></gIBSUF><gIBSMun>"
                     "<vDif>0.00</vDif><vDevTrib>0.00</vDevTrib><vIBSMun>0.00</vIBSMun>"
                     "</gIBSMun><vIBS>0.02</vIBS><vCredPres>0.00</vCredPres>"
                     "<vCredPresCondSus>0.00</vCredPresCondSus></gIBS><gCBS><vDif>0.00</vDif>"
                     "<vDevTrib>0.00</vDevTrib><vCBS>0.14</vCBS><vCredPres>0.00</vCredPres>"
                     "<vCredPresCondSus>0.00</vCredPresCondSus></gCBS></IBSCBSTot></total>"),
            std::string::npos)
      << xml;

  // The older package knows neither group.
  EXPECT_NE(ErrosDeEsquema(xml), "");
}

TEST(IBSCBS, DocumentoSemOsGruposNaoOsEscreve) {
  TNFe nfe;
  VendaNFCe(nfe);
  const std::string xml = Escrever(nfe);
  EXPECT_EQ(xml.find("IBSCBS"), std::string::npos);
  EXPECT_EQ(ErrosDeEsquema(xml), "");
  EXPECT_EQ(ErrosDeEsquema(xml, kPL010b), "");
}

TEST(IBSCBS, LeituraEJsonDevolvemOsMesmosGrupos) {
  TNFe origem;
  VendaComIBSCBS(origem);
  const std::string primeiro = Escrever(origem);

  TNFe lido;
  SetXMLString(lido, primeiro);
  const TgIBSCBS& g = lido.Det.Items(0).Imposto.IBSCBS.gIBSCBS;
  EXPECT_EQ(g.gIBSUF.gRed.pAliqEfet, C("0.04"));
  EXPECT_EQ(g.gCBS.vCBS, C("0.14"));
  EXPECT_EQ(lido.Det.Items(1).Imposto.IBSCBS.CST, "410");
  EXPECT_EQ(lido.Total.IBSCBSTot.gIBS.gIBSUF.vDevTrib, C("0.01"));
  EXPECT_EQ(Gerar(lido), primeiro);

  TNFe doJson;
  JsonTextoParaNFe(NFeParaJsonTexto(lido), doJson);
  EXPECT_EQ(Gerar(doJson), primeiro);
}

}  // namespace
}  // namespace balcao
