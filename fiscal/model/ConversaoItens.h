#pragma once
// Coded values of the parties and of the items (products, import
// declarations, vehicles, weapons), with their XML code conversions.

#include <string>
#include <string_view>

namespace balcao {

// [CRT]; reading an empty text gives crtRegimeNormal.
enum class TCRT { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal };
// [indIEDest]
enum class TindIEDest { inContribuinte, inIsento, inNaoContribuinte };
// [indTot]
enum class TIndicadorTotal { itSomaTotalNFe, itNaoSomaTotalNFe };
// [indEscala]; ieNenhum has an empty code.
enum class TIndEscala { ieRelevante, ieNaoRelevante, ieNenhum };
// [tpViaTransp]
enum class TTipoViaTransp {
  tvMaritima,
  tvFluvial,
  tvLacustre,
  tvAerea,
  tvPostal,
  tvFerroviaria,
  tvRodoviaria,
  tvConduto,
  tvMeiosProprios,
  tvEntradaSaidaFicta,
  tvCourier,
  tvHandcarry
};
// [tpIntermedio]
enum class TTipoIntermedio { tiContaPropria, tiContaOrdem, tiEncomenda };
// [veicProd/tpOp]
enum class TTipoOperacao { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
// [condVeic]
enum class TCondicaoVeiculo { cvAcabado, cvInacabado, cvSemiAcabado };
// [tpArma]
enum class TTipoArma { taUsoPermitido, taUsoRestrito };

std::string CRTToStr(TCRT t);
TCRT StrToCRT(std::string_view s, bool& ok);

std::string indIEDestToStr(TindIEDest t);
TindIEDest StrToindIEDest(std::string_view s, bool& ok);

std::string indTotToStr(TIndicadorTotal t);
TIndicadorTotal StrToindTot(std::string_view s, bool& ok);

std::string IndEscalaToStr(TIndEscala t);
TIndEscala StrToIndEscala(std::string_view s, bool& ok);

std::string TipoViaTranspToStr(TTipoViaTransp t);
TTipoViaTransp StrToTipoViaTransp(std::string_view s, bool& ok);

std::string TipoIntermedioToStr(TTipoIntermedio t);
TTipoIntermedio StrToTipoIntermedio(std::string_view s, bool& ok);

std::string tpOPToStr(TTipoOperacao t);
TTipoOperacao StrTotpOP(std::string_view s, bool& ok);

std::string condVeicToStr(TCondicaoVeiculo t);
TCondicaoVeiculo StrTocondVeic(std::string_view s, bool& ok);

std::string tpArmaToStr(TTipoArma t);
TTipoArma StrTotpArma(std::string_view s, bool& ok);

}  // namespace balcao
