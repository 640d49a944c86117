// Code tables of the identification, the parties and items, transport and
// payment.

#include <gtest/gtest.h>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoItens.h"
#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/support/TabelaCodigos.h"

namespace balcao {
namespace {

using teste::CasoCodigo;
using teste::VerificarTabela;

// Each block has its own braces so that E and casos can be declared anew for the next enum. A row
// pairs a member with its code, and VerificarTabela gets the rows, the writer, the reader and one
// more member. That last member is the one CodigoDesconhecido, further down, expects for an
// unknown code of the same table.
TEST(ConversaoIdentificacao, TodosOsMembrosIdaEVolta) {
  {
    using E = TTipoNFe;
    const CasoCodigo<E> casos[] = {{E::tnEntrada, "0"}, {E::tnSaida, "1"}};
    VerificarTabela(casos, tpNFToStr, StrToTpNF, E::tnEntrada);
  }
  {
    using E = TFinalidadeNFe;
    // The codes start at 1, so they are not the zero-based positions of the rows; a cast of the
    // position would be off by one.
    const CasoCodigo<E> casos[] = {
        {E::fnNormal, "1"}, {E::fnComplementar, "2"}, {E::fnAjuste, "3"}, {E::fnDevolucao, "4"}};
    VerificarTabela(casos, FinNFeToStr, StrToFinNFe, E::fnNormal);
  }
  {
    using E = TIndicadorPagamento;
    // The empty text is a proper code here and stands for ipNenhum. It is not the fallback, which
    // is ipVista, so a missing indicator and an unknown one read differently.
    const CasoCodigo<E> casos[] = {
        {E::ipVista, "0"}, {E::ipPrazo, "1"}, {E::ipOutras, "2"}, {E::ipNenhum, ""}};
    VerificarTabela(casos, IndpagToStr, StrToIndpag, E::ipVista);
  }
  {
    using E = TTipoImpressao;
    const CasoCodigo<E> casos[] = {{E::tiSemGeracao, "0"}, {E::tiRetrato, "1"},
                                   {E::tiPaisagem, "2"},   {E::tiSimplificado, "3"},
                                   {E::tiNFCe, "4"},       {E::tiMsgEletronica, "5"}};
    VerificarTabela(casos, TpImpToStr, StrToTpImp, E::tiSemGeracao);
  }
  {
    using E = TTipoEmissao;
    // The codes run from 1 to 9, so an emission type fits the single place it has in the access
    // key. Zero is not among them and is tried as an unknown code below.
    const CasoCodigo<E> casos[] = {
        {E::teNormal, "1"}, {E::teContingencia, "2"}, {E::teSCAN, "3"},
        {E::teDPEC, "4"},   {E::teFSDA, "5"},         {E::teSVCAN, "6"},
        {E::teSVCRS, "7"},  {E::teSVCSP, "8"},        {E::teOffLine, "9"}};
    VerificarTabela(casos, TpEmisToStr, StrToTpEmis, E::teNormal);
  }
  {
    using E = TTipoAmbiente;
    const CasoCodigo<E> casos[] = {{E::taProducao, "1"}, {E::taHomologacao, "2"}};
    // An unknown environment falls back to taProducao, so a caller that ignores ok would take
    // unreadable text for production.
    VerificarTabela(casos, TpAmbToStr, StrToTpAmb, E::taProducao);
  }
  {
    using E = TProcessoEmissao;
    const CasoCodigo<E> casos[] = {{E::peAplicativoContribuinte, "0"},
                                   {E::peAvulsaFisco, "1"},
                                   {E::peAvulsaContribuinte, "2"},
                                   {E::peContribuinteAplicativoFisco, "3"}};
    VerificarTabela(casos, procEmiToStr, StrToprocEmi, E::peAplicativoContribuinte);
  }
  {
    using E = TDestinoOperacao;
    const CasoCodigo<E> casos[] = {
        {E::doInterna, "1"}, {E::doInterestadual, "2"}, {E::doExterior, "3"}};
    VerificarTabela(casos, DestinoOperacaoToStr, StrToDestinoOperacao, E::doInterna);
  }
  {
    using E = TConsumidorFinal;
    const CasoCodigo<E> casos[] = {{E::cfNao, "0"}, {E::cfConsumidorFinal, "1"}};
    VerificarTabela(casos, ConsumidorFinalToStr, StrToConsumidorFinal, E::cfNao);
  }
  {
    using E = TPresencaComprador;
    // The codes jump from 5 to 9 for pcOutros, so 6, 7 and 8 have no row and the code cannot be
    // computed from the position in the list.
    const CasoCodigo<E> casos[] = {{E::pcNao, "0"},
                                   {E::pcPresencial, "1"},
                                   {E::pcInternet, "2"},
                                   {E::pcTeleatendimento, "3"},
                                   {E::pcEntregaDomicilio, "4"},
                                   {E::pcPresencialForaEstabelecimento, "5"},
                                   {E::pcOutros, "9"}};
    VerificarTabela(casos, PresencaCompradorToStr, StrToPresencaComprador, E::pcNao);
  }
  {
    using E = TECFModRef;
    // ECFModRefVazio is both the member for an empty text and the fallback, so the member alone
    // does not tell an absent value from an unknown one; ok has to be looked at.
    const CasoCodigo<E> casos[] = {{E::ECFModRefVazio, ""},
                                   {E::ECFModRef2B, "2B"},
                                   {E::ECFModRef2C, "2C"},
                                   {E::ECFModRef2D, "2D"}};
    VerificarTabela(casos, ECFModRefToStr, StrToECFModRef, E::ECFModRefVazio);
  }
  {
    using E = TModeloDF;
    // These are the same two-digit texts that the access key carries as its model, such as the 65
    // in a consumer receipt key.
    const CasoCodigo<E> casos[] = {{E::moNFe, "55"}, {E::moNFCe, "65"}};
    VerificarTabela(casos, ModeloDFToStr, StrToModeloDF, E::moNFe);
  }
}

TEST(ConversaoItens, TodosOsMembrosIdaEVolta) {
  {
    using E = TCRT;
    const CasoCodigo<E> casos[] = {{E::crtSimplesNacional, "1"},
                                   {E::crtSimplesExcessoReceita, "2"},
                                   {E::crtRegimeNormal, "3"}};
    // The fallback is crtRegimeNormal, although the rows begin with crtSimplesNacional. The empty
    // text also reads as crtRegimeNormal, but with ok true, which has its own test below because
    // no row here shows it.
    VerificarTabela(casos, CRTToStr, StrToCRT, E::crtRegimeNormal);
  }
  {
    using E = TindIEDest;
    // The third code is 9, not 3, so the table has a gap that a range check from 1 to 9 would
    // miss.
    const CasoCodigo<E> casos[] = {
        {E::inContribuinte, "1"}, {E::inIsento, "2"}, {E::inNaoContribuinte, "9"}};
    VerificarTabela(casos, indIEDestToStr, StrToindIEDest, E::inContribuinte);
  }
  {
    using E = TIndicadorTotal;
    // The member for "1" comes first and is the fallback, so an item with an unreadable indicator
    // is taken as counting towards the total.
    const CasoCodigo<E> casos[] = {{E::itSomaTotalNFe, "1"}, {E::itNaoSomaTotalNFe, "0"}};
    VerificarTabela(casos, indTotToStr, StrToindTot, E::itSomaTotalNFe);
  }
  {
    using E = TIndEscala;
    // The codes are letters, and the empty text has a member of its own, ieNenhum, while anything
    // unknown falls back to ieRelevante.
    const CasoCodigo<E> casos[] = {
        {E::ieRelevante, "S"}, {E::ieNaoRelevante, "N"}, {E::ieNenhum, ""}};
    VerificarTabela(casos, IndEscalaToStr, StrToIndEscala, E::ieRelevante);
  }
  {
    using E = TTipoViaTransp;
    // One-digit and two-digit codes share this table. The reader has to compare the whole text,
    // because "10", "11" and "12" all begin with the code of tvMaritima.
    const CasoCodigo<E> casos[] = {{E::tvMaritima, "1"},      {E::tvFluvial, "2"},
                                   {E::tvLacustre, "3"},      {E::tvAerea, "4"},
                                   {E::tvPostal, "5"},        {E::tvFerroviaria, "6"},
                                   {E::tvRodoviaria, "7"},    {E::tvConduto, "8"},
                                   {E::tvMeiosProprios, "9"}, {E::tvEntradaSaidaFicta, "10"},
                                   {E::tvCourier, "11"},      {E::tvHandcarry, "12"}};
    VerificarTabela(casos, TipoViaTranspToStr, StrToTipoViaTransp, E::tvMaritima);
  }
  {
    using E = TTipoIntermedio;
    const CasoCodigo<E> casos[] = {
        {E::tiContaPropria, "1"}, {E::tiContaOrdem, "2"}, {E::tiEncomenda, "3"}};
    VerificarTabela(casos, TipoIntermedioToStr, StrToTipoIntermedio, E::tiContaPropria);
  }
  {
    using E = TTipoOperacao;
    // toOutros has code 0 but stands last, and the fallback is toVendaConcessionaria with code 1.
    // A zero must therefore be found in the table and must not be treated as a missing value.
    const CasoCodigo<E> casos[] = {{E::toVendaConcessionaria, "1"},
                                   {E::toFaturamentoDireto, "2"},
                                   {E::toVendaDireta, "3"},
                                   {E::toOutros, "0"}};
    VerificarTabela(casos, tpOPToStr, StrTotpOP, E::toVendaConcessionaria);
  }
  {
    using E = TCondicaoVeiculo;
    const CasoCodigo<E> casos[] = {
        {E::cvAcabado, "1"}, {E::cvInacabado, "2"}, {E::cvSemiAcabado, "3"}};
    VerificarTabela(casos, condVeicToStr, StrTocondVeic, E::cvAcabado);
  }
  {
    using E = TTipoArma;
    const CasoCodigo<E> casos[] = {{E::taUsoPermitido, "0"}, {E::taUsoRestrito, "1"}};
    VerificarTabela(casos, tpArmaToStr, StrTotpArma, E::taUsoPermitido);
  }
}

TEST(ConversaoPagamento, TodosOsMembrosIdaEVolta) {
  {
    using E = TModalidadeFrete;
    // Here 0 is a real code, mfContaEmitente, and the absence of freight has a code of its own, 9.
    // The codes 5 to 8 have no row.
    const CasoCodigo<E> casos[] = {{E::mfContaEmitente, "0"},       {E::mfContaDestinatario, "1"},
                                   {E::mfContaTerceiros, "2"},      {E::mfProprioRemetente, "3"},
                                   {E::mfProprioDestinatario, "4"}, {E::mfSemFrete, "9"}};
    VerificarTabela(casos, modFreteToStr, StrTomodFrete, E::mfContaEmitente);
  }
  {
    using E = TFormaPagamento;
    // The codes are two-character texts whose leading zero counts: "01" is fpDinheiro, while a
    // bare "1" is unknown. They also leave gaps, from 05 to 10 and from 15 to 90, so they must be
    // kept as text and looked up.
    const CasoCodigo<E> casos[] = {{E::fpDinheiro, "01"},
                                   {E::fpCheque, "02"},
                                   {E::fpCartaoCredito, "03"},
                                   {E::fpCartaoDebito, "04"},
                                   {E::fpCreditoLoja, "05"},
                                   {E::fpValeAlimentacao, "10"},
                                   {E::fpValeRefeicao, "11"},
                                   {E::fpValePresente, "12"},
                                   {E::fpValeCombustivel, "13"},
                                   {E::fpDuplicataMercantil, "14"},
                                   {E::fpBoletoBancario, "15"},
                                   {E::fpSemPagamento, "90"},
                                   {E::fpOutro, "99"}};
    VerificarTabela(casos, FormaPagamentoToStr, StrToFormaPagamento, E::fpDinheiro);
  }
  {
    using E = TBandeiraCartao;
    // The numbering is independent of the payment forms above: "03" is bcAmericanExpress here and
    // fpCartaoCredito there, so a code means nothing without its table.
    const CasoCodigo<E> casos[] = {
        {E::bcVisa, "01"},      {E::bcMasterCard, "02"}, {E::bcAmericanExpress, "03"},
        {E::bcSorocred, "04"},  {E::bcDinersClub, "05"}, {E::bcElo, "06"},
        {E::bcHipercard, "07"}, {E::bcAura, "08"},       {E::bcCabal, "09"},
        {E::bcOutros, "99"}};
    VerificarTabela(casos, BandeiraCartaoToStr, StrToBandeiraCartao, E::bcVisa);
  }
  {
    using E = TtpIntegra;
    // An empty text reads as tiNaoInformado with ok true. Since that member is also the fallback,
    // ok is what separates a value not given from a wrong one.
    const CasoCodigo<E> casos[] = {
        {E::tiNaoInformado, ""}, {E::tiPagIntegrado, "1"}, {E::tiPagNaoIntegrado, "2"}};
    VerificarTabela(casos, tpIntegraToStr, StrTotpIntegra, E::tiNaoInformado);
  }
  {
    using E = TIndicadorProcesso;
    const CasoCodigo<E> casos[] = {{E::ipSEFAZ, "0"},
                                   {E::ipJusticaFederal, "1"},
                                   {E::ipJusticaEstadual, "2"},
                                   {E::ipSecexRFB, "3"},
                                   {E::ipOutros, "9"}};
    VerificarTabela(casos, indProcToStr, StrToindProc, E::ipSEFAZ);
  }
}

// Codes that are close to a valid one but are not in the table fall back to
// the table's first member with ok false.
TEST(ConversaoDocumento, CodigoDesconhecido) {
  // The flag starts as true before each call, so a reader that returned the fallback without
  // touching ok would fail the check that follows. The tries are near misses: a zero just below
  // the first code, a number past the last, a code without its leading zero, and an empty text in
  // a table with no empty member.
  bool ok = true;
  EXPECT_EQ(StrToTpEmis("0", ok), TTipoEmissao::teNormal);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(StrToCRT("7", ok), TCRT::crtRegimeNormal);
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(StrToFormaPagamento("1", ok), TFormaPagamento::fpDinheiro);  // only "01" is a code
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(StrToModeloDF("", ok), TModeloDF::moNFe);
  EXPECT_FALSE(ok);
}

// The flag starts as false here, the reverse of the test above, so the reader itself has to set it
// to true. For StrToCRT the empty text and an unknown text give the same member and differ in ok
// alone.
TEST(ConversaoDocumento, TextoVazioDosMembrosSemCodigo) {
  bool ok = false;
  EXPECT_EQ(StrToCRT("", ok), TCRT::crtRegimeNormal);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(StrToIndpag("", ok), TIndicadorPagamento::ipNenhum);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(StrToIndEscala("", ok), TIndEscala::ieNenhum);
  EXPECT_TRUE(ok);
}

TEST(ConversaoIdentificacao, VersaoDoLeiaute) {
  struct Caso {
    TVersaoDF versao;
    const char* texto;
    double numero;
  };
  // These are the exact versions, which must survive the way to text, to number and back.
  for (const Caso& c :
       {Caso{TVersaoDF::ve200, "2.00", 2.00}, Caso{TVersaoDF::ve300, "3.00", 3.00},
        Caso{TVersaoDF::ve310, "3.10", 3.10}, Caso{TVersaoDF::ve400, "4.00", 4.00}}) {
    EXPECT_EQ(VersaoDFToStr(c.versao), c.texto);
    // Compares with a tolerance of a few units in the last place, as 3.10 has no exact binary
    // form.
    EXPECT_DOUBLE_EQ(VersaoDFToDbl(c.versao), c.numero);
    bool ok = false;
    EXPECT_EQ(DblToVersaoDF(c.numero, ok), c.versao) << c.texto;
    EXPECT_TRUE(ok);
  }
  struct Faixa {
    double numero;
    TVersaoDF versao;
  };
  // A number between two versions goes down to the lower one: 3.05 and 3.099 give ve300, 3.5 and
  // 3.999 give ve310. There is no rounding, or 3.099 would become 3.10. Below 3.00 the answer is
  // ve200, even for 0 and -1, and from 4.00 up it is ve400, even for 10.
  for (const Faixa& f :
       {Faixa{0, TVersaoDF::ve200}, Faixa{-1, TVersaoDF::ve200}, Faixa{2.99, TVersaoDF::ve200},
        Faixa{3.05, TVersaoDF::ve300}, Faixa{3.099, TVersaoDF::ve300}, Faixa{3.5, TVersaoDF::ve310},
        Faixa{3.999, TVersaoDF::ve310}, Faixa{4.01, TVersaoDF::ve400},
        Faixa{10, TVersaoDF::ve400}}) {
    bool ok = false;
    EXPECT_EQ(DblToVersaoDF(f.numero, ok), f.versao) << f.numero;
    // Numbers far outside the known versions still report success, so ok cannot be used to detect
    // an unsupported version here.
    EXPECT_TRUE(ok);
  }
}

// The prefix is a name, not the code: moNFCe gives "NFCe" here and "65" in ModeloDFToStr.
TEST(ConversaoIdentificacao, PrefixoDoModelo) {
  EXPECT_EQ(ModeloDFToPrefixo(TModeloDF::moNFCe), "NFCe");
  EXPECT_EQ(ModeloDFToPrefixo(TModeloDF::moNFe), "NFe");
}

}  // namespace
}  // namespace balcao
