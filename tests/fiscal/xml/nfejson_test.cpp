// JSON form of the document: both directions, the compact output and the
// errors a caller gets for a bad JSON.
#include "fiscal/xml/NFeJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fiscal/model/TimeZone.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;
using json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// Checks the JSON form of a TNFe through NFeParaJson, NFeParaJsonTexto and JsonTextoParaNFe. The
// round trip fills a document from a fixture, adds a signature and the protocol set here, writes
// it as text, reads that into a fresh TNFe and compares both as JSON and as XML. The other tests
// take one direction each: the shape of written values, the values read from hand-written text,
// and the ENFeJson message for a bad one. Each test builds its own documents, so their order does
// not matter.
void PreencherProtocolo(TNFe& nfe) {
  nfe.procNFe.tpAmb = TTipoAmbiente::taHomologacao;
  nfe.procNFe.verAplic = "SP_NFE_PL_009_V4";
  nfe.procNFe.chNFe = "35181111222333000181550010000001231123456785";
  nfe.procNFe.dhRecbto = DataHora(2018, 11, 5, 10, 31, 2);
  nfe.procNFe.nProt = "135180000000002";
  nfe.procNFe.digVal = "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=";
  nfe.procNFe.cStat = 100;
  nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
  nfe.procNFe.Versao = "4.00";
}

class NFeJson : public ::testing::Test {};

TEST_F(NFeJson, IdaEVoltaPreservamODocumento) {
  struct {
    const char* nome;
    void (*preencher)(TNFe&);
  } casos[] = {{"nfce", VendaNFCe},
               {"regime normal", NFeRegimeNormal},
               {"simples, exterior", NFeSimplesExterior}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TNFe original;
    caso.preencher(original);
    // This variant must survive the trip on its own. If the JSON held only the code it shares in
    // the XML, reading it back could not tell which variant was meant.
    original.Det.Items(0).Imposto.ICMS.CST = TCSTIcms::cstPart90;  // a shared XML code
    original.Det.Items(0).Imposto.ISSQN.indISSRet = TindISSRet::iirNao;
    PreencherAssinatura(original);
    PreencherProtocolo(original);
    const std::string texto = NFeParaJsonTexto(original);

    TNFe copia;
    JsonTextoParaNFe(texto, copia);
    EXPECT_EQ(NFeParaJson(copia), json::parse(texto));
    // A property that neither direction handles would leave both JSON forms equal. Comparing the
    // generated XML of the two documents can show such a loss.
    EXPECT_EQ(Gerar(copia), Gerar(original));
    EXPECT_EQ(copia.Det.Items(0).Imposto.ICMS.CST, TCSTIcms::cstPart90);
  }
}

TEST_F(NFeJson, FormaDosValores) {
  TNFe nfe;
  VendaNFCe(nfe);
  // Written as "41rep" below: the suffix keeps this variant apart from cst41, which has the same
  // digits.
  nfe.Det.Items(0).Imposto.ICMS.CST = TCSTIcms::cstRep41;
  // The object is const, so operator[] cannot add a missing key and must only be used on keys that
  // exist. Absent keys are tested with contains.
  const json j = NFeParaJson(nfe);
  EXPECT_EQ(j["infNFe"]["Versao"], 4.0);
  EXPECT_EQ(j["Ide"]["dEmi"], "2018-11-05T10:30:00");
  // Enumerated values are written as their code in text, even when it is a digit, while quantities
  // and amounts are JSON numbers.
  EXPECT_EQ(j["Ide"]["tpNF"], "1");
  EXPECT_EQ(j["Ide"]["tpAmb"], "2");
  EXPECT_EQ(j["Emit"]["CRT"], "1");
  // The library compares integers and floating-point numbers by value, so this passes for 2 as
  // well as 2.0.
  EXPECT_EQ(j["Det"][0]["Prod"]["qCom"], 2);
  EXPECT_EQ(j["Det"][1]["Prod"]["qCom"], 0.35);
  EXPECT_EQ(j["Det"][1]["Prod"]["vUnCom"], 14.9);
  EXPECT_EQ(j["Det"][0]["Imposto"]["ICMS"]["CSOSN"], "102");
  EXPECT_EQ(j["Det"][0]["Imposto"]["ICMS"]["CST"], "41rep");
  EXPECT_EQ(j["pag"][0]["tPag"], "03");
  EXPECT_EQ(j["pag"][0]["tBand"], "02");
  // The pag property is a list in the JSON and has no room for a field of its own, so the change
  // stands at the root.
  EXPECT_EQ(j["vTroco"], 10);
  // Values of a fresh document are left out.
  EXPECT_FALSE(j["Emit"]["EnderEmit"].contains("cPais"));
  EXPECT_FALSE(j["pag"][1].contains("indPag"));
  EXPECT_FALSE(j.contains("Avulsa"));
  // An empty object is not equal to null in this library, so a fresh document must still give {}.
  EXPECT_EQ(NFeParaJson(TNFe()), json::object());
}

TEST_F(NFeJson, DataSemHoraEValoresEmTexto) {
  TNFe nfe;
  // Amounts are accepted both as text and as numbers: qCom comes from "1.5" and vProd from 3. A
  // date without a time is read as midnight.
  JsonTextoParaNFe(R"({"Ide": {"dEmi": "2018-11-05"},
                       "Det": [{"Prod": {"qCom": "1.5", "vProd": 3}}],
                       "Emit": {"EnderEmit": {"xMun": "SAO PAULO"}}})",
                   nfe);
  EXPECT_EQ(nfe.Ide.dEmi, DataHora(2018, 11, 5));
  EXPECT_EQ(nfe.Det.Items(0).Prod.qCom, C("1.5"));
  EXPECT_EQ(nfe.Det.Items(0).Prod.vProd, C("3"));
  EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);  // defaults stay
  EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
}

// Money is taken from the decimal text as written, whatever its form.
TEST_F(NFeJson, DinheiroDoTextoExato) {
  TNFe nfe;
  JsonTextoParaNFe(R"({"Det": [{"Prod": {"vProd": 5.2149, "qCom": 1.5e2, "vDesc": 0.10000,
                     "vFrete": 2.5E-3, "vSeg": 922337203685.4775}}]})",
                   nfe);
  const TProd& p = nfe.Det[0].Prod;
  // A raw unit is one ten-thousandth, so 5.2149 is 52149 units.
  EXPECT_EQ(p.vProd, Currency::FromRaw(52149));
  EXPECT_EQ(p.qCom, Currency(150));
  // Five decimals are written, but the last ones are zeros and nothing is lost: 0.10000 is 1000
  // units.
  EXPECT_EQ(p.vDesc, Currency::FromRaw(1000));
  // The exponent is applied to the decimal digits: 2.5E-3 is 0.0025, which is 25 units.
  EXPECT_EQ(p.vFrete, Currency::FromRaw(25));
  // At this size neighbouring doubles are about 0.00012 apart, wider than one unit of 0.0001, so a
  // detour through double could change the last digit.
  EXPECT_EQ(p.vSeg, Currency::FromRaw(9223372036854775));
}

// The message gives the path to the property, with list positions counted from 0:
// Det[1].Prod.cProd is in the second item. The number rows cover separate limits: 4294967295 fits
// 64 bits but is still refused for nNF, and 1e300 is a valid double but too large for money.
TEST_F(NFeJson, ErrosNomeiamAPropriedade) {
  struct {
    const char* texto;
    // Looked for anywhere in the message, which is why some rows leave out the "JSON da NF-e"
    // prefix.
    const char* mensagem;
  } casos[] = {
      {R"({"Ide": {"nNF": 1,})", "JSON da NF-e mal formado"},
      {R"({"Ide": {"numero": 1}})", "JSON da NF-e: Ide.numero: propriedade desconhecida"},
      {R"({"Ide": {"nNF": "123"}})", "JSON da NF-e: Ide.nNF: deveria ser um número inteiro"},
      {R"({"Ide": {"tpNF": "7"}})", "JSON da NF-e: Ide.tpNF: código desconhecido '7'"},
      {R"({"Ide": {"tpNF": 1}})", "JSON da NF-e: Ide.tpNF: deveria ser um código em texto"},
      {R"({"Ide": {"dEmi": "05/11/2018"}})", "JSON da NF-e: Ide.dEmi: data inválida '05/11/2018'"},
      {R"({"Ide": {"dEmi": "2018-02-30"}})", "JSON da NF-e: Ide.dEmi: data inválida"},
      {R"({"Det": [{"Prod": {"qCom": "abc"}}]})",
       "JSON da NF-e: Det[0].Prod.qCom: valor numérico inválido"},
      {R"({"Det": {"Prod": {}}})", "JSON da NF-e: Det: deveria ser uma lista"},
      {R"({"Det": [{"Prod": {"xProd": 5}}]})",
       "JSON da NF-e: Det[0].Prod.xProd: deveria ser um texto"},
      {R"([1, 2])", "JSON da NF-e: documento: deveria ser um objeto"},
      // Above the signed 64-bit range: must not wrap to -1 (a drawn cNF,
      // a negative number or amount).
      {R"({"Ide": {"nNF": 18446744073709551615}})", "Ide.nNF: número fora do intervalo"},
      {R"({"Ide": {"cNF": 18446744073709551615}})", "Ide.cNF: número fora do intervalo"},
      {R"({"Ide": {"nNF": 4294967295}})", "Ide.nNF: número fora do intervalo"},
      {R"({"Det": [{"Prod": {"vProd": 18446744073709551615}}]})",
       "Det[0].Prod.vProd: valor numérico inválido"},
      // A long decimal text is range-checked, never wrapped to a small
      // amount; more decimals than money holds would be rounded twice.
      {R"({"Total": {"ICMSTot": {"vNF": 3402823669209394.6346337460743176822}}})",
       "JSON da NF-e: Total.ICMSTot.vNF: valor numérico inválido: fora do intervalo"},
      {R"({"Total": {"ICMSTot": {"vNF": 1e300}}})",
       "JSON da NF-e: Total.ICMSTot.vNF: valor numérico inválido: fora do intervalo"},
      {R"({"Det": [{"Prod": {"vProd": 5.21499}}]})",
       "JSON da NF-e: Det[0].Prod.vProd: valor numérico inválido: mais de quatro casas decimais"},
      {R"({"Det": [{"Prod": {"vProd": "5.21499"}}]})",
       "JSON da NF-e: Det[0].Prod.vProd: valor numérico inválido: mais de quatro casas decimais"},
      {R"({"Det": [{"Prod": {"vUnCom": 1e400}}]})",
       "JSON da NF-e: Det[0].Prod.vUnCom: número fora do intervalo"},
      {R"({"Ide": {"nNF": 123456789012345678901234}})", "Ide.nNF: número fora do intervalo"},
      // A repeated key is an error, not "the last one wins".
      {R"({"Ide": {"nNF": 1, "nNF": 2}})", "JSON da NF-e: Ide.nNF: propriedade repetida"},
      {R"({"Det": [{"Prod": {}}, {"Prod": {"cProd": "1", "cProd": "2"}}]})",
       "JSON da NF-e: Det[1].Prod.cProd: propriedade repetida"},
  };
  for (const auto& c : casos) {
    // A new document for each row, so that what was read before an error cannot influence the next
    // one.
    TNFe nfe;
    try {
      JsonTextoParaNFe(c.texto, nfe);
      // Reached only when nothing was thrown. It records a failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "sem erro para " << c.texto;
    } catch (const ENFeJson& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.mensagem)) << c.texto;
    }
  }
}

}  // namespace
}  // namespace balcao
