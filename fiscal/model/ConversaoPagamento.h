#pragma once
// Coded values of transport, payment and additional information, with their
// XML code conversions and the texts shown on screens and on the receipt.

#include <string>
#include <string_view>

#include "fiscal/model/ConversaoIdentificacao.h"

namespace balcao {

// [modFrete]
enum class TModalidadeFrete {
  mfContaEmitente,
  mfContaDestinatario,
  mfContaTerceiros,
  mfProprioRemetente,
  mfProprioDestinatario,
  mfSemFrete
};
// [tPag]
enum class TFormaPagamento {
  fpDinheiro,
  fpCheque,
  fpCartaoCredito,
  fpCartaoDebito,
  fpCreditoLoja,
  fpValeAlimentacao,
  fpValeRefeicao,
  fpValePresente,
  fpValeCombustivel,
  fpDuplicataMercantil,
  fpBoletoBancario,
  fpSemPagamento,
  fpOutro,
  // Means added by later technical notes.
  fpDepositoBancario,
  fpPagamentoInstantaneo,
  fpTransfBancario,
  fpProgramaFidelidade,
  fpPagamentoInstantaneoEstatico,
  fpCreditoEmLoja,
  fpFalhaHardware
};
// [tBand]
enum class TBandeiraCartao {
  bcVisa,
  bcMasterCard,
  bcAmericanExpress,
  bcSorocred,
  bcDinersClub,
  bcElo,
  bcHipercard,
  bcAura,
  bcCabal,
  bcOutros,
  // Brands added by later technical notes.
  bcAlelo,
  bcBanesCard,
  bcCalCard,
  bcCredz,
  bcDiscover,
  bcGoodCard,
  bcGrenCard,
  bcHiper,
  bcJcB,
  bcMais,
  bcMaxVan,
  bcPolicard,
  bcRedeCompras,
  bcSodexo,
  bcValeCard,
  bcVerocheque,
  bcVR,
  bcTicket
};
// [tpIntegra]; tiNaoInformado has an empty code.
enum class TtpIntegra { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
// [indProc]
enum class TIndicadorProcesso {
  ipSEFAZ,
  ipJusticaFederal,
  ipJusticaEstadual,
  ipSecexRFB,
  ipOutros
};

std::string modFreteToStr(TModalidadeFrete t);
TModalidadeFrete StrTomodFrete(std::string_view s, bool& ok);
// "0 - EMITENTE" ... for layouts before 4.00, "0 - REMETENTE" ... for 4.00.
std::string modFreteToDesStr(TModalidadeFrete t, TVersaoDF versao);

std::string FormaPagamentoToStr(TFormaPagamento t);
TFormaPagamento StrToFormaPagamento(std::string_view s, bool& ok);
// "Dinheiro", "Cheque", "Cartão de Crédito", ...
std::string FormaPagamentoToDescricao(TFormaPagamento t);

std::string BandeiraCartaoToStr(TBandeiraCartao t);
TBandeiraCartao StrToBandeiraCartao(std::string_view s, bool& ok);
// "Visa", "MasterCard", ...
std::string BandeiraCartaoToDescStr(TBandeiraCartao t);

std::string tpIntegraToStr(TtpIntegra t);
TtpIntegra StrTotpIntegra(std::string_view s, bool& ok);

std::string indProcToStr(TIndicadorProcesso t);
TIndicadorProcesso StrToindProc(std::string_view s, bool& ok);

}  // namespace balcao
