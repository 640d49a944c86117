/*
 * Maps the coded fields of a document's identification between enum members and their XML texts.
 * Each field has a constant table of code and member pairs, and its public functions are thin
 * wrappers that pass that table to the shared lookup templates, so changing a code means editing a
 * row and not a function. The layout version and the model prefix are the exceptions: they also
 * have conversions written as plain branches, which must be extended by hand when a member is
 * added.
 */
#include "fiscal/model/ConversaoIdentificacao.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

using detail::CodigoParaMembro;
using detail::MembroParaCodigo;
using detail::ParCodigo;

namespace {

constexpr ParCodigo<TTipoNFe> kTpNF[] = {{"0", TTipoNFe::tnEntrada}, {"1", TTipoNFe::tnSaida}};

// Codes start at 1 while ordinals start at 0, so fnDevolucao is ordinal 3 but code "4". A cast of
// the member to a number would write the wrong code.
constexpr ParCodigo<TFinalidadeNFe> kFinNFe[] = {
    {"1", TFinalidadeNFe::fnNormal},
    {"2", TFinalidadeNFe::fnComplementar},
    {"3", TFinalidadeNFe::fnAjuste},
    {"4", TFinalidadeNFe::fnDevolucao},
};

constexpr ParCodigo<TIndicadorPagamento> kIndPag[] = {
    {"0", TIndicadorPagamento::ipVista},
    {"1", TIndicadorPagamento::ipPrazo},
    {"2", TIndicadorPagamento::ipOutras},
    {"", TIndicadorPagamento::ipNenhum},
};

constexpr ParCodigo<TTipoImpressao> kTpImp[] = {
    {"0", TTipoImpressao::tiSemGeracao}, {"1", TTipoImpressao::tiRetrato},
    {"2", TTipoImpressao::tiPaisagem},   {"3", TTipoImpressao::tiSimplificado},
    {"4", TTipoImpressao::tiNFCe},       {"5", TTipoImpressao::tiMsgEletronica},
};

// The codes run from "1" to "9" in enumerator order, one above the ordinal: teOffLine is ordinal 8
// and code "9".
constexpr ParCodigo<TTipoEmissao> kTpEmis[] = {
    {"1", TTipoEmissao::teNormal},  {"2", TTipoEmissao::teContingencia},
    {"3", TTipoEmissao::teSCAN},    {"4", TTipoEmissao::teDPEC},
    {"5", TTipoEmissao::teFSDA},    {"6", TTipoEmissao::teSVCAN},
    {"7", TTipoEmissao::teSVCRS},   {"8", TTipoEmissao::teSVCSP},
    {"9", TTipoEmissao::teOffLine},
};

constexpr ParCodigo<TTipoAmbiente> kTpAmb[] = {
    {"1", TTipoAmbiente::taProducao},
    {"2", TTipoAmbiente::taHomologacao},
};

constexpr ParCodigo<TProcessoEmissao> kProcEmi[] = {
    {"0", TProcessoEmissao::peAplicativoContribuinte},
    {"1", TProcessoEmissao::peAvulsaFisco},
    {"2", TProcessoEmissao::peAvulsaContribuinte},
    {"3", TProcessoEmissao::peContribuinteAplicativoFisco},
};

constexpr ParCodigo<TDestinoOperacao> kIdDest[] = {
    {"1", TDestinoOperacao::doInterna},
    {"2", TDestinoOperacao::doInterestadual},
    {"3", TDestinoOperacao::doExterior},
};

constexpr ParCodigo<TConsumidorFinal> kIndFinal[] = {
    {"0", TConsumidorFinal::cfNao},
    {"1", TConsumidorFinal::cfConsumidorFinal},
};

// The codes jump from "5" to "9", so pcOutros has ordinal 6 but code "9". No fixed offset turns
// ordinals into codes here.
constexpr ParCodigo<TPresencaComprador> kIndPres[] = {
    {"0", TPresencaComprador::pcNao},
    {"1", TPresencaComprador::pcPresencial},
    {"2", TPresencaComprador::pcInternet},
    {"3", TPresencaComprador::pcTeleatendimento},
    {"4", TPresencaComprador::pcEntregaDomicilio},
    {"5", TPresencaComprador::pcPresencialForaEstabelecimento},
    {"9", TPresencaComprador::pcOutros},
};

// These codes mix a digit and a letter, so they have to be handled as text and not parsed as
// numbers.
constexpr ParCodigo<TECFModRef> kECFModRef[] = {
    {"", TECFModRef::ECFModRefVazio},
    {"2B", TECFModRef::ECFModRef2B},
    {"2C", TECFModRef::ECFModRef2C},
    {"2D", TECFModRef::ECFModRef2D},
};

// The codes are the model numbers themselves, unrelated to the ordinals 0 and 1.
constexpr ParCodigo<TModeloDF> kModelo[] = {{"55", TModeloDF::moNFe}, {"65", TModeloDF::moNFCe}};

// Used for writing only: a version comes back in as a number through DblToVersaoDF. The texts keep
// two decimals, so ve310 is "3.10" and not "3.1".
constexpr ParCodigo<TVersaoDF> kVersaoDF[] = {
    {"2.00", TVersaoDF::ve200},
    {"3.00", TVersaoDF::ve300},
    {"3.10", TVersaoDF::ve310},
    {"4.00", TVersaoDF::ve400},
};

}  // namespace

std::string tpNFToStr(TTipoNFe t) {
  return MembroParaCodigo(t, kTpNF);
}
// Reading uses the same table as tpNFToStr, so a code added there works in both directions. The ok
// reference goes straight through to the lookup; the other readers here follow the same pattern.
TTipoNFe StrToTpNF(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpNF);
}

std::string FinNFeToStr(TFinalidadeNFe t) {
  return MembroParaCodigo(t, kFinNFe);
}
TFinalidadeNFe StrToFinNFe(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kFinNFe);
}

std::string IndpagToStr(TIndicadorPagamento t) {
  return MembroParaCodigo(t, kIndPag);
}
TIndicadorPagamento StrToIndpag(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndPag);
}

std::string TpImpToStr(TTipoImpressao t) {
  return MembroParaCodigo(t, kTpImp);
}
TTipoImpressao StrToTpImp(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpImp);
}

std::string TpEmisToStr(TTipoEmissao t) {
  return MembroParaCodigo(t, kTpEmis);
}
TTipoEmissao StrToTpEmis(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpEmis);
}

std::string TpAmbToStr(TTipoAmbiente t) {
  return MembroParaCodigo(t, kTpAmb);
}
TTipoAmbiente StrToTpAmb(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpAmb);
}

std::string procEmiToStr(TProcessoEmissao t) {
  return MembroParaCodigo(t, kProcEmi);
}
TProcessoEmissao StrToprocEmi(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kProcEmi);
}

std::string DestinoOperacaoToStr(TDestinoOperacao t) {
  return MembroParaCodigo(t, kIdDest);
}
TDestinoOperacao StrToDestinoOperacao(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIdDest);
}

std::string ConsumidorFinalToStr(TConsumidorFinal t) {
  return MembroParaCodigo(t, kIndFinal);
}
TConsumidorFinal StrToConsumidorFinal(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndFinal);
}

std::string PresencaCompradorToStr(TPresencaComprador t) {
  return MembroParaCodigo(t, kIndPres);
}
TPresencaComprador StrToPresencaComprador(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndPres);
}

std::string ECFModRefToStr(TECFModRef t) {
  return MembroParaCodigo(t, kECFModRef);
}
TECFModRef StrToECFModRef(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kECFModRef);
}

std::string ModeloDFToStr(TModeloDF t) {
  return MembroParaCodigo(t, kModelo);
}
TModeloDF StrToModeloDF(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kModelo);
}

// Tests for moNFCe alone, so a model added later would take the "NFe" prefix until it gets a
// branch of its own.
std::string ModeloDFToPrefixo(TModeloDF t) {
  return t == TModeloDF::moNFCe ? "NFCe" : "NFe";
}

std::string VersaoDFToStr(TVersaoDF t) {
  return MembroParaCodigo(t, kVersaoDF);
}

// The switch has no default label, which lets compilers that check enum switches point out a
// version added without a case.
double VersaoDFToDbl(TVersaoDF t) {
  switch (t) {
    case TVersaoDF::ve200:
      return 2.00;
    case TVersaoDF::ve300:
      return 3.00;
    case TVersaoDF::ve310:
      return 3.10;
    case TVersaoDF::ve400:
      return 4.00;
  }
  // Zero is not a version. Passed on to DblToVersaoDF it would come back as ve200, so a caller
  // that may hold an odd value has to test for it first.
  return 0;
}

// The tests run upwards and the first that holds wins, so each needs only its upper limit;
// reordering them would break the ranges. Numbers between versions round down: 3.5 gives ve310.
TVersaoDF DblToVersaoDF(double d, bool& ok) {
  ok = true;
  if (d < 3) return TVersaoDF::ve200;
  // The literal 3.1 is the same double that VersaoDFToDbl returns for ve310, so that value fails
  // this test and converts back exactly. A 3.1 first held as a float widens to slightly less than
  // 3.1 and would give ve300.
  if (d < 3.1) return TVersaoDF::ve300;
  if (d < 4) return TVersaoDF::ve310;
  // Also reached by NaN, since each comparison above is false for it.
  return TVersaoDF::ve400;
}

}  // namespace balcao
