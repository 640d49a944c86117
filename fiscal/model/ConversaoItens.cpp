/*
 * Converts the coded values of parties and items between their XML text and their enumerations.
 * Each enumeration has one constant table that serves both directions: the ToStr functions search
 * it by member and the StrTo functions by code. An unmatched code clears ok and still returns the
 * member of the table's first pair, so callers must test ok before they use the result. The
 * functions keep no state and can be called in any order.
 */
#include "fiscal/model/ConversaoItens.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

using detail::CodigoParaMembro;
using detail::MembroParaCodigo;
using detail::ParCodigo;

namespace {

// The leading empty pair makes an empty CRT read as the normal regime; the
// normal regime still writes "3", its last pair.
constexpr ParCodigo<TCRT> kCRT[] = {
    {"", TCRT::crtRegimeNormal},
    {"1", TCRT::crtSimplesNacional},
    {"2", TCRT::crtSimplesExcessoReceita},
    {"3", TCRT::crtRegimeNormal},
};

// The codes jump from "2" to "9", so the position of a member in the enumeration can't stand in
// for its code. A text such as "3" returns inContribuinte with ok false.
constexpr ParCodigo<TindIEDest> kIndIEDest[] = {
    {"1", TindIEDest::inContribuinte},
    {"2", TindIEDest::inIsento},
    {"9", TindIEDest::inNaoContribuinte},
};

// "1" stands before "0" because the first pair is also the fallback: an unmatched "2" returns
// itSomaTotalNFe with ok false. Sorting the pairs by code would change that result.
constexpr ParCodigo<TIndicadorTotal> kIndTot[] = {
    {"1", TIndicadorTotal::itSomaTotalNFe},
    {"0", TIndicadorTotal::itNaoSomaTotalNFe},
};

// The empty code is a real match, not a failure: "" returns ieNenhum with ok true, while "X"
// returns ieRelevante with ok false.
constexpr ParCodigo<TIndEscala> kIndEscala[] = {
    {"S", TIndEscala::ieRelevante},
    {"N", TIndEscala::ieNaoRelevante},
    {"", TIndEscala::ieNenhum},
};

// Codes are compared over their whole length and carry no leading zero, so "1" never matches "10"
// and "01" matches nothing.
constexpr ParCodigo<TTipoViaTransp> kTpViaTransp[] = {
    {"1", TTipoViaTransp::tvMaritima},      {"2", TTipoViaTransp::tvFluvial},
    {"3", TTipoViaTransp::tvLacustre},      {"4", TTipoViaTransp::tvAerea},
    {"5", TTipoViaTransp::tvPostal},        {"6", TTipoViaTransp::tvFerroviaria},
    {"7", TTipoViaTransp::tvRodoviaria},    {"8", TTipoViaTransp::tvConduto},
    {"9", TTipoViaTransp::tvMeiosProprios}, {"10", TTipoViaTransp::tvEntradaSaidaFicta},
    {"11", TTipoViaTransp::tvCourier},      {"12", TTipoViaTransp::tvHandcarry},
};

constexpr ParCodigo<TTipoIntermedio> kTpIntermedio[] = {
    {"1", TTipoIntermedio::tiContaPropria},
    {"2", TTipoIntermedio::tiContaOrdem},
    {"3", TTipoIntermedio::tiEncomenda},
};

// toOutros is found only through its own code "0". An unknown code falls back to
// toVendaConcessionaria, the first pair, with ok false.
constexpr ParCodigo<TTipoOperacao> kTpOp[] = {
    {"1", TTipoOperacao::toVendaConcessionaria},
    {"2", TTipoOperacao::toFaturamentoDireto},
    {"3", TTipoOperacao::toVendaDireta},
    {"0", TTipoOperacao::toOutros},
};

constexpr ParCodigo<TCondicaoVeiculo> kCondVeic[] = {
    {"1", TCondicaoVeiculo::cvAcabado},
    {"2", TCondicaoVeiculo::cvInacabado},
    {"3", TCondicaoVeiculo::cvSemiAcabado},
};

constexpr ParCodigo<TTipoArma> kTpArma[] = {
    {"0", TTipoArma::taUsoPermitido},
    {"1", TTipoArma::taUsoRestrito},
};

}  // namespace

std::string CRTToStr(TCRT t) {
  return MembroParaCodigo(t, kCRT);
}
// "" and "4" both return crtRegimeNormal, and only ok tells them apart: true for the empty text,
// false for "4".
TCRT StrToCRT(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCRT);
}

std::string indIEDestToStr(TindIEDest t) {
  return MembroParaCodigo(t, kIndIEDest);
}
TindIEDest StrToindIEDest(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndIEDest);
}

std::string indTotToStr(TIndicadorTotal t) {
  return MembroParaCodigo(t, kIndTot);
}
TIndicadorTotal StrToindTot(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndTot);
}

std::string IndEscalaToStr(TIndEscala t) {
  return MembroParaCodigo(t, kIndEscala);
}
TIndEscala StrToIndEscala(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndEscala);
}

std::string TipoViaTranspToStr(TTipoViaTransp t) {
  return MembroParaCodigo(t, kTpViaTransp);
}
TTipoViaTransp StrToTipoViaTransp(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpViaTransp);
}

std::string TipoIntermedioToStr(TTipoIntermedio t) {
  return MembroParaCodigo(t, kTpIntermedio);
}
TTipoIntermedio StrToTipoIntermedio(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpIntermedio);
}

std::string tpOPToStr(TTipoOperacao t) {
  return MembroParaCodigo(t, kTpOp);
}
TTipoOperacao StrTotpOP(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpOp);
}

std::string condVeicToStr(TCondicaoVeiculo t) {
  return MembroParaCodigo(t, kCondVeic);
}
TCondicaoVeiculo StrTocondVeic(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kCondVeic);
}

std::string tpArmaToStr(TTipoArma t) {
  return MembroParaCodigo(t, kTpArma);
}
TTipoArma StrTotpArma(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpArma);
}

}  // namespace balcao
