// Documents issued by other programs read into the model: a table of
// representative fields per file, and the answers in the same folder that
// are no NF-e at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/support/Arquivos.h"

namespace balcao {
namespace {

// Checks what the reader makes of files issued by other programs. Each table pairs a file in the
// fixtures folder with rows of a name, a function that turns one member of the model into text,
// and the text expected. The parameterized test loads the file, lets TNFeR fill a TNFe and runs
// the rows over it, so enumerations, numbers, dates and amounts all meet as strings. A second test
// feeds service answers to SetXMLString and expects an exception in place of a document.
std::string DH(TDateTime d) {
  return DateTimeTodh(d);
}
// Amounts come out with four decimals, so a value of 96.22 in the file has to be expected as
// "96.2200" in the tables.
std::string Cur(Currency c) {
  return c.ToString();
}
// Prints six decimals. The rows that use it pass the expected number through N as well, so
// N(96.22) is "96.220000" on both sides and a difference smaller than that precision can go
// unseen.
std::string N(double d) {
  return std::to_string(d);
}

// One row of a table: a value to pull out of the model and the text it must give.
struct Campo {
  // Used only in the failure message. Notes in parentheses, such as "(no dest)", tell why a value
  // is expected to be a default.
  const char* nome;
  // Takes the document as const, so a row cannot alter what the rows after it read.
  std::function<std::string(const TNFe&)> valor;
  std::string esperado;
};

// A file and its rows. The file name serves twice: it is what LerFixture loads, and its first four
// letters decide the name of the test case.
struct Documento {
  const char* arquivo;
  std::vector<Campo> campos;
};

// The consumer sale, a bare NFe without protocol. Several rows repeat parts of the key in
// infNFe.ID: 29, 1810, the CNPJ 33657677000156, model 65, series 001, number 000165439, emission
// type 9, code 00165439 and check digit 9. The approximate taxes agree too: 17.32 in the text of
// the first item and 18.43 in the second add up to the total of 35.75. Rows for absent data expect
// the model's defaults: zero for dSaiEnt, empty text for indPag and nProt, and 9 for indIEDest.
const Documento kNFCe{
    "nfce_com_qrcode.xml",
    {
        {"infNFe.ID", [](const TNFe& n) { return n.infNFe.ID; },
         "NFe29181033657677000156650010001654399001654399"},
        {"infNFe.Versao", [](const TNFe& n) { return n.infNFe.VersaoStr(); }, "versao=\"4.00\""},
        {"Ide.cUF", [](const TNFe& n) { return std::to_string(n.Ide.cUF); }, "29"},
        {"Ide.cNF", [](const TNFe& n) { return std::to_string(n.Ide.cNF); }, "165439"},
        {"Ide.natOp", [](const TNFe& n) { return n.Ide.natOp; },
         "VENDA DE MERC. ADQ. E/OU REC. DE TERCEIROS C/ REG. SUB.TRIB."},
        {"Ide.modelo", [](const TNFe& n) { return std::to_string(n.Ide.modelo); }, "65"},
        {"Ide.nNF", [](const TNFe& n) { return std::to_string(n.Ide.nNF); }, "165439"},
        {"Ide.dEmi", [](const TNFe& n) { return DH(n.Ide.dEmi); }, "2018-10-01T07:28:14"},
        {"Ide.dSaiEnt", [](const TNFe& n) { return N(n.Ide.dSaiEnt); }, N(0)},
        {"Ide.indPag", [](const TNFe& n) { return IndpagToStr(n.Ide.indPag); }, ""},
        {"Ide.tpImp", [](const TNFe& n) { return TpImpToStr(n.Ide.tpImp); }, "4"},
        {"Ide.tpEmis", [](const TNFe& n) { return TpEmisToStr(n.Ide.tpEmis); }, "9"},
        {"Ide.tpAmb", [](const TNFe& n) { return TpAmbToStr(n.Ide.tpAmb); }, "2"},
        {"Ide.indFinal", [](const TNFe& n) { return ConsumidorFinalToStr(n.Ide.indFinal); }, "1"},
        {"Ide.verProc", [](const TNFe& n) { return n.Ide.verProc; }, "PEMAWEB 2.11.0"},
        {"Ide.dhCont", [](const TNFe& n) { return DH(n.Ide.dhCont); }, "2018-10-01T14:54:34"},
        {"Ide.xJust", [](const TNFe& n) { return n.Ide.xJust; }, "PROBLEMAS TECNICOS"},
        {"Emit.CNPJCPF", [](const TNFe& n) { return n.Emit.CNPJCPF; }, "33657677000156"},
        {"Emit.xFant", [](const TNFe& n) { return n.Emit.xFant; }, "PMZ CENTRO NORTE S/A"},
        {"Emit.IM", [](const TNFe& n) { return n.Emit.IM; }, "8216"},
        {"Emit.CRT", [](const TNFe& n) { return CRTToStr(n.Emit.CRT); }, "3"},
        {"EnderEmit.xLgr", [](const TNFe& n) { return n.Emit.EnderEmit.xLgr; },
         "AV. DA FEB (LOT.PONTE NOVA)"},
        {"EnderEmit.CEP", [](const TNFe& n) { return std::to_string(n.Emit.EnderEmit.CEP); },
         "29115005"},
        {"EnderEmit.fone", [](const TNFe& n) { return n.Emit.EnderEmit.fone; }, "02936882500"},
        {"Dest.indIEDest (no dest)", [](const TNFe& n) { return indIEDestToStr(n.Dest.indIEDest); },
         "9"},
        {"Det.Count", [](const TNFe& n) { return std::to_string(n.Det.Count()); }, "2"},
        {"Det[0].nItem", [](const TNFe& n) { return std::to_string(n.Det[0].Prod.nItem); }, "1"},
        {"Det[0].cEAN", [](const TNFe& n) { return n.Det[0].Prod.cEAN; }, "7893049207584"},
        {"Det[0].vUnCom", [](const TNFe& n) { return N(n.Det[0].Prod.vUnCom); }, N(96.22)},
        {"Det[0].vProd", [](const TNFe& n) { return Cur(n.Det[0].Prod.vProd); }, "96.2200"},
        {"Det[0].ICMS.CST", [](const TNFe& n) { return CSTICMSToStr(n.Det[0].Imposto.ICMS.CST); },
         "60"},
        {"Det[0].PIS.CST", [](const TNFe& n) { return CSTPISToStr(n.Det[0].Imposto.PIS.CST); },
         "04"},
        {"Det[0].infAdProd", [](const TNFe& n) { return n.Det[0].infAdProd; },
         "Valor Aprox. dos Tributos : R$ 17.32"},
        {"Det[1].cEAN (empty element)", [](const TNFe& n) { return n.Det[1].Prod.cEAN; }, ""},
        {"Det[1].xProd", [](const TNFe& n) { return n.Det[1].Prod.xProd; },
         "(292 - BAH0031D) -ROLAMENTO RODA DIANTEIRO SEM ABS UN"},
        {"Det[1].vTotTrib", [](const TNFe& n) { return Cur(n.Det[1].Imposto.vTotTrib); },
         "18.4300"},
        {"Det[1].PIS.pPIS", [](const TNFe& n) { return Cur(n.Det[1].Imposto.PIS.pPIS); }, "1.6500"},
        {"Det[1].COFINS.vCOFINS",
         [](const TNFe& n) { return Cur(n.Det[1].Imposto.COFINS.vCOFINS); }, "4.0900"},
        {"Det[1].COFINS.CST",
         [](const TNFe& n) { return CSTCOFINSToStr(n.Det[1].Imposto.COFINS.CST); }, "01"},
        {"ICMSTot.vProd", [](const TNFe& n) { return Cur(n.Total.ICMSTot.vProd); }, "150.0000"},
        {"ICMSTot.vPIS", [](const TNFe& n) { return Cur(n.Total.ICMSTot.vPIS); }, "0.8900"},
        {"ICMSTot.vTotTrib", [](const TNFe& n) { return Cur(n.Total.ICMSTot.vTotTrib); },
         "35.7500"},
        {"Transp.modFrete", [](const TNFe& n) { return modFreteToStr(n.Transp.modFrete); }, "9"},
        {"pag.Count", [](const TNFe& n) { return std::to_string(n.pag.Count()); }, "1"},
        {"pag[0].tPag", [](const TNFe& n) { return FormaPagamentoToStr(n.pag[0].tPag); }, "04"},
        {"pag[0].vPag", [](const TNFe& n) { return Cur(n.pag[0].vPag); }, "150.0000"},
        {"InfAdic.infCpl", [](const TNFe& n) { return n.InfAdic.infCpl; },
         "11899318;422-JERK DIONNY;CLIENTE RECUSOU INFORMAR CPF/CNPJ NO CUPOM"},
        {"infNFeSupl.qrCode", [](const TNFe& n) { return n.infNFeSupl.qrCode; },
         "http://hnfe.sefaz.ba.gov.br/servicos/nfce/modulos/geral/"
         "NFCEC_consulta_chave_acesso.aspx?p=29181033657677000156650010001654399001654399|2|2|01|"
         "150.00|6d395a7251544b4d7876374131426c6e662f6e6d4e4756582b4e383d|1|"
         "9C886E1A36ADC68CAFDF114F3424CD30E8371631"},
        {"infNFeSupl.urlChave", [](const TNFe& n) { return n.infNFeSupl.urlChave; },
         "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
        {"signature.URI", [](const TNFe& n) { return n.signature.URI; },
         "#NFe29181033657677000156650010001654399001654399"},
        {"signature.DigestValue", [](const TNFe& n) { return n.signature.DigestValue; },
         "m9ZrQTKMxv7A1Blnf/nmNGVX+N8="},
        {"signature.SignatureValue (start)",
         [](const TNFe& n) { return n.signature.SignatureValue.substr(0, 24); },
         "NCVDuApMC7Bjq9UyTNZymbAt"},
        {"signature.X509Certificate (end)",
         [](const TNFe& n) {
           // Only the tail is compared, which shows that the long text was read to its end. The
           // subtraction is unsigned, so the row needs at least twelve characters: with fewer the
           // position wraps to a huge number and substr throws std::out_of_range, ending the test
           // before the remaining rows.
           const auto& c = n.signature.X509Certificate;
           return c.substr(c.size() - 12);
         },
         "0Stmhm1IJRMQ"},
        {"procNFe.nProt (bare NFe)", [](const TNFe& n) { return n.procNFe.nProt; }, ""},
    }};

const Documento kNFe{
    "nfe_layout4_com_prot.xml",
    {
        {"infNFe.ID", [](const TNFe& n) { return n.infNFe.ID; },
         "NFe43180906929383000163550010000000261000010301"},
        {"Ide.cNF", [](const TNFe& n) { return std::to_string(n.Ide.cNF); }, "1030"},
        {"Ide.modelo", [](const TNFe& n) { return std::to_string(n.Ide.modelo); }, "55"},
        {"Ide.dEmi", [](const TNFe& n) { return DH(n.Ide.dEmi); }, "2018-09-25T00:00:00"},
        {"Ide.dSaiEnt", [](const TNFe& n) { return DH(n.Ide.dSaiEnt); }, "2018-09-25T15:14:00"},
        {"Ide.tpNF", [](const TNFe& n) { return tpNFToStr(n.Ide.tpNF); }, "1"},
        {"Ide.idDest", [](const TNFe& n) { return DestinoOperacaoToStr(n.Ide.idDest); }, "2"},
        {"Ide.cMunFG", [](const TNFe& n) { return std::to_string(n.Ide.cMunFG); }, "4307609"},
        {"Ide.cDV", [](const TNFe& n) { return std::to_string(n.Ide.cDV); }, "1"},
        {"Ide.indPres", [](const TNFe& n) { return PresencaCompradorToStr(n.Ide.indPres); }, "1"},
        {"Emit.IE", [](const TNFe& n) { return n.Emit.IE; }, "0018000762"},
        {"Emit.CRT", [](const TNFe& n) { return CRTToStr(n.Emit.CRT); }, "1"},
        {"EnderEmit.xCpl", [](const TNFe& n) { return n.Emit.EnderEmit.xCpl; }, "0"},
        {"EnderEmit.cMun", [](const TNFe& n) { return std::to_string(n.Emit.EnderEmit.cMun); },
         "4319901"},
        {"Dest.CNPJCPF", [](const TNFe& n) { return n.Dest.CNPJCPF; }, "58716523000119"},
        {"Dest.indIEDest", [](const TNFe& n) { return indIEDestToStr(n.Dest.indIEDest); }, "1"},
        {"Dest.IE", [](const TNFe& n) { return n.Dest.IE; }, "112006603110"},
        {"EnderDest.CEP", [](const TNFe& n) { return std::to_string(n.Dest.EnderDest.CEP); },
         "4207040"},
        {"EnderDest.UF", [](const TNFe& n) { return n.Dest.EnderDest.UF; }, "SP"},
        {"Det.Count", [](const TNFe& n) { return std::to_string(n.Det.Count()); }, "1"},
        {"Det[0].CEST", [](const TNFe& n) { return n.Det[0].Prod.CEST; }, "1234567"},
        {"Det[0].CFOP", [](const TNFe& n) { return n.Det[0].Prod.CFOP; }, "6101"},
        {"Det[0].qCom", [](const TNFe& n) { return Cur(n.Det[0].Prod.qCom); }, "10.0000"},
        {"Det[0].vUnCom", [](const TNFe& n) { return N(n.Det[0].Prod.vUnCom); }, N(50)},
        {"Det[0].cEANTrib", [](const TNFe& n) { return n.Det[0].Prod.cEANTrib; }, "SEM GTIN"},
        {"Det[0].ICMS.CSOSN",
         [](const TNFe& n) { return CSOSNIcmsToStr(n.Det[0].Imposto.ICMS.CSOSN); }, "202"},
        {"Det[0].ICMS.CST (fallback)",
         [](const TNFe& n) { return CSTICMSToStr(n.Det[0].Imposto.ICMS.CST); }, "00"},
        {"Det[0].ICMS.modBCST",
         [](const TNFe& n) { return modBCSTToStr(n.Det[0].Imposto.ICMS.modBCST); }, "4"},
        {"Det[0].PIS.CST", [](const TNFe& n) { return CSTPISToStr(n.Det[0].Imposto.PIS.CST); },
         "49"},
        {"Det[0].COFINS.CST",
         [](const TNFe& n) { return CSTCOFINSToStr(n.Det[0].Imposto.COFINS.CST); }, "49"},
        {"ICMSTot.vNF", [](const TNFe& n) { return Cur(n.Total.ICMSTot.vNF); }, "500.0000"},
        {"Cobr.Fat.nFat", [](const TNFe& n) { return n.Cobr.Fat.nFat; }, "173"},
        {"Cobr.Fat.vLiq", [](const TNFe& n) { return Cur(n.Cobr.Fat.vLiq); }, "1.0000"},
        {"Cobr.Dup.Count", [](const TNFe& n) { return std::to_string(n.Cobr.Dup.Count()); }, "1"},
        {"Cobr.Dup[0].nDup", [](const TNFe& n) { return n.Cobr.Dup[0].nDup; }, "001"},
        {"Cobr.Dup[0].dVenc", [](const TNFe& n) { return DH(n.Cobr.Dup[0].dVenc); },
         "2018-12-31T00:00:00"},
        {"pag[0].tPag", [](const TNFe& n) { return FormaPagamentoToStr(n.pag[0].tPag); }, "01"},
        {"pag[0].indPag", [](const TNFe& n) { return IndpagToStr(n.pag[0].indPag); }, ""},
        {"signature.SignatureValue (trimmed)",
         [](const TNFe& n) {
           // Joins the first and last eight characters, so a space or line break left at either
           // end of the signature would show up in the comparison. The text must have at least
           // eight characters, or the position passed to the second substr wraps and it throws.
           const auto& s = n.signature.SignatureValue;
           return s.substr(0, 8) + "…" + s.substr(s.size() - 8);
         },
         "EK204hk3…iYBh4w=="},
        {"signature.X509Certificate (trimmed)",
         [](const TNFe& n) { return n.signature.X509Certificate.substr(0, 8); }, "MIIH2DCC"},
        {"procNFe.tpAmb", [](const TNFe& n) { return TpAmbToStr(n.procNFe.tpAmb); }, "2"},
        {"procNFe.verAplic", [](const TNFe& n) { return n.procNFe.verAplic; }, "RS201809141107"},
        {"procNFe.chNFe", [](const TNFe& n) { return n.procNFe.chNFe; },
         "43180906929383000163550010000000261000010301"},
        {"procNFe.dhRecbto", [](const TNFe& n) { return DH(n.procNFe.dhRecbto); },
         "2018-09-25T16:21:05"},
        {"procNFe.nProt", [](const TNFe& n) { return n.procNFe.nProt; }, "143180006932433"},
        {"procNFe.digVal", [](const TNFe& n) { return n.procNFe.digVal; },
         "Hwr3X8T6PR7EUzdSHZYeHpn14e4="},
        {"procNFe.cStat", [](const TNFe& n) { return std::to_string(n.procNFe.cStat); }, "100"},
        {"procNFe.xMotivo", [](const TNFe& n) { return n.procNFe.xMotivo; },
         "Autorizado o uso da NF-e"},
    }};

// Holds no state of its own. It gives the test its Documento through GetParam, and each case
// builds its own model and reader.
class NFeRFixtures : public ::testing::TestWithParam<Documento> {};

// Goes through TNFeR itself, not SetXMLString, and so can look at the result of LerXml before any
// row is compared.
TEST_P(NFeRFixtures, LeOsValoresDoArquivo) {
  const Documento& doc = GetParam();
  TNFe nfe;
  // The reader is tied to this nfe and fills it, so the model is declared first and outlives the
  // reader.
  TNFeR leitor(nfe);
  // Despite its name, Arquivo receives the XML text that LerFixture returns and not a path. It has
  // to be set before LerXml, which parses it.
  leitor.Leitor.Arquivo = teste::LerFixture(doc.arquivo);
  // An ASSERT, so that a file that cannot be read ends the case here. Otherwise the rows would run
  // on an unfilled model and bury the cause under dozens of mismatches.
  ASSERT_TRUE(leitor.LerXml());
  // An EXPECT lets the other rows run after a mismatch, and c.nome tells which one failed, since
  // they share this line. The rows that index Det, pag or Dup also run when the row that checks
  // the count has failed.
  for (const Campo& c : doc.campos) EXPECT_EQ(c.valor(nfe), c.esperado) << c.nome;
}

// Values copies both tables into the generator. GoogleTest accepts only letters, digits and
// underscores in a case name, so the file name with its dot cannot be used as it is.
INSTANTIATE_TEST_SUITE_P(Arquivos, NFeRFixtures, ::testing::Values(kNFCe, kNFe),
                         [](const auto& caso) {
                           // "nfce_com_qrcode.xml" starts with "nfce" and becomes NFCe, while
                           // "nfe_layout4_com_prot.xml" gives "nfe_" and becomes NFe. Case names
                           // must be unique, so a third file with either beginning needs another
                           // rule here.
                           return std::string(caso.param.arquivo).substr(0, 4) == "nfce"
                                      ? std::string("NFCe")
                                      : std::string("NFe");
                         });

// The service answers beside the documents carry no infNFe: they cannot
// be taken for a document.
TEST(NFeRFixturesSemDocumento, RespostasDeServicoNaoSaoLidasComoNFe) {
  // Each file gets a new TNFe, and the failures reported inside the loop do not stop it, so one
  // run shows the outcome for the five files.
  for (const char* arquivo :
       {"retEnviNFe.xml", "retConsStatServ.xml", "response_inut_cnpj.xml",
        "exemplo_retorno_sucesso_envia_lote.xml", "exemplo_xml_sefazCancela.xml"}) {
    TNFe nfe;
    try {
      // The call is expected to throw. The line after it is reached only when the text was
      // accepted as a document, and then records the failure.
      SetXMLString(nfe, teste::LerFixture(arquivo));
      ADD_FAILURE() << arquivo << " foi lido como NF-e";
    } catch (const EDFeException& e) {
      // The exact text matters: it shows that the reader gave up for want of the Id attribute and
      // not for some other error of the same class. An exception of another type is not caught
      // here and ends the test.
      EXPECT_STREQ(e.what(), "Não encontrei o atributo: Id") << arquivo;
    }
  }
}

}  // namespace
}  // namespace balcao
