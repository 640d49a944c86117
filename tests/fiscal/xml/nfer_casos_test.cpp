// How the reader treats small documents: item numbering, the numeric code
// 0, absent groups, the choice of the ICMS variant, dates with and without
// offset, CDATA, older layouts and the texts it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/NFeW.h"

namespace balcao {
namespace {

// Checks how SetXMLString fills a TNFe from small XML texts. Documento, Item and Icms assemble a
// text from fragments and Ler reads it into a fresh document, whose fields are then compared.
// Tests that need to know what the reader leaves untouched set fields first and call SetXMLString
// themselves. Variants of one rule, such as the ICMS groups, IPI, dates and errors, are tables of
// cases run through parameterized tests. One test also sends the document through the writer to
// see that the access key is kept.
constexpr const char* kId = "NFe35181011222333000181650010000000011102030405";

// The body is inserted as it is, so special characters in it must already be escaped. The defaults
// give a 4.00 document with a complete Id; other layouts and keys are passed explicitly. The
// result ends at the closing NFe tag, and text appended to it falls outside that element.
std::string Documento(const std::string& corpo, const std::string& versao = "4.00",
                      const std::string& id = kId) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"" +
         id + "\" versao=\"" + versao + "\">" + corpo + "</infNFe></NFe>";
}

// The number goes only into the nItem attribute. The imposto element is written even when its
// content is empty.
std::string Item(int numero, const std::string& prod, const std::string& imposto = "") {
  return "<det nItem=\"" + std::to_string(numero) + "\"><prod>" + prod + "</prod><imposto>" +
         imposto + "</imposto></det>";
}

std::string Icms(const std::string& grupo) {
  return "<ICMS>" + grupo + "</ICMS>";
}

TNFe Ler(const std::string& xml) {
  TNFe nfe;
  SetXMLString(nfe, xml);
  return nfe;
}

TEST(NFeRItens, SaoNumeradosPelaPosicaoEAceitamQuebrasCRLF) {
  // The third item carries nItem 5 but must come out as 3, because the position decides the
  // number. The CRLF pairs stand between items and also inside the second prod, between two of its
  // fields.
  const TNFe nfe = Ler(Documento("<ide><nNF>1</nNF></ide>\r\n" + Item(1, "<cProd>A</cProd>") +
                                 "\r\n" + Item(2, "<cProd>B</cProd>\r\n<qCom>2.5000</qCom>") +
                                 "\r\n" + Item(5, "<cProd>C</cProd><vUnCom>1.2345678901</vUnCom>") +
                                 "\r\n<total><ICMSTot><vNF>7.00</vNF></ICMSTot></total>"));
  // Stops the test when an item is missing, so the indexes below stay in range.
  ASSERT_EQ(nfe.Det.Count(), 3);
  const char* codigos[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nfe.Det[i].Prod.nItem, i + 1);
    EXPECT_EQ(nfe.Det[i].Prod.cProd, codigos[i]);
  }
  EXPECT_EQ(nfe.Det[1].Prod.qCom, Currency::FromString("2.5"));
  // Unit prices are doubles: all ten decimals are kept.
  EXPECT_DOUBLE_EQ(nfe.Det[2].Prod.vUnCom, 1.2345678901);
  EXPECT_EQ(nfe.Total.ICMSTot.vNF, Currency(7));
}

TEST(NFeRItens, AtributosEntreApostrofos) {
  // Written without Documento because that helper uses double quotes. This text also has no XML
  // declaration or namespace, and its total is an empty element closed in one tag.
  const TNFe nfe =
      Ler("<NFe><infNFe Id='NFe35181011222333000181650010000000011102030405' versao='4.00'>"
          "<det nItem='1'><prod><cProd>X</cProd></prod></det>"
          "<det nItem='2'><prod><cProd>Y</cProd></prod></det><total/></infNFe></NFe>");
  ASSERT_EQ(nfe.Det.Count(), 2);
  EXPECT_EQ(nfe.Det[1].Prod.cProd, "Y");
  EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 4.0);
}

TEST(NFeRIde, CodigoNumericoZeroRegeneraAMesmaChave) {
  const TDateTime emissao = EncodeDateTime(2018, 10, 5, 9, 0, 0, 0);
  // Passing -2 as the numeric code asks for a key whose code is all zeros. In the key the code
  // follows state (2 digits), year and month (4), CNPJ (14), model (2), series (3), number (9) and
  // emission type (1), so it starts at position 35 and takes 8 digits. The check digit is the last
  // one, at position 43.
  const std::string chave = GerarChaveAcesso(35, "11222333000181", 1, 65, -2, 1, 1, emissao);
  // The rest of the test has a meaning only if -2 really gives zeros, so it stops here otherwise.
  ASSERT_EQ(chave.substr(35, 8), "00000000");
  const std::string cDV = chave.substr(43, 1);
  TNFe nfe =
      Ler(Documento("<ide><cUF>35</cUF><cNF>00000000</cNF><mod>65</mod><serie>1</serie><nNF>1</nNF>"
                    "<dhEmi>2018-10-05T09:00:00-03:00</dhEmi><tpEmis>1</tpEmis><cDV>" +
                        cDV + "</cDV></ide><emit><CNPJ>11222333000181</CNPJ></emit>",
                    "4.00", "NFe" + chave));
  // The text 00000000 is stored as -2, the same value that produced the key above, so generating
  // it again gives zeros once more.
  EXPECT_EQ(nfe.Ide.cNF, -2);
  TNFeW escritor(nfe);
  escritor.Opcoes.TimeZone.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  escritor.GerarXml();
  // The key must be the same after writing: another numeric code would change both its digits and
  // its check digit.
  EXPECT_EQ(nfe.infNFe.ID, "NFe" + chave);
  EXPECT_NE(escritor.Gerador.ArquivoFormatoXML.find("<cNF>00000000</cNF>"), std::string::npos);
}

TEST(NFeRIde, DocumentosReferenciados) {
  const TNFe nfe = Ler(Documento(
      "<ide><cUF>35</cUF><mod>55</mod><serie>3</serie><nNF>9</nNF>"
      "<NFref><refNFe>35181011222333000181550010000000011102030405</refNFe></NFref>"
      "<NFref><refNF><cUF>41</cUF><AAMM>1809</AAMM><CNPJ>11222333000181</CNPJ><mod>01</mod>"
      "<serie>2</serie><nNF>77</nNF></refNF></NFref>"
      "<NFref><refNFP><cUF>43</cUF><AAMM>1808</AAMM><CPF>12345678909</CPF><IE>ISENTO</IE>"
      "<mod>04</mod><serie>0</serie><nNF>5</nNF></refNFP></NFref>"
      "<NFref><refECF><mod>2D</mod><nECF>12</nECF><nCOO>345</nCOO></refECF></NFref>"
      "</ide>"));
  EXPECT_EQ(nfe.Ide.serie, 3);
  EXPECT_EQ(nfe.Ide.nNF, 9);
  ASSERT_EQ(nfe.Ide.NFref.Count(), 4);
  EXPECT_EQ(nfe.Ide.NFref[0].refNFe, "35181011222333000181550010000000011102030405");
  const TRefNF& nf = nfe.Ide.NFref[1].RefNF;
  EXPECT_EQ(nf.cUF, 41);
  EXPECT_EQ(nf.AAMM, "1809");
  // The model is a number in this kind of reference, so "01" becomes 1. In the producer's
  // reference below it stays text, and "04" keeps its zero.
  EXPECT_EQ(nf.modelo, 1);
  EXPECT_EQ(nf.nNF, 77);
  const TRefNFP& nfp = nfe.Ide.NFref[2].RefNFP;
  // CPF and CNPJ share one field; this reference has a CPF.
  EXPECT_EQ(nfp.CNPJCPF, "12345678909");
  EXPECT_EQ(nfp.IE, "ISENTO");
  EXPECT_EQ(nfp.modelo, "04");
  // This entry holds only a refNFP, so its refNF part must stay at zero and not pick up number 77
  // from the entry before it.
  EXPECT_EQ(nfe.Ide.NFref[2].RefNF.nNF, 0);
  const TRefECF& ecf = nfe.Ide.NFref[3].RefECF;
  EXPECT_EQ(ecf.modelo, TECFModRef::ECFModRef2D);
  EXPECT_EQ(ecf.nCOO, "345");
}

TEST(NFeRPartes, SemDestinatarioESemPaisDoEmitente) {
  TNFe nfe;
  // These fields get values that differ from the expected ones, so the checks can tell a field the
  // reader set from one it left alone.
  nfe.Dest.indIEDest = TindIEDest::inIsento;
  nfe.Emit.EnderEmit.cPais = 0;
  nfe.Emit.EnderEmit.xPais.clear();
  nfe.Emit.IEST = "preenchido antes";
  nfe.Avulsa.xOrgao = "preenchido antes";
  SetXMLString(nfe, Documento("<emit><CPF>12345678909</CPF><xNome>Loja &amp; Cia</xNome>"
                              "<enderEmit><xMun>Campinas</xMun><UF>SP</UF></enderEmit></emit>"));
  // A document without a dest group still resets this field, so the inIsento set above does not
  // survive.
  EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);
  // A missing country is replaced by 1058 and BRASIL, even over the 0 and the empty name set
  // before.
  EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
  EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
  EXPECT_EQ(nfe.Emit.CNPJCPF, "12345678909");
  EXPECT_EQ(nfe.Emit.xNome, "Loja & Cia");
  // The text has no CRT element, and this is the value read in its absence.
  EXPECT_EQ(nfe.Emit.CRT, TCRT::crtRegimeNormal);
  // An element absent from a group that is there is emptied; a group that
  // is absent leaves its fields alone.
  EXPECT_EQ(nfe.Emit.IEST, "");
  EXPECT_EQ(nfe.Avulsa.xOrgao, "preenchido antes");
}

// One ICMS group and the two codes expected from it. A group carries either CST or CSOSN, and the
// other field keeps its default: csosnVazio in the CST rows, cst00 in the CSOSN rows. In the
// latter cst00 therefore does not mean that a CST was read.
struct CasoICMS {
  const char* grupo;
  TCSTIcms CST;
  TCSOSNIcms CSOSN;
};

class NFeRICMS : public ::testing::TestWithParam<CasoICMS> {};

TEST_P(NFeRICMS, EscolheAVarianteDoGrupo) {
  const TNFe nfe = Ler(Documento(Item(1, "<cProd>1</cProd>", Icms(GetParam().grupo))));
  ASSERT_EQ(nfe.Det.Count(), 1);
  EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, GetParam().CST) << GetParam().grupo;
  EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, GetParam().CSOSN) << GetParam().grupo;
}

// The element name takes part in the choice along with the code: CST 10 is cst10 inside ICMS10 but
// cstPart10 inside ICMSPart, and 41 is cst41 inside ICMS40 but cstRep41 inside ICMSST. The code
// alone would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Grupos, NFeRICMS,
    ::testing::Values(CasoICMS{"<ICMS00><orig>0</orig><CST>00</CST></ICMS00>", TCSTIcms::cst00,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMS10><orig>0</orig><CST>10</CST></ICMS10>", TCSTIcms::cst10,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMS40><orig>0</orig><CST>41</CST></ICMS40>", TCSTIcms::cst41,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMS60><orig>0</orig><CST>60</CST></ICMS60>", TCSTIcms::cst60,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMSPart><orig>0</orig><CST>10</CST><UFST>SP</UFST></ICMSPart>",
                               TCSTIcms::cstPart10, TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMSPart><orig>0</orig><CST>90</CST></ICMSPart>",
                               TCSTIcms::cstPart90, TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMSST><orig>0</orig><CST>41</CST></ICMSST>", TCSTIcms::cstRep41,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMSST><orig>0</orig><CST>60</CST></ICMSST>", TCSTIcms::cstRep60,
                               TCSOSNIcms::csosnVazio},
                      CasoICMS{"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>",
                               TCSTIcms::cst00, TCSOSNIcms::csosn102},
                      CasoICMS{"<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN></ICMSSN900>",
                               TCSTIcms::cst00, TCSOSNIcms::csosn900}));

TEST(NFeRICMSValores, LidosDoGrupoInternoQualquer) {
  // The values sit in inner groups, ICMSST and PISQtde, and are found there whichever group it is.
  // PIS and PISST both hold a vPIS, so each has to be read within its own element.
  const TNFe nfe = Ler(Documento(
      Item(1, "<cProd>1</cProd>",
           Icms("<ICMSST><orig>2</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet>"
                "<vICMSSTRet>1,80</vICMSSTRet><vBCSTDest>20.00</vBCSTDest></ICMSST>") +
               "<PIS><PISQtde><CST>03</CST><qBCProd>12.5000</qBCProd><vAliqProd>0.1234</vAliqProd>"
               "<vPIS>1.54</vPIS></PISQtde></PIS>"
               "<PISST><vBC>5.00</vBC><pPIS>1.6500</pPIS><vPIS>0.08</vPIS></PISST>")));
  const TImposto& imp = nfe.Det[0].Imposto;
  EXPECT_EQ(imp.ICMS.orig, TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil);
  EXPECT_EQ(imp.ICMS.vBCSTRet, Currency(10));
  // The text has a decimal comma, "1,80", which is read like a point.
  EXPECT_EQ(imp.ICMS.vICMSSTRet, Currency::FromString("1.8"));
  EXPECT_EQ(imp.ICMS.vBCSTDest, Currency(20));
  EXPECT_EQ(imp.PIS.CST, TCstPis::pis03);
  EXPECT_EQ(imp.PIS.qBCProd, Currency::FromString("12.5"));
  EXPECT_EQ(imp.PIS.vAliqProd, Currency::FromString("0.1234"));
  EXPECT_EQ(imp.PISST.vBc, Currency(5));
  EXPECT_EQ(imp.PISST.pPis, Currency::FromString("1.65"));
}

// The tpNF text is part of the case because it decides the CST when the IPI group has none.
struct CasoIPI {
  const char* tpNF;
  const char* grupo;
  TCstIpi CST;
};

class NFeRIPI : public ::testing::TestWithParam<CasoIPI> {};

TEST_P(NFeRIPI, CSTDoGrupoOuDoTipoDeDocumento) {
  const TNFe nfe = Ler(Documento(std::string("<ide><mod>55</mod><tpNF>") + GetParam().tpNF +
                                 "</tpNF></ide>" + Item(1, "<cProd>1</cProd>", GetParam().grupo)));
  EXPECT_EQ(nfe.Det[0].Imposto.IPI.CST, GetParam().CST) << GetParam().grupo;
}

// The first two rows take the CST from the inner group. The next two have the same group without a
// CST and differ only in tpNF, which shows that the document type makes the choice.
INSTANTIATE_TEST_SUITE_P(
    Grupos, NFeRIPI,
    ::testing::Values(
        CasoIPI{"1", "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>10.00</vBC></IPITrib></IPI>",
                TCstIpi::ipi50},
        CasoIPI{"1", "<IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI>", TCstIpi::ipi52},
        CasoIPI{"1", "<IPI><cEnq>999</cEnq></IPI>", TCstIpi::ipi03},
        CasoIPI{"0", "<IPI><cEnq>999</cEnq></IPI>", TCstIpi::ipi53},
        // No IPI group: nothing is invented for the writer to put back.
        CasoIPI{"1", "", TCstIpi::ipi00}));

struct CasoData {
  const char* texto;
  TDateTime esperado;
};

// Each case is placed in dhEmi, the date and time of issue.
class NFeRDatas : public ::testing::TestWithParam<CasoData> {};

TEST_P(NFeRDatas, HoraLocalSemOOffset) {
  // The offset is dropped, not applied: 10:30 with -02:00, with +01:00 or with none gives 10:30
  // each time. An empty text gives 0 instead of an error.
  const TNFe nfe =
      Ler(Documento(std::string("<ide><dhEmi>") + GetParam().texto + "</dhEmi></ide>"));
  EXPECT_DOUBLE_EQ(nfe.Ide.dEmi, GetParam().esperado) << GetParam().texto;
}

INSTANTIATE_TEST_SUITE_P(Textos, NFeRDatas,
                         ::testing::Values(CasoData{"2018-11-05T10:30:00-02:00",
                                                    EncodeDateTime(2018, 11, 5, 10, 30, 0, 0)},
                                           CasoData{"2018-11-05T10:30:00+01:00",
                                                    EncodeDateTime(2018, 11, 5, 10, 30, 0, 0)},
                                           CasoData{"2018-11-05T10:30:00",
                                                    EncodeDateTime(2018, 11, 5, 10, 30, 0, 0)},
                                           CasoData{"", 0}));

TEST(NFeRDatasErro, DataMalFormadaLevantaErroDeConversao) {
  TNFe nfe;
  // The text has the right shape but month 13 and day 45. It must raise an error and not become 0,
  // which is the result for an empty date.
  EXPECT_THROW(SetXMLString(nfe, Documento("<ide><dhEmi>2018-13-45T10:30:00</dhEmi></ide>")),
               EConvertError);
}

TEST(NFeRLayouts, Versao200LeDatasSeparadasEIgnoraOQueNaoExistia) {
  TNFe nfe;
  // Differs on purpose from the idDest 1 in the text. Together with the payment of 1 added next,
  // it shows whether the reader touched these fields.
  nfe.Ide.idDest = TDestinoOperacao::doExterior;
  nfe.pag.Add().vPag = Currency(1);
  SetXMLString(nfe, Documento("<ide><dEmi>2012-05-10</dEmi><dSaiEnt>2012-05-11</dSaiEnt>"
                              "<hSaiEnt>14:30:00</hSaiEnt><idDest>1</idDest></ide>"
                              "<pag><tPag>01</tPag><vPag>5.00</vPag></pag>",
                              "2.00"));
  // In this layout date and time come in separate elements, so the dates have no time part and
  // hSaiEnt holds only the time.
  EXPECT_DOUBLE_EQ(nfe.Ide.dEmi, EncodeDate(2012, 5, 10));
  EXPECT_DOUBLE_EQ(nfe.Ide.dSaiEnt, EncodeDate(2012, 5, 11));
  EXPECT_DOUBLE_EQ(nfe.Ide.hSaiEnt, EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(nfe.Ide.idDest, TDestinoOperacao::doExterior);
  // The pag group of the text is skipped as a whole: the existing payment is neither cleared nor
  // joined by the one of 5.00.
  ASSERT_EQ(nfe.pag.Count(), 1);
  EXPECT_EQ(nfe.pag[0].vPag, Currency(1));
}

TEST(NFeRLayouts, Versao310LeCadaPagamentoNumGrupoPag) {
  // Each pag element is one payment in this layout, so two of them give two entries. The fields of
  // the nested card element land on the payment that contains it.
  const TNFe nfe =
      Ler(Documento("<ide><dhEmi>2017-03-01T08:00:00-03:00</dhEmi><idDest>2</idDest></ide>"
                    "<pag><tPag>01</tPag><vPag>5.00</vPag></pag>"
                    "<pag><tPag>03</tPag><vPag>7.50</vPag><card><tpIntegra>2</tpIntegra>"
                    "<CNPJ>11222333000181</CNPJ><tBand>02</tBand><cAut>A1</cAut></card></pag>",
                    "3.10"));
  EXPECT_EQ(nfe.Ide.idDest, TDestinoOperacao::doInterestadual);
  ASSERT_EQ(nfe.pag.Count(), 2);
  EXPECT_EQ(nfe.pag[0].tPag, TFormaPagamento::fpDinheiro);
  EXPECT_EQ(nfe.pag[1].tPag, TFormaPagamento::fpCartaoCredito);
  EXPECT_EQ(nfe.pag[1].vPag, Currency::FromString("7.5"));
  EXPECT_EQ(nfe.pag[1].tpIntegra, TtpIntegra::tiPagNaoIntegrado);
  EXPECT_EQ(nfe.pag[1].tBand, TBandeiraCartao::bcMasterCard);
  EXPECT_EQ(nfe.pag[1].cAut, "A1");
}

TEST(NFeRLayouts, Versao400LeTrocoEDetPag) {
  // Here a single pag element holds one detPag for each payment, and vTroco stands beside them.
  // The change therefore belongs to the collection and not to an entry.
  const TNFe nfe = Ler(
      Documento("<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag>"
                "<detPag><tPag>04</tPag><vPag>10.00</vPag></detPag><vTroco>2.50</vTroco></pag>"));
  ASSERT_EQ(nfe.pag.Count(), 2);
  EXPECT_EQ(nfe.pag[0].indPag, TIndicadorPagamento::ipVista);
  // The second payment has no indPag. It must read as ipNenhum, since code 0 already means ipVista
  // and a missing value would otherwise look like one.
  EXPECT_EQ(nfe.pag[1].indPag, TIndicadorPagamento::ipNenhum);
  EXPECT_EQ(nfe.pag.vTroco, Currency::FromString("2.5"));
}

TEST(NFeRSupl, QrCodeEmCDATAOuEscapado) {
  // The ampersand is the character that matters: it can stand as it is inside CDATA but has to be
  // escaped in ordinary text. Both spellings must give the same address.
  const std::string url = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=1|2&x=3";
  // The supplement is appended after the closing NFe tag, so the reader must find it outside that
  // element.
  EXPECT_EQ(Ler(Documento("") + "<infNFeSupl><qrCode><![CDATA[" + url +
                "]]></qrCode><urlChave>u</urlChave></infNFeSupl>")
                .infNFeSupl.qrCode,
            url);
  EXPECT_EQ(Ler(Documento("") + "<infNFeSupl><qrCode>" + ReplaceAll(url, "&", "&amp;") +
                "</qrCode></infNFeSupl>")
                .infNFeSupl.qrCode,
            url);
}

// The text is UTF-8 and carries every character: none is traded for "?"
// (the 8-bit code page is no longer imposed on the items and what follows).
TEST(NFeRTexto, CaracteresForaDoCodigoDe8BitsSaoMantidos) {
  // The arrow appears before the items, inside one and after them, so a change of encoding at any
  // of these stages would show.
  const TNFe nfe = Ler(Documento("<emit><xNome>Açaí → Loja</xNome></emit>" +
                                 Item(1, "<xProd>Açaí → polpa</xProd>") +
                                 "<total/><infAdic><infCpl>Obrigado → volte</infCpl></infAdic>"));
  EXPECT_EQ(nfe.Emit.xNome, "Açaí → Loja");
  EXPECT_EQ(nfe.Det[0].Prod.xProd, "Açaí → polpa");
  EXPECT_EQ(nfe.InfAdic.infCpl, "Obrigado → volte");
}

struct CasoErro {
  const char* documento;
  // The complete message, compared in full and not as a part of a longer one.
  const char* mensagem;
};

class NFeRErros : public ::testing::TestWithParam<CasoErro> {};

TEST_P(NFeRErros, DocumentoNaoIdentificado) {
  TNFe nfe;
  try {
    SetXMLString(nfe, GetParam().documento);
    // Runs only when the reader accepted the text. Without it, a case that raises no error would
    // pass unnoticed.
    ADD_FAILURE() << "nenhum erro para " << GetParam().documento;
  } catch (const EDFeException& e) {
    // Compares the characters of the two C strings; a plain equality check would compare their
    // addresses.
    EXPECT_STREQ(e.what(), GetParam().mensagem);
  }
}

// An Id that is only the prefix "NFe" counts as missing, and so does an empty document. "NFe3518"
// is far shorter than a key but is enough to get past that check, so the last two rows reach the
// version. A version that is not a number gives the same message as one that is absent.
INSTANTIATE_TEST_SUITE_P(
    Textos, NFeRErros,
    ::testing::Values(CasoErro{"<NFe><infNFe versao=\"4.00\"></infNFe></NFe>",
                               "Não encontrei o atributo: Id"},
                      CasoErro{"<NFe><infNFe Id=\"NFe\" versao=\"4.00\"></infNFe></NFe>",
                               "Não encontrei o atributo: Id"},
                      CasoErro{"", "Não encontrei o atributo: Id"},
                      CasoErro{"<NFe><infNFe Id=\"NFe3518\" versao=\"quatro\"></infNFe></NFe>",
                               "Não encontrei o atributo: versao"},
                      CasoErro{"<NFe><infNFe Id=\"NFe3518\"></infNFe></NFe>",
                               "Não encontrei o atributo: versao"}));

}  // namespace
}  // namespace balcao
