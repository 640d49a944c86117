/*
 * Converts the coded values of freight, payment, card brand, payment integration and process
 * origin to and from their XML text, and supplies display texts for three of them. Payment means
 * and card brands have two tables each, one with codes for both directions and one with
 * descriptions that is searched only by member. The freight description comes from a switch
 * instead, because it also depends on the layout version. A new payment means or brand needs a
 * pair in both of its tables, or the missing side gives an empty text.
 */
#include "fiscal/model/ConversaoPagamento.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

using detail::CodigoParaMembro;
using detail::MembroParaCodigo;
using detail::ParCodigo;

namespace {

// The codes go from "4" straight to "9". A text from "5" to "8" therefore fails and returns
// mfContaEmitente with ok false, which must not be taken for a freight charged to the issuer.
constexpr ParCodigo<TModalidadeFrete> kModFrete[] = {
    {"0", TModalidadeFrete::mfContaEmitente},       {"1", TModalidadeFrete::mfContaDestinatario},
    {"2", TModalidadeFrete::mfContaTerceiros},      {"3", TModalidadeFrete::mfProprioRemetente},
    {"4", TModalidadeFrete::mfProprioDestinatario}, {"9", TModalidadeFrete::mfSemFrete},
};

// The codes are two-character texts, so "1" does not match "01"; a caller that holds a number must
// pad it first. The pairs follow the order of the enumeration, with "90" and "99" ahead of "16",
// which does no harm because the lookup walks the whole table and needs no sorting. The first pair
// does matter: an unknown code returns fpDinheiro with ok false.
constexpr ParCodigo<TFormaPagamento> kTPag[] = {
    {"01", TFormaPagamento::fpDinheiro},
    {"02", TFormaPagamento::fpCheque},
    {"03", TFormaPagamento::fpCartaoCredito},
    {"04", TFormaPagamento::fpCartaoDebito},
    {"05", TFormaPagamento::fpCreditoLoja},
    {"10", TFormaPagamento::fpValeAlimentacao},
    {"11", TFormaPagamento::fpValeRefeicao},
    {"12", TFormaPagamento::fpValePresente},
    {"13", TFormaPagamento::fpValeCombustivel},
    {"14", TFormaPagamento::fpDuplicataMercantil},
    {"15", TFormaPagamento::fpBoletoBancario},
    {"90", TFormaPagamento::fpSemPagamento},
    {"99", TFormaPagamento::fpOutro},
    {"16", TFormaPagamento::fpDepositoBancario},
    {"17", TFormaPagamento::fpPagamentoInstantaneo},
    {"18", TFormaPagamento::fpTransfBancario},
    {"19", TFormaPagamento::fpProgramaFidelidade},
    {"20", TFormaPagamento::fpPagamentoInstantaneoEstatico},
    {"21", TFormaPagamento::fpCreditoEmLoja},
    {"22", TFormaPagamento::fpFalhaHardware},
};

// These texts are for display and can't be sent in place of the codes. Two of them are easily
// confused: "Crédito Loja" belongs to fpCreditoLoja, code "05", and "Crédito em Loja" to
// fpCreditoEmLoja, code "21". The accented letters take more than one byte in UTF-8, so the size
// of the returned string can exceed the number of visible characters, which counts when columns
// are aligned.
constexpr ParCodigo<TFormaPagamento> kTPagDescricao[] = {
    {"Dinheiro", TFormaPagamento::fpDinheiro},
    {"Cheque", TFormaPagamento::fpCheque},
    {"Cartão de Crédito", TFormaPagamento::fpCartaoCredito},
    {"Cartão de Débito", TFormaPagamento::fpCartaoDebito},
    {"Crédito Loja", TFormaPagamento::fpCreditoLoja},
    {"Vale Alimentação", TFormaPagamento::fpValeAlimentacao},
    {"Vale Refeição", TFormaPagamento::fpValeRefeicao},
    {"Vale Presente", TFormaPagamento::fpValePresente},
    {"Vale Combustível", TFormaPagamento::fpValeCombustivel},
    {"Duplicata Mercantil", TFormaPagamento::fpDuplicataMercantil},
    {"Boleto Bancário", TFormaPagamento::fpBoletoBancario},
    {"Sem Pagamento", TFormaPagamento::fpSemPagamento},
    {"Outro", TFormaPagamento::fpOutro},
    {"Depósito Bancário", TFormaPagamento::fpDepositoBancario},
    {"Pagamento Instantâneo (PIX)", TFormaPagamento::fpPagamentoInstantaneo},
    {"Transferência bancária, Carteira Digital", TFormaPagamento::fpTransfBancario},
    {"Programa de fidelidade, Cashback, Crédito Virtual", TFormaPagamento::fpProgramaFidelidade},
    {"Pagamento Instantâneo (PIX) - Estático", TFormaPagamento::fpPagamentoInstantaneoEstatico},
    {"Crédito em Loja", TFormaPagamento::fpCreditoEmLoja},
    {"Pagamento Eletrônico não Informado - falha de hardware", TFormaPagamento::fpFalhaHardware},
};

// An unknown brand code does not become bcOutros, which is reached only through "99". Code "28",
// for example, returns bcVisa with ok false, so a caller that wants a catch-all brand has to
// choose it when ok is false.
constexpr ParCodigo<TBandeiraCartao> kTBand[] = {
    {"01", TBandeiraCartao::bcVisa},
    {"02", TBandeiraCartao::bcMasterCard},
    {"03", TBandeiraCartao::bcAmericanExpress},
    {"04", TBandeiraCartao::bcSorocred},
    {"05", TBandeiraCartao::bcDinersClub},
    {"06", TBandeiraCartao::bcElo},
    {"07", TBandeiraCartao::bcHipercard},
    {"08", TBandeiraCartao::bcAura},
    {"09", TBandeiraCartao::bcCabal},
    {"99", TBandeiraCartao::bcOutros},
    {"10", TBandeiraCartao::bcAlelo},
    {"11", TBandeiraCartao::bcBanesCard},
    {"12", TBandeiraCartao::bcCalCard},
    {"13", TBandeiraCartao::bcCredz},
    {"14", TBandeiraCartao::bcDiscover},
    {"15", TBandeiraCartao::bcGoodCard},
    {"16", TBandeiraCartao::bcGrenCard},
    {"17", TBandeiraCartao::bcHiper},
    {"18", TBandeiraCartao::bcJcB},
    {"19", TBandeiraCartao::bcMais},
    {"20", TBandeiraCartao::bcMaxVan},
    {"21", TBandeiraCartao::bcPolicard},
    {"22", TBandeiraCartao::bcRedeCompras},
    {"23", TBandeiraCartao::bcSodexo},
    {"24", TBandeiraCartao::bcValeCard},
    {"25", TBandeiraCartao::bcVerocheque},
    {"26", TBandeiraCartao::bcVR},
    {"27", TBandeiraCartao::bcTicket},
};

// The texts are written by hand and need not equal the member names, as "Diners Club" and "Banes
// Card" show. Pairs are tied to kTBand by member alone, so the two tables may be ordered
// differently.
constexpr ParCodigo<TBandeiraCartao> kTBandDescricao[] = {
    {"Visa", TBandeiraCartao::bcVisa},
    {"MasterCard", TBandeiraCartao::bcMasterCard},
    {"AmericanExpress", TBandeiraCartao::bcAmericanExpress},
    {"Sorocred", TBandeiraCartao::bcSorocred},
    {"Diners Club", TBandeiraCartao::bcDinersClub},
    {"Elo", TBandeiraCartao::bcElo},
    {"Hipercard", TBandeiraCartao::bcHipercard},
    {"Aura", TBandeiraCartao::bcAura},
    {"Cabal", TBandeiraCartao::bcCabal},
    {"Outros", TBandeiraCartao::bcOutros},
    {"Alelo", TBandeiraCartao::bcAlelo},
    {"Banes Card", TBandeiraCartao::bcBanesCard},
    {"CalCard", TBandeiraCartao::bcCalCard},
    {"Credz", TBandeiraCartao::bcCredz},
    {"Discover", TBandeiraCartao::bcDiscover},
    {"GoodCard", TBandeiraCartao::bcGoodCard},
    {"GreenCard", TBandeiraCartao::bcGrenCard},
    {"Hiper", TBandeiraCartao::bcHiper},
    {"JcB", TBandeiraCartao::bcJcB},
    {"Mais", TBandeiraCartao::bcMais},
    {"MaxVan", TBandeiraCartao::bcMaxVan},
    {"Policard", TBandeiraCartao::bcPolicard},
    {"RedeCompras", TBandeiraCartao::bcRedeCompras},
    {"Sodexo", TBandeiraCartao::bcSodexo},
    {"ValeCard", TBandeiraCartao::bcValeCard},
    {"Verocheque", TBandeiraCartao::bcVerocheque},
    {"VR", TBandeiraCartao::bcVR},
    {"Ticket", TBandeiraCartao::bcTicket},
};

// tiNaoInformado is both the match for an empty text and the fallback. "" returns it with ok true,
// and "3" returns it with ok false.
constexpr ParCodigo<TtpIntegra> kTpIntegra[] = {
    {"", TtpIntegra::tiNaoInformado},
    {"1", TtpIntegra::tiPagIntegrado},
    {"2", TtpIntegra::tiPagNaoIntegrado},
};

// "4" to "8" have no pair; they return ipSEFAZ with ok false.
constexpr ParCodigo<TIndicadorProcesso> kIndProc[] = {
    {"0", TIndicadorProcesso::ipSEFAZ},           {"1", TIndicadorProcesso::ipJusticaFederal},
    {"2", TIndicadorProcesso::ipJusticaEstadual}, {"3", TIndicadorProcesso::ipSecexRFB},
    {"9", TIndicadorProcesso::ipOutros},
};

}  // namespace

std::string modFreteToStr(TModalidadeFrete t) {
  return MembroParaCodigo(t, kModFrete);
}
TModalidadeFrete StrTomodFrete(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kModFrete);
}

// Builds the freight text from literals that repeat the digit held in kModFrete, so a changed code
// has to be changed in both places. Only the first two members depend on the version:
// mfContaDestinatario gives "1 - DESTINATARIO" for ve400 and "1 - DEST/REM" otherwise.
std::string modFreteToDesStr(TModalidadeFrete t, TVersaoDF versao) {
  // This is an equality test, not a comparison of order: each version other than ve400 gets the
  // other wording, so a version added after it would too unless this line is extended.
  const bool layout400 = versao == TVersaoDF::ve400;
  // The switch has no default, which lets compilers that check enumeration switches warn when a
  // new member has no case.
  switch (t) {
    case TModalidadeFrete::mfContaEmitente:
      return layout400 ? "0 - REMETENTE" : "0 - EMITENTE";
    case TModalidadeFrete::mfContaDestinatario:
      return layout400 ? "1 - DESTINATARIO" : "1 - DEST/REM";
    case TModalidadeFrete::mfContaTerceiros:
      return "2 - TERCEIROS";
    case TModalidadeFrete::mfProprioRemetente:
      return "3 - PROP/REMT";
    case TModalidadeFrete::mfProprioDestinatario:
      return "4 - PROP/DEST";
    case TModalidadeFrete::mfSemFrete:
      return "9 - SEM FRETE";
  }
  // Reached only when t holds a value outside the named members, for instance one cast from an
  // integer.
  return "";
}

std::string FormaPagamentoToStr(TFormaPagamento t) {
  return MembroParaCodigo(t, kTPag);
}
TFormaPagamento StrToFormaPagamento(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTPag);
}
std::string FormaPagamentoToDescricao(TFormaPagamento t) {
  return MembroParaCodigo(t, kTPagDescricao);
}

std::string BandeiraCartaoToStr(TBandeiraCartao t) {
  return MembroParaCodigo(t, kTBand);
}
TBandeiraCartao StrToBandeiraCartao(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTBand);
}
std::string BandeiraCartaoToDescStr(TBandeiraCartao t) {
  return MembroParaCodigo(t, kTBandDescricao);
}

std::string tpIntegraToStr(TtpIntegra t) {
  return MembroParaCodigo(t, kTpIntegra);
}
TtpIntegra StrTotpIntegra(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kTpIntegra);
}

std::string indProcToStr(TIndicadorProcesso t) {
  return MembroParaCodigo(t, kIndProc);
}
TIndicadorProcesso StrToindProc(std::string_view s, bool& ok) {
  return CodigoParaMembro(s, ok, kIndProc);
}

}  // namespace balcao
