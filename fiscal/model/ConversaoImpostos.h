#pragma once
// Coded values of the taxes of an item (ICMS, IPI, PIS, COFINS, ISSQN), with
// their XML code conversions and the layout item suffixes of the ICMS groups.

#include <string>
#include <string_view>

namespace balcao {

// [orig]
enum class TOrigemMercadoria {
  oeNacional,
  oeEstrangeiraImportacaoDireta,
  oeEstrangeiraAdquiridaBrasil,
  oeNacionalConteudoImportacaoSuperior40,
  oeNacionalProcessosBasicos,
  oeNacionalConteudoImportacaoInferiorIgual40,
  oeEstrangeiraImportacaoDiretaSemSimilar,
  oeEstrangeiraAdquiridaBrasilSemSimilar,
  oeNacionalConteudoImportacaoSuperior70
};

// [CST] of ICMS. cst45 and cstVazio have empty codes; the partition and
// repass members write the plain CST ("10", "90", "41", "60") and are read
// back from "10part", "90part", "41rep", "60rep".
enum class TCSTIcms {
  cst00,
  cst10,
  cst20,
  cst30,
  cst40,
  cst41,
  cst45,
  cst50,
  cst51,
  cst60,
  cst70,
  cst80,
  cst81,
  cst90,
  cstPart10,
  cstPart90,
  cstRep41,
  cstVazio,
  cstICMSOutraUF,
  cstICMSSN,
  cstRep60,
  // Monophasic fuel taxation.
  cst02,
  cst15,
  cst53,
  cst61
};

// [CSOSN]; csosnVazio writes "0" and is read back from an empty text.
enum class TCSOSNIcms {
  csosnVazio,
  csosn101,
  csosn102,
  csosn103,
  csosn201,
  csosn202,
  csosn203,
  csosn300,
  csosn400,
  csosn500,
  csosn900
};

// [modBC]
enum class TDeterminacaoBaseIcms {
  dbiMargemValorAgregado,
  dbiPauta,
  dbiPrecoTabelado,
  dbiValorOperacao
};
// [modBCST]
enum class TDeterminacaoBaseIcmsST {
  dbisPrecoTabelado,
  dbisListaNegativa,
  dbisListaPositiva,
  dbisListaNeutra,
  dbisMargemValorAgregado,
  dbisPauta
};
// [motDesICMS]
enum class TMotivoDesoneracaoICMS {
  mdiTaxi,
  mdiDeficienteFisico,
  mdiProdutorAgropecuario,
  mdiFrotistaLocadora,
  mdiDiplomaticoConsular,
  mdiAmazoniaLivreComercio,
  mdiSuframa,
  mdiVendaOrgaosPublicos,
  mdiOutros,
  mdiDeficienteCondutor,
  mdiDeficienteNaoCondutor,
  mdiOrgaoFomento,
  mdiOlimpiadaRio2016,
  mdiSolicitadoFisco
};

// [IPI CST]
enum class TCstIpi {
  ipi00,
  ipi49,
  ipi50,
  ipi99,
  ipi01,
  ipi02,
  ipi03,
  ipi04,
  ipi05,
  ipi51,
  ipi52,
  ipi53,
  ipi54,
  ipi55
};

// [PIS CST]; each member's code is its two digits.
// clang-format off
enum class TCstPis {
  pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09,
  pis49,
  pis50, pis51, pis52, pis53, pis54, pis55, pis56,
  pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67,
  pis70, pis71, pis72, pis73, pis74, pis75,
  pis98, pis99
};
// clang-format on

// [COFINS CST]; the same codes in the same order as TCstPis.
// clang-format off
enum class TCstCofins {
  cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09,
  cof49,
  cof50, cof51, cof52, cof53, cof54, cof55, cof56,
  cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67,
  cof70, cof71, cof72, cof73, cof74, cof75,
  cof98, cof99
};
// clang-format on

// [cSitTrib]
enum class TISSQNcSitTrib {
  ISSQNcSitTribVazio,
  ISSQNcSitTribNORMAL,
  ISSQNcSitTribRETIDA,
  ISSQNcSitTribSUBSTITUTA,
  ISSQNcSitTribISENTA
};
// [indISSRet]: 1 and 2; the writer and the reader map it themselves.
enum class TindISSRet { iirSim, iirNao };
// [indISS]
enum class TindISS {
  iiExigivel,
  iiNaoIncidencia,
  iiIsencao,
  iiExportacao,
  iiImunidade,
  iiExigSuspDecisaoJudicial,
  iiExigSuspProcessoAdm
};
// [indIncentivo]
enum class TindIncentivo { iiSim, iiNao };
// [cRegTrib]
enum class TRegTribISSQN {
  RTISSMicroempresaMunicipal,
  RTISSEstimativa,
  RTISSSociedadeProfissionais,
  RTISSCooperativa,
  RTISSMEI,
  RTISSMEEPP,
  RTISSNenhum
};

std::string OrigToStr(TOrigemMercadoria t);
TOrigemMercadoria StrToOrig(std::string_view s, bool& ok);

std::string CSTICMSToStr(TCSTIcms t);
TCSTIcms StrToCSTICMS(std::string_view s, bool& ok);
// Layout item suffix of the ICMS group ("02" for cst00 ... "10a", "10b");
// empty for members without a group of their own.
std::string CSTICMSToStrTagPos(TCSTIcms t);

std::string CSOSNIcmsToStr(TCSOSNIcms t);
TCSOSNIcms StrToCSOSNIcms(std::string_view s, bool& ok);
// Suffix of the ICMSSN group name ("101", "102", "201", "202", "500", "900").
std::string CSOSNToStrTagPos(TCSOSNIcms t);
// Layout item of the ICMSSN group ("10c" ... "10h").
std::string CSOSNToStrID(TCSOSNIcms t);

std::string modBCToStr(TDeterminacaoBaseIcms t);
TDeterminacaoBaseIcms StrTomodBC(std::string_view s, bool& ok);

std::string modBCSTToStr(TDeterminacaoBaseIcmsST t);
TDeterminacaoBaseIcmsST StrTomodBCST(std::string_view s, bool& ok);

std::string motDesICMSToStr(TMotivoDesoneracaoICMS t);
TMotivoDesoneracaoICMS StrTomotDesICMS(std::string_view s, bool& ok);

std::string CSTIPIToStr(TCstIpi t);
TCstIpi StrToCSTIPI(std::string_view s, bool& ok);

std::string CSTPISToStr(TCstPis t);
TCstPis StrToCSTPIS(std::string_view s, bool& ok);

std::string CSTCOFINSToStr(TCstCofins t);
TCstCofins StrToCSTCOFINS(std::string_view s, bool& ok);

std::string ISSQNcSitTribToStr(TISSQNcSitTrib t);
TISSQNcSitTrib StrToISSQNcSitTrib(std::string_view s, bool& ok);

std::string indISSToStr(TindISS t);
TindISS StrToindISS(std::string_view s, bool& ok);

std::string indIncentivoToStr(TindIncentivo t);
TindIncentivo StrToindIncentivo(std::string_view s, bool& ok);

std::string RegTribISSQNToStr(TRegTribISSQN t);
TRegTribISSQN StrToRegTribISSQN(std::string_view s, bool& ok);

}  // namespace balcao
