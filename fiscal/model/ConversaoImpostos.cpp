/*
 * Maps the coded tax fields of an item between enum members and their XML texts, using constant
 * pair tables passed to shared lookup templates. Most fields use one table in both directions, but
 * the ICMS CST and the CSOSN have separate tables for writing and reading, because what they write
 * is not always what they read. Three further functions turn a CST or CSOSN into layout positions
 * through switches, and CSOSNToStrID builds on the group text from CSOSNToStrTagPos. A new ICMS
 * member therefore touches both tables and the matching switch.
 */
#include "fiscal/model/ConversaoImpostos.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

using detail::CodigoParaMembro;
using detail::MembroParaCodigo;
using detail::ParCodigo;

namespace {

// The codes "0" to "8" equal the ordinals here, but that is particular to this table and does not
// hold for those further down.
constexpr ParCodigo<TOrigemMercadoria> kOrig[] = {
    {"0", TOrigemMercadoria::oeNacional},
    {"1", TOrigemMercadoria::oeEstrangeiraImportacaoDireta},
    {"2", TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil},
    {"3", TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior40},
    {"4", TOrigemMercadoria::oeNacionalProcessosBasicos},
    {"5", TOrigemMercadoria::oeNacionalConteudoImportacaoInferiorIgual40},
    {"6", TOrigemMercadoria::oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", TOrigemMercadoria::oeEstrangeiraAdquiridaBrasilSemSimilar},
    {"8", TOrigemMercadoria::oeNacionalConteudoImportacaoSuperior70},
};

// Writing: the partition and repass members give the plain CST of their
// group; cst45 and cstVazio give nothing. The leading empty pair is the one
// an unknown text falls back to.
constexpr ParCodigo<TCSTIcms> kCSTIcmsEscrita[] = {
    {"", TCSTIcms::cstVazio},    {"00", TCSTIcms::cst00},
    {"10", TCSTIcms::cst10},     {"20", TCSTIcms::cst20},
    {"30", TCSTIcms::cst30},     {"40", TCSTIcms::cst40},
    {"41", TCSTIcms::cst41},     {"", TCSTIcms::cst45},
    {"50", TCSTIcms::cst50},     {"51", TCSTIcms::cst51},
    {"60", TCSTIcms::cst60},     {"70", TCSTIcms::cst70},
    {"80", TCSTIcms::cst80},     {"81", TCSTIcms::cst81},
    {"90", TCSTIcms::cst90},     {"10", TCSTIcms::cstPart10},
    {"90", TCSTIcms::cstPart90}, {"41", TCSTIcms::cstRep41},
    {"", TCSTIcms::cstVazio},    {"91", TCSTIcms::cstICMSOutraUF},
    {"SN", TCSTIcms::cstICMSSN}, {"60", TCSTIcms::cstRep60},
    {"02", TCSTIcms::cst02},     {"15", TCSTIcms::cst15},
    {"53", TCSTIcms::cst53},     {"61", TCSTIcms::cst61},
};

// Reading: the partition and repass members are only reached through their
// own texts, so a plain "10" reads as cst10.
constexpr ParCodigo<TCSTIcms> kCSTIcmsLeitura[] = {
    {"", TCSTIcms::cstVazio},        {"00", TCSTIcms::cst00},
    {"10", TCSTIcms::cst10},         {"20", TCSTIcms::cst20},
    {"30", TCSTIcms::cst30},         {"40", TCSTIcms::cst40},
    {"41", TCSTIcms::cst41},         {"", TCSTIcms::cst45},
    {"50", TCSTIcms::cst50},         {"51", TCSTIcms::cst51},
    {"60", TCSTIcms::cst60},         {"70", TCSTIcms::cst70},
    {"80", TCSTIcms::cst80},         {"81", TCSTIcms::cst81},
    {"90", TCSTIcms::cst90},         {"10part", TCSTIcms::cstPart10},
    {"90part", TCSTIcms::cstPart90}, {"41rep", TCSTIcms::cstRep41},
    {"", TCSTIcms::cstVazio},        {"91", TCSTIcms::cstICMSOutraUF},
    {"SN", TCSTIcms::cstICMSSN},     {"60rep", TCSTIcms::cstRep60},
    {"02", TCSTIcms::cst02},         {"15", TCSTIcms::cst15},
    {"53", TCSTIcms::cst53},         {"61", TCSTIcms::cst61},
};

// This table and the reading one below differ in the csosnVazio row alone. A new CSOSN must be
// added to both, or it could be written but not read back.
constexpr ParCodigo<TCSOSNIcms> kCSOSNEscrita[] = {
    {"0", TCSOSNIcms::csosnVazio}, {"101", TCSOSNIcms::csosn101}, {"102", TCSOSNIcms::csosn102},
    {"103", TCSOSNIcms::csosn103}, {"201", TCSOSNIcms::csosn201}, {"202", TCSOSNIcms::csosn202},
    {"203", TCSOSNIcms::csosn203}, {"300", TCSOSNIcms::csosn300}, {"400", TCSOSNIcms::csosn400},
    {"500", TCSOSNIcms::csosn500}, {"900", TCSOSNIcms::csosn900},
};

constexpr ParCodigo<TCSOSNIcms> kCSOSNLeitura[] = {
    {"", TCSOSNIcms::csosnVazio},  {"101", TCSOSNIcms::csosn101}, {"102", TCSOSNIcms::csosn102},
    {"103", TCSOSNIcms::csosn103}, {"201", TCSOSNIcms::csosn201}, {"202", TCSOSNIcms::csosn202},
    {"203", TCSOSNIcms::csosn203}, {"300", TCSOSNIcms::csosn300}, {"400", TCSOSNIcms::csosn400},
    {"500", TCSOSNIcms::csosn500}, {"900", TCSOSNIcms::csosn900},
};

// The same idea has another code in kModBCST: margin is "0" here and "4" there, fixed price list
// is "2" here and "0" there. The two tables must not be swapped.
constexpr ParCodigo<TDeterminacaoBaseIcms> kModBC[] = {
    {"0", TDeterminacaoBaseIcms::dbiMargemValorAgregado},
    {"1", TDeterminacaoBaseIcms::dbiPauta},
    {"2", TDeterminacaoBaseIcms::dbiPrecoTabelado},
    {"3", TDeterminacaoBaseIcms::dbiValorOperacao},
};

constexpr ParCodigo<TDeterminacaoBaseIcmsST> kModBCST[] = {
    {"0", TDeterminacaoBaseIcmsST::dbisPrecoTabelado},
    {"1", TDeterminacaoBaseIcmsST::dbisListaNegativa},
    {"2", TDeterminacaoBaseIcmsST::dbisListaPositiva},
    {"3", TDeterminacaoBaseIcmsST::dbisListaNeutra},
    {"4", TDeterminacaoBaseIcmsST::dbisMargemValorAgregado},
    {"5", TDeterminacaoBaseIcmsST::dbisPauta},
};

// Codes follow the ordinal plus one up to "12" and then jump: mdiOlimpiadaRio2016 is ordinal 12
// with code "16", and mdiSolicitadoFisco is ordinal 13 with code "90".
constexpr ParCodigo<TMotivoDesoneracaoICMS> kMotDesICMS[] = {
    {"1", TMotivoDesoneracaoICMS::mdiTaxi},
    {"2", TMotivoDesoneracaoICMS::mdiDeficienteFisico},
    {"3", TMotivoDesoneracaoICMS::mdiProdutorAgropecuario},
    {"4", TMotivoDesoneracaoICMS::mdiFrotistaLocadora},
    {"5", TMotivoDesoneracaoICMS::mdiDiplomaticoConsular},
    {"6", TMotivoDesoneracaoICMS::mdiAmazoniaLivreComercio},
    {"7", TMotivoDesoneracaoICMS::mdiSuframa},
    {"8", TMotivoDesoneracaoICMS::mdiVendaOrgaosPublicos},
    {"9", TMotivoDesoneracaoICMS::mdiOutros},
    {"10", TMotivoDesoneracaoICMS::mdiDeficienteCondutor},
    {"11", TMotivoDesoneracaoICMS::mdiDeficienteNaoCondutor},
    {"12", TMotivoDesoneracaoICMS::mdiOrgaoFomento},
    {"16", TMotivoDesoneracaoICMS::mdiOlimpiadaRio2016},
    {"90", TMotivoDesoneracaoICMS::mdiSolicitadoFisco},
};

// Rows follow the enumerators, which are not in numeric order: ipi99 is ordinal 3 and ipi01 is
// ordinal 4. Comparing members with < therefore says nothing about which code is larger.
constexpr ParCodigo<TCstIpi> kCSTIPI[] = {
    {"00", TCstIpi::ipi00}, {"49", TCstIpi::ipi49}, {"50", TCstIpi::ipi50}, {"99", TCstIpi::ipi99},
    {"01", TCstIpi::ipi01}, {"02", TCstIpi::ipi02}, {"03", TCstIpi::ipi03}, {"04", TCstIpi::ipi04},
    {"05", TCstIpi::ipi05}, {"51", TCstIpi::ipi51}, {"52", TCstIpi::ipi52}, {"53", TCstIpi::ipi53},
    {"54", TCstIpi::ipi54}, {"55", TCstIpi::ipi55},
};

// Codes are two characters with a leading zero, so pis01 is "01" and not "1". The ranges have
// gaps: pis09 is ordinal 8, pis49 is ordinal 9 and pis50 is ordinal 10.
constexpr ParCodigo<TCstPis> kCSTPIS[] = {
    {"01", TCstPis::pis01}, {"02", TCstPis::pis02}, {"03", TCstPis::pis03}, {"04", TCstPis::pis04},
    {"05", TCstPis::pis05}, {"06", TCstPis::pis06}, {"07", TCstPis::pis07}, {"08", TCstPis::pis08},
    {"09", TCstPis::pis09}, {"49", TCstPis::pis49}, {"50", TCstPis::pis50}, {"51", TCstPis::pis51},
    {"52", TCstPis::pis52}, {"53", TCstPis::pis53}, {"54", TCstPis::pis54}, {"55", TCstPis::pis55},
    {"56", TCstPis::pis56}, {"60", TCstPis::pis60}, {"61", TCstPis::pis61}, {"62", TCstPis::pis62},
    {"63", TCstPis::pis63}, {"64", TCstPis::pis64}, {"65", TCstPis::pis65}, {"66", TCstPis::pis66},
    {"67", TCstPis::pis67}, {"70", TCstPis::pis70}, {"71", TCstPis::pis71}, {"72", TCstPis::pis72},
    {"73", TCstPis::pis73}, {"74", TCstPis::pis74}, {"75", TCstPis::pis75}, {"98", TCstPis::pis98},
    {"99", TCstPis::pis99},
};

// Holds the same codes as kCSTPIS in the same order, but for a distinct type, so the compiler
// rejects a PIS member where a COFINS one is expected. A code added to one tax and not to the
// other would end the match by position between the two enums.
constexpr ParCodigo<TCstCofins> kCSTCOFINS[] = {
    {"01", TCstCofins::cof01}, {"02", TCstCofins::cof02}, {"03", TCstCofins::cof03},
    {"04", TCstCofins::cof04}, {"05", TCstCofins::cof05}, {"06", TCstCofins::cof06},
    {"07", TCstCofins::cof07}, {"08", TCstCofins::cof08}, {"09", TCstCofins::cof09},
    {"49", TCstCofins::cof49}, {"50", TCstCofins::cof50}, {"51", TCstCofins::cof51},
    {"52", TCstCofins::cof52}, {"53", TCstCofins::cof53}, {"54", TCstCofins::cof54},
    {"55", TCstCofins::cof55}, {"56", TCstCofins::cof56}, {"60", TCstCofins::cof60},
    {"61", TCstCofins::cof61}, {"62", TCstCofins::cof62}, {"63", TCstCofins::cof63},
    {"64", TCstCofins::cof64}, {"65", TCstCofins::cof65}, {"66", TCstCofins::cof66},
    {"67", TCstCofins::cof67}, {"70", TCstCofins::cof70}, {"71", TCstCofins::cof71},
    {"72", TCstCofins::cof72}, {"73", TCstCofins::cof73}, {"74", TCstCofins::cof74},
    {"75", TCstCofins::cof75}, {"98", TCstCofins::cof98}, {"99", TCstCofins::cof99},
};

// The codes are letters, so this field cannot be handled as a number.
constexpr ParCodigo<TISSQNcSitTrib> kCSitTrib[] = {
    {"", TISSQNcSitTrib::ISSQNcSitTribVazio},   {"N", TISSQNcSitTrib::ISSQNcSitTribNORMAL},
    {"R", TISSQNcSitTrib::ISSQNcSitTribRETIDA}, {"S", TISSQNcSitTrib::ISSQNcSitTribSUBSTITUTA},
    {"I", TISSQNcSitTrib::ISSQNcSitTribISENTA},
};

constexpr ParCodigo<TindISS> kIndISS[] = {
    {"1", TindISS::iiExigivel},
    {"2", TindISS::iiNaoIncidencia},
    {"3", TindISS::iiIsencao},
    {"4", TindISS::iiExportacao},
    {"5", TindISS::iiImunidade},
    {"6", TindISS::iiExigSuspDecisaoJudicial},
    {"7", TindISS::iiExigSuspProcessoAdm},
};

// Yes is "1" and no is "2", not 1 and 0. The ordinals are 0 for iiSim and 1 for iiNao, so casting
// a member to bool would invert its meaning.
constexpr ParCodigo<TindIncentivo> kIndIncentivo[] = {
    {"1", TindIncentivo::iiSim},
    {"2", TindIncentivo::iiNao},
};

// RTISSNenhum comes last but has code "0", while the first member, RTISSMicroempresaMunicipal, has
// ordinal 0 and code "1". A cast would confuse the two.
constexpr ParCodigo<TRegTribISSQN> kRegTrib[] = {
    {"1", TRegTribISSQN::RTISSMicroempresaMunicipal},
    {"2", TRegTribISSQN::RTISSEstimativa},
    {"3", TRegTribISSQN::RTISSSociedadeProfissionais},
    {"4", TRegTribISSQN::RTISSCooperativa},
    {"5", TRegTribISSQN::RTISSMEI},
    {"6", TRegTribISSQN::RTISSMEEPP},
    {"0", TRegTribISSQN::RTISSNenhum},
};

}  // namespace

std::string OrigToStr(TOrigemMercadoria t) {
  return MembroParaCodigo(t, kOrig);
}
TOrigemMercadoria StrToOrig(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kOrig);
}

// Writing loses detail: cstPart10 and cst10 both give "10", and cstRep60 and cst60 both give "60".
// Code that must keep the distinction has to carry the member itself and not the written text.
std::string CSTICMSToStr(TCSTIcms t) {
  return MembroParaCodigo(t, kCSTIcmsEscrita);
}
// Needs its own table because the writing table repeats "10", "90", "41" and "60", which could not
// tell the plain members from the partition and repass ones. To get cstPart10 a caller passes
// "10part"; the text that CSTICMSToStr wrote for it, "10", comes back as cst10.
TCSTIcms StrToCSTICMS(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSTIcmsLeitura);
}

// The result is a layout position and not a CST, although the two look alike: cst80 gives "10",
// which is also the CST text of cst10. The values must not be exchanged with those of
// CSTICMSToStr.
std::string CSTICMSToStrTagPos(TCSTIcms t) {
  switch (t) {
    case TCSTIcms::cst00:
      return "02";
    case TCSTIcms::cst10:
      return "03";
    case TCSTIcms::cst20:
      return "04";
    case TCSTIcms::cst30:
      return "05";
    // These three CSTs share one group, so the position cannot be turned back into a single
    // member.
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
      return "06";
    case TCSTIcms::cst51:
      return "07";
    // The fuel members use a letter after a neighbouring number: cst02 and cst15 extend the "02"
    // of cst00, cst53 extends the "07" of cst51, and cst61 extends the "08" of cst60.
    case TCSTIcms::cst02:
      return "02a";
    case TCSTIcms::cst15:
      return "02b";
    case TCSTIcms::cst53:
      return "07a";
    case TCSTIcms::cst61:
      return "08a";
    case TCSTIcms::cst60:
      return "08";
    case TCSTIcms::cst70:
      return "09";
    case TCSTIcms::cst80:
      return "10";
    case TCSTIcms::cst81:
      return "11";
    case TCSTIcms::cst90:
      return "12";
    // Partition and repass members have groups apart from their plain CSTs: cst10 gives "03" but
    // cstPart10 gives "10a", and cst60 gives "08" but cstRep60 gives "10b". Callers must pass the
    // exact member, since one read back from a plain "10" or "60" leads to the plain group.
    case TCSTIcms::cstPart10:
    case TCSTIcms::cstPart90:
      return "10a";
    case TCSTIcms::cstRep41:
    case TCSTIcms::cstRep60:
      return "10b";
    // Reached by cst45, cstVazio, cstICMSOutraUF and cstICMSSN. The default label also keeps
    // compilers from pointing out a new member without a case, so each addition to TCSTIcms should
    // be checked against this switch.
    default:
      return "";
  }
}

std::string CSOSNIcmsToStr(TCSOSNIcms t) {
  return MembroParaCodigo(t, kCSOSNEscrita);
}
// Reads through kCSOSNLeitura, which has no row for the "0" that CSOSNIcmsToStr writes for
// csosnVazio.
TCSOSNIcms StrToCSOSNIcms(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSOSNLeitura);
}

// Several CSOSNs share a group, named after its lowest code: csosn300 gives "102" and csosn203
// gives "202". The result fits the group name but not the CSOSN field, which needs CSOSNIcmsToStr.
std::string CSOSNToStrTagPos(TCSOSNIcms t) {
  switch (t) {
    case TCSOSNIcms::csosn101:
      return "101";
    case TCSOSNIcms::csosn102:
    case TCSOSNIcms::csosn103:
    case TCSOSNIcms::csosn300:
    case TCSOSNIcms::csosn400:
      return "102";
    case TCSOSNIcms::csosn201:
      return "201";
    case TCSOSNIcms::csosn202:
    case TCSOSNIcms::csosn203:
      return "202";
    case TCSOSNIcms::csosn500:
      return "500";
    case TCSOSNIcms::csosn900:
      return "900";
    // Of the declared members, csosnVazio alone ends here.
    default:
      return "";
  }
}

// Works from the group text and not from the member, so CSOSNs of one group share an item:
// csosn400 becomes "102" and then "10d". The literals compared here must stay equal to those
// CSOSNToStrTagPos returns, because a group renamed there would match no test and drop to the last
// return. The items "10c" to "10h" continue after the "10a" and "10b" of CSTICMSToStrTagPos.
std::string CSOSNToStrID(TCSOSNIcms t) {
  const std::string grupo = CSOSNToStrTagPos(t);
  if (grupo == "101") return "10c";
  if (grupo == "102") return "10d";
  if (grupo == "201") return "10e";
  if (grupo == "202") return "10f";
  if (grupo == "500") return "10g";
  if (grupo == "900") return "10h";
  return "";
}

std::string modBCToStr(TDeterminacaoBaseIcms t) {
  return MembroParaCodigo(t, kModBC);
}
TDeterminacaoBaseIcms StrTomodBC(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kModBC);
}

// Takes the substitution enum, whose codes differ from those of modBCToStr: dbisPauta gives "5"
// where dbiPauta gives "1".
std::string modBCSTToStr(TDeterminacaoBaseIcmsST t) {
  return MembroParaCodigo(t, kModBCST);
}
TDeterminacaoBaseIcmsST StrTomodBCST(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kModBCST);
}

std::string motDesICMSToStr(TMotivoDesoneracaoICMS t) {
  return MembroParaCodigo(t, kMotDesICMS);
}
TMotivoDesoneracaoICMS StrTomotDesICMS(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kMotDesICMS);
}

std::string CSTIPIToStr(TCstIpi t) {
  return MembroParaCodigo(t, kCSTIPI);
}
// Leading zeros count in the table's codes: "01" is the text for ipi01, and no row holds a bare
// "1".
TCstIpi StrToCSTIPI(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSTIPI);
}

std::string CSTPISToStr(TCstPis t) {
  return MembroParaCodigo(t, kCSTPIS);
}
TCstPis StrToCSTPIS(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSTPIS);
}

std::string CSTCOFINSToStr(TCstCofins t) {
  return MembroParaCodigo(t, kCSTCOFINS);
}
// Since PIS and COFINS share their code texts, a PIS text passed here by mistake would still be
// accepted: "49" gives cof49. Only the caller can make sure the text came from the right element.
TCstCofins StrToCSTCOFINS(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSTCOFINS);
}

std::string ISSQNcSitTribToStr(TISSQNcSitTrib t) {
  return MembroParaCodigo(t, kCSitTrib);
}
TISSQNcSitTrib StrToISSQNcSitTrib(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCSitTrib);
}

std::string indISSToStr(TindISS t) {
  return MembroParaCodigo(t, kIndISS);
}
TindISS StrToindISS(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndISS);
}

// Callers holding a bool must choose iiSim or iiNao explicitly, as the texts are "1" and "2".
std::string indIncentivoToStr(TindIncentivo t) {
  return MembroParaCodigo(t, kIndIncentivo);
}
TindIncentivo StrToindIncentivo(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndIncentivo);
}

std::string RegTribISSQNToStr(TRegTribISSQN t) {
  return MembroParaCodigo(t, kRegTrib);
}
// The text "0" gives RTISSNenhum, a member with a code of its own, so it counts as a value read
// and not as a failed lookup.
TRegTribISSQN StrToRegTribISSQN(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kRegTrib);
}

}  // namespace balcao
