#pragma once
// Coded values of the document identification (group ide) and the layout
// version, with their XML code conversions.

#include <string>
#include <string_view>

namespace balcao {

// [tpNF]
enum class TTipoNFe { tnEntrada, tnSaida };
// [finNFe]
enum class TFinalidadeNFe { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
// [indPag]; ipNenhum has an empty code.
enum class TIndicadorPagamento { ipVista, ipPrazo, ipOutras, ipNenhum };
// [tpImp]
enum class TTipoImpressao {
  tiSemGeracao,
  tiRetrato,
  tiPaisagem,
  tiSimplificado,
  tiNFCe,
  tiMsgEletronica
};
// [tpEmis]
enum class TTipoEmissao {
  teNormal,
  teContingencia,
  teSCAN,
  teDPEC,
  teFSDA,
  teSVCAN,
  teSVCRS,
  teSVCSP,
  teOffLine
};
// [tpAmb]
enum class TTipoAmbiente { taProducao, taHomologacao };
// [procEmi]
enum class TProcessoEmissao {
  peAplicativoContribuinte,
  peAvulsaFisco,
  peAvulsaContribuinte,
  peContribuinteAplicativoFisco
};
// [idDest]
enum class TDestinoOperacao { doInterna, doInterestadual, doExterior };
// [indFinal]
enum class TConsumidorFinal { cfNao, cfConsumidorFinal };
// [indPres]
enum class TPresencaComprador {
  pcNao,
  pcPresencial,
  pcInternet,
  pcTeleatendimento,
  pcEntregaDomicilio,
  pcPresencialForaEstabelecimento,
  pcOutros
};
// [refECF/mod]
enum class TECFModRef { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// [mod]
enum class TModeloDF { moNFe, moNFCe };
// Layout version.
enum class TVersaoDF { ve200, ve300, ve310, ve400 };

std::string tpNFToStr(TTipoNFe t);
TTipoNFe StrToTpNF(std::string_view s, bool& ok);

std::string FinNFeToStr(TFinalidadeNFe t);
TFinalidadeNFe StrToFinNFe(std::string_view s, bool& ok);

std::string IndpagToStr(TIndicadorPagamento t);
TIndicadorPagamento StrToIndpag(std::string_view s, bool& ok);

std::string TpImpToStr(TTipoImpressao t);
TTipoImpressao StrToTpImp(std::string_view s, bool& ok);

std::string TpEmisToStr(TTipoEmissao t);
TTipoEmissao StrToTpEmis(std::string_view s, bool& ok);

std::string TpAmbToStr(TTipoAmbiente t);
TTipoAmbiente StrToTpAmb(std::string_view s, bool& ok);

std::string procEmiToStr(TProcessoEmissao t);
TProcessoEmissao StrToprocEmi(std::string_view s, bool& ok);

std::string DestinoOperacaoToStr(TDestinoOperacao t);
TDestinoOperacao StrToDestinoOperacao(std::string_view s, bool& ok);

std::string ConsumidorFinalToStr(TConsumidorFinal t);
TConsumidorFinal StrToConsumidorFinal(std::string_view s, bool& ok);

std::string PresencaCompradorToStr(TPresencaComprador t);
TPresencaComprador StrToPresencaComprador(std::string_view s, bool& ok);

std::string ECFModRefToStr(TECFModRef t);
TECFModRef StrToECFModRef(std::string_view s, bool& ok);

std::string ModeloDFToStr(TModeloDF t);
TModeloDF StrToModeloDF(std::string_view s, bool& ok);
// "NFCe" for moNFCe, "NFe" otherwise.
std::string ModeloDFToPrefixo(TModeloDF t);

// "2.00", "3.00", "3.10", "4.00".
std::string VersaoDFToStr(TVersaoDF t);
// 2.00, 3.00, 3.10, 4.00; 0 for a value outside the enumeration.
double VersaoDFToDbl(TVersaoDF t);
// d < 3 -> ve200; 3 <= d < 3.1 -> ve300; 3.1 <= d < 4 -> ve310; d >= 4 -> ve400.
// `ok` is always set to true.
TVersaoDF DblToVersaoDF(double d, bool& ok);

}  // namespace balcao
