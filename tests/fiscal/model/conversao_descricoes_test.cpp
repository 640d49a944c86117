// Texts of coded values shown on screens and printed on the receipt.

#include <gtest/gtest.h>

#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/ConversaoVeiculos.h"

namespace balcao {
namespace {

// The texts carry accents, so the expected literals depend on this source and the library using
// the same encoding.
TEST(ConversaoDescricoes, FormasDePagamento) {
  using F = TFormaPagamento;
  struct Caso {
    F forma;
    const char* descricao;
  };
  // Each row spells out Caso because the element type of a braced list in a range-based for is
  // deduced from its items; bare inner braces would not compile.
  for (const Caso& c :
       {Caso{F::fpDinheiro, "Dinheiro"}, Caso{F::fpCheque, "Cheque"},
        Caso{F::fpCartaoCredito, "Cartão de Crédito"}, Caso{F::fpCartaoDebito, "Cartão de Débito"},
        Caso{F::fpCreditoLoja, "Crédito Loja"}, Caso{F::fpValeAlimentacao, "Vale Alimentação"},
        Caso{F::fpValeRefeicao, "Vale Refeição"}, Caso{F::fpValePresente, "Vale Presente"},
        Caso{F::fpValeCombustivel, "Vale Combustível"},
        Caso{F::fpDuplicataMercantil, "Duplicata Mercantil"},
        Caso{F::fpBoletoBancario, "Boleto Bancário"}, Caso{F::fpSemPagamento, "Sem Pagamento"},
        Caso{F::fpOutro, "Outro"}}) {
    EXPECT_EQ(FormaPagamentoToDescricao(c.forma), c.descricao);
  }
}

TEST(ConversaoDescricoes, BandeirasDeCartao) {
  using B = TBandeiraCartao;
  struct Caso {
    B bandeira;
    const char* descricao;
  };
  // The expected texts are literal and do not follow one pattern: "AmericanExpress" and
  // "MasterCard" are written together, while "Diners Club" has a space.
  for (const Caso& c :
       {Caso{B::bcVisa, "Visa"}, Caso{B::bcMasterCard, "MasterCard"},
        Caso{B::bcAmericanExpress, "AmericanExpress"}, Caso{B::bcSorocred, "Sorocred"},
        Caso{B::bcDinersClub, "Diners Club"}, Caso{B::bcElo, "Elo"},
        Caso{B::bcHipercard, "Hipercard"}, Caso{B::bcAura, "Aura"}, Caso{B::bcCabal, "Cabal"},
        Caso{B::bcOutros, "Outros"}}) {
    EXPECT_EQ(BandeiraCartaoToDescStr(c.bandeira), c.descricao);
  }
}

// The wording depends on the layout version. Codes 0 and 1 change at 4.00, from EMITENTE to
// REMETENTE and from DEST/REM to DESTINATARIO, while the other four keep one text in both columns.
TEST(ConversaoDescricoes, ModalidadeDeFretePorVersao) {
  using M = TModalidadeFrete;
  struct Caso {
    M modalidade;
    const char* antes400;
    const char* em400;
  };
  for (const Caso& c : {Caso{M::mfContaEmitente, "0 - EMITENTE", "0 - REMETENTE"},
                        Caso{M::mfContaDestinatario, "1 - DEST/REM", "1 - DESTINATARIO"},
                        Caso{M::mfContaTerceiros, "2 - TERCEIROS", "2 - TERCEIROS"},
                        Caso{M::mfProprioRemetente, "3 - PROP/REMT", "3 - PROP/REMT"},
                        Caso{M::mfProprioDestinatario, "4 - PROP/DEST", "4 - PROP/DEST"},
                        Caso{M::mfSemFrete, "9 - SEM FRETE", "9 - SEM FRETE"}}) {
    // The three versions before 4.00 must agree, so each member is checked four times in all,
    // counting the check for 4.00 below.
    for (TVersaoDF v : {TVersaoDF::ve200, TVersaoDF::ve300, TVersaoDF::ve310})
      EXPECT_EQ(modFreteToDesStr(c.modalidade, v), c.antes400);
    EXPECT_EQ(modFreteToDesStr(c.modalidade, TVersaoDF::ve400), c.em400);
  }
}

// These functions take the enum member and put its code before the text. toOutros therefore starts
// with 0 although it is checked after the members with 1 to 3.
TEST(ConversaoDescricoes, VeiculosEArmasPorMembro) {
  EXPECT_EQ(VeiculosCondicaoStr(TCondicaoVeiculo::cvAcabado), "1-ACABADO");
  EXPECT_EQ(VeiculosCondicaoStr(TCondicaoVeiculo::cvInacabado), "2-INACABADO");
  EXPECT_EQ(VeiculosCondicaoStr(TCondicaoVeiculo::cvSemiAcabado), "3-SEMI-ACABADO");
  EXPECT_EQ(VeiculosTipoOperStr(TTipoOperacao::toVendaConcessionaria), "1-VENDA CONCESSIONÁRIA");
  EXPECT_EQ(VeiculosTipoOperStr(TTipoOperacao::toFaturamentoDireto), "2-FAT. DIRETO CONS. FINAL");
  EXPECT_EQ(VeiculosTipoOperStr(TTipoOperacao::toVendaDireta), "3-VENDA DIRETA");
  EXPECT_EQ(VeiculosTipoOperStr(TTipoOperacao::toOutros), "0-OUTROS");
  EXPECT_EQ(ArmaTipoStr(TTipoArma::taUsoPermitido), "0-USO PERMITIDO");
  EXPECT_EQ(ArmaTipoStr(TTipoArma::taUsoRestrito), "1-USO RESTRITO");
}

// Each keyed text at its ends, in the middle and just outside, where the
// unknown forms glue the key to the "not defined" text.
TEST(ConversaoDescricoes, VeiculosPorChave) {
  // The rows hold finished results rather than keys, since the functions under test take different
  // key types: a text for the colour and the fuel, a number for the restriction and the species.
  struct Caso {
    std::string obtido;
    const char* esperado;
  };
  // Known numeric species and types are padded to two places, so 1 gives "01-PASSAGEIRO", but an
  // unknown one is glued on as it is: 0 gives "0NÃO DEFINIDA" and -1 gives "-1NÃO DEFINIDO", with
  // no hyphen before the text. Text keys keep the form they came in, as "00" shows. VeiculosVinStr
  // is the exception: it leaves the key out, so "r" gives plain "NÃO DEFINIDA", and it tells upper
  // from lower case. The ending follows the function, DEFINIDA or DEFINIDO.
  const Caso casos[] = {
      {VeiculosVinStr("R"), "R-REMARCADO"},
      {VeiculosVinStr("N"), "N-NORMAL"},
      {VeiculosVinStr("r"), "NÃO DEFINIDA"},
      {VeiculosVinStr(""), "NÃO DEFINIDA"},
      {VeiculosRestricaoStr(0), "0-NÃO HÁ"},
      {VeiculosRestricaoStr(1), "1-ALIENAÇÃO FIDUCIÁRIA"},
      {VeiculosRestricaoStr(4), "4-PENHOR DE VEÍCULOS"},
      {VeiculosRestricaoStr(9), "9-OUTRAS"},
      {VeiculosRestricaoStr(5), "5NÃO DEFINIDO"},
      {VeiculosEspecieStr(1), "01-PASSAGEIRO"},
      {VeiculosEspecieStr(5), "05-TRAÇÃO"},
      {VeiculosEspecieStr(7), "07-COLEÇÃO"},
      {VeiculosEspecieStr(0), "0NÃO DEFINIDA"},
      {VeiculosEspecieStr(8), "8NÃO DEFINIDA"},
      {VeiculosTipoStr(1), "01-BICICLETA"},
      {VeiculosTipoStr(6), "06-AUTOMÓVEL"},
      {VeiculosTipoStr(14), "14-CAMINHÃO"},
      {VeiculosTipoStr(26), "26-MOTOR-CASA"},
      {VeiculosTipoStr(27), "27NÃO DEFINIDO"},
      {VeiculosTipoStr(-1), "-1NÃO DEFINIDO"},
      {VeiculosCorDENATRANStr("01"), "01-AMARELO"},
      {VeiculosCorDENATRANStr("07"), "07-GRENÁ"},
      {VeiculosCorDENATRANStr("16"), "16-FANTASIA"},
      {VeiculosCorDENATRANStr("17"), "17NÃO DEFINIDA"},
      {VeiculosCorDENATRANStr("00"), "00NÃO DEFINIDA"},
      {VeiculosCorDENATRANStr("AZUL"), "AZULNÃO DEFINIDA"},
      {VeiculosCombustivelStr("01"), "01-ÁLCOOL"},
      {VeiculosCombustivelStr("10"), "10-DIESEL / GNC"},
      {VeiculosCombustivelStr("11"), "11-VIDE CAMPO OBSERVAÇÃO"},
      {VeiculosCombustivelStr("18"), "18-GASOLINA/ELÉTRICO"},
      {VeiculosCombustivelStr("19"), "19NÃO DEFINIDO"},
      {VeiculosCombustivelStr(""), "NÃO DEFINIDO"},
  };
  // No label is streamed, because gtest prints both texts on a mismatch and the expected one
  // identifies the row.
  for (const Caso& c : casos) EXPECT_EQ(c.obtido, c.esperado);
}

}  // namespace
}  // namespace balcao
