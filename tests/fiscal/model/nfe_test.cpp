// The document model: defaults, deep copies, collections and derived
// properties.

#include "fiscal/model/NFe.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace balcao {
namespace {

TEST(NFe, ValoresIniciais) {
  TNFe nfe;
  // Nothing has set a version yet; 2.00 is the fallback that VersaoDerivada checks below.
  EXPECT_DOUBLE_EQ(nfe.infNFe.Versao(), 2.00);
  EXPECT_EQ(nfe.infNFe.VersaoStr(), "versao=\"2.00\"");
  EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
  EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
  EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
  EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
  EXPECT_EQ(nfe.Emit.CRT, TCRT::crtRegimeNormal);
  EXPECT_EQ(nfe.pag.vTroco, Currency());

  // Enumerations start at their first member unless set otherwise.
  EXPECT_EQ(nfe.Ide.tpAmb, TTipoAmbiente::taProducao);
  EXPECT_EQ(nfe.Ide.indPag, TIndicadorPagamento::ipVista);
  EXPECT_EQ(nfe.Ide.tpEmis, TTipoEmissao::teNormal);
  EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inContribuinte);
  EXPECT_EQ(nfe.Transp.modFrete, TModalidadeFrete::mfContaEmitente);
  EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, TRegTribISSQN::RTISSMicroempresaMunicipal);
  EXPECT_EQ(nfe.Ide.dEmi, 0.0);
  EXPECT_TRUE(nfe.procNFe.nProt.empty());

  // Every collection in the list starts empty, so code that fills a document must call Add()
  // before it touches an item.
  for (int n : {nfe.autXML.Count(), nfe.Det.Count(), nfe.pag.Count(), nfe.Ide.NFref.Count(),
                nfe.Transp.Vol.Count(), nfe.Transp.Reboque.Count(), nfe.Cobr.Dup.Count(),
                nfe.InfAdic.obsCont.Count(), nfe.InfAdic.obsFisco.Count(),
                nfe.InfAdic.procRef.Count(), nfe.cana.fordia.Count(), nfe.cana.deduc.Count()})
    EXPECT_EQ(n, 0);

  // New items come with their own defaults and all their groups.
  TpagCollectionItem& pagamento = nfe.pag.Add();
  // A payment starts at ipNenhum, while the field of the same type in Ide starts at ipVista. The
  // default belongs to the place, not to the enumeration.
  EXPECT_EQ(pagamento.indPag, TIndicadorPagamento::ipNenhum);
  EXPECT_EQ(pagamento.tPag, TFormaPagamento::fpDinheiro);
  TDetCollectionItem& item = nfe.Det.Add();
  EXPECT_EQ(item.Prod.indEscala, TIndEscala::ieNenhum);
  EXPECT_EQ(item.Prod.IndTot, TIndicadorTotal::itSomaTotalNFe);
  EXPECT_EQ(item.Imposto.ICMS.CST, TCSTIcms::cst00);
  // CST starts at a real code but CSOSN at its empty member, so a new item does not appear to
  // carry both.
  EXPECT_EQ(item.Imposto.ICMS.CSOSN, TCSOSNIcms::csosnVazio);
  EXPECT_EQ(item.Prod.DI.Count(), 0);
  EXPECT_EQ(item.Prod.comb.encerrante.nBico, 0);
}

TEST(NFe, VersaoDerivada) {
  struct Caso {
    double gravada;
    double lida;
    const char* atributo;
  };
  // Zero and negative versions read as 2.00, while any positive one is kept, even 4.5. The
  // attribute text has a point and two decimals, so 3.1 is written as 3.10.
  for (const Caso& c : {Caso{0, 2.00, "versao=\"2.00\""}, Caso{-1, 2.00, "versao=\"2.00\""},
                        Caso{4, 4.00, "versao=\"4.00\""}, Caso{3.1, 3.10, "versao=\"3.10\""},
                        Caso{4.5, 4.50, "versao=\"4.50\""}, Caso{10, 10.00, "versao=\"10.00\""}}) {
    TInfNFe inf;
    inf.SetVersao(c.gravada);
    EXPECT_DOUBLE_EQ(inf.Versao(), c.lida) << c.gravada;
    EXPECT_EQ(inf.VersaoStr(), c.atributo) << c.gravada;
  }
}

TEST(NFe, DescricaoDoCombustivel) {
  struct Caso {
    const char* tpComb;
    const char* descricao;
  };
  // A single digit is completed with a zero, so "2" finds the same entry as "02". A code without
  // an entry, such as "19" or "0", comes back exactly as given, without padding. The text is not
  // trimmed: "02 " with its trailing space matches nothing and is returned unchanged.
  for (const Caso& c :
       {Caso{"02", "02 - GASOLINA"}, Caso{"2", "02 - GASOLINA"}, Caso{"01", "01 - ALCOOL"},
        Caso{"11", "11 - VIDE/CAMPO/OBSERVACAO"}, Caso{"17", "17 - GASOLINA/ALCOOL/GAS NATURAL"},
        Caso{"18", "18 - GASOLINA/ELETRICO"}, Caso{"19", "19"}, Caso{"0", "0"}, Caso{"XX", "XX"},
        Caso{"02 ", "02 "}, Caso{"", ""}}) {
    TveicProd veiculo;
    veiculo.tpComb = c.tpComb;
    EXPECT_EQ(veiculo.CombDescricao(), c.descricao) << '"' << c.tpComb << '"';
  }
}

// A document with something in every nested collection.
TNFe DocumentoCompleto() {
  TNFe nfe;
  nfe.infNFe.ID = "NFe35200114200166000187650010000000011000000010";
  nfe.infNFe.SetVersao(4);
  nfe.Ide.nNF = 1;
  nfe.Ide.NFref.Add().RefECF.nCOO = "123";
  nfe.autXML.Add().CNPJCPF = "11111111111";
  TDetCollectionItem& det = nfe.Det.Add();
  det.Prod.cProd = "P1";
  det.Prod.vUnCom = 1.2345678901;
  // The raw count is in ten-thousandths, so this is 1.5.
  det.Prod.qCom = Currency::FromRaw(15000);
  det.Prod.NVE.Add().NVE = "AA0001";
  // The reference stays in use while a nested item is added below it. This works because Add()
  // returns the stored item itself, not a copy.
  TDICollectionItem& di = det.Prod.DI.Add();
  di.nDi = "DI1";
  di.adi.Add().nAdicao = 7;
  det.Prod.rastro.Add().nLote = "L1";
  det.Prod.med.Add().cProdANVISA = "M1";
  det.Prod.arma.Add().nSerie = "A1";
  det.Prod.detExport.Add().nRE = "R1";
  det.Imposto.ICMS.CST = TCSTIcms::cst60;
  det.Imposto.ICMS.vBC = Currency(10);
  nfe.Det.Add().Prod.cProd = "P2";
  TVolCollectionItem& vol = nfe.Transp.Vol.Add();
  vol.qVol = 2;
  vol.Lacres.Add().nLacre = "LACRE1";
  nfe.Transp.Reboque.Add().placa = "ABC1234";
  nfe.Cobr.Dup.Add().nDup = "001";
  TpagCollectionItem& pag = nfe.pag.Add();
  pag.tPag = TFormaPagamento::fpCartaoCredito;
  pag.vPag = Currency(50);
  // vTroco belongs to the payment collection and not to one of its items, so a copy that only
  // walked the items would lose it.
  nfe.pag.vTroco = Currency(3);
  nfe.InfAdic.obsCont.Add().xTexto = "obs";
  nfe.InfAdic.procRef.Add().nProc = "PR1";
  nfe.cana.fordia.Add().dia = 5;
  nfe.cana.deduc.Add().xDed = "D1";
  nfe.infNFeSupl.qrCode = "qr";
  nfe.signature.DigestValue = "digest";
  nfe.procNFe.nProt = "135200000000001";
  return nfe;
}

TEST(NFe, AssignCopiaTudo) {
  const TNFe origem = DocumentoCompleto();
  TNFe copia;
  // Gives the target an item of its own beforehand. If Assign appended, Det would hold three items
  // and "antigo" would still be first.
  copia.Det.Add().Prod.cProd = "antigo";  // replaced, not appended to
  copia.Assign(origem);

  EXPECT_EQ(copia.infNFe.ID, origem.infNFe.ID);
  EXPECT_EQ(copia.infNFe.VersaoStr(), "versao=\"4.00\"");
  EXPECT_EQ(copia.Ide.NFref.Items(0).RefECF.nCOO, "123");
  EXPECT_EQ(copia.autXML.Items(0).CNPJCPF, "11111111111");
  // Stops the test if the count is wrong, because Items(1) further down would throw.
  ASSERT_EQ(copia.Det.Count(), 2);
  const TDetCollectionItem& det = copia.Det.Items(0);
  EXPECT_EQ(det.Prod.cProd, "P1");
  // Compared exactly, since copying a double must not change a single bit, unlike the rounding
  // that a trip through Currency would cause.
  EXPECT_EQ(det.Prod.vUnCom, 1.2345678901);
  EXPECT_EQ(det.Prod.qCom, Currency::FromRaw(15000));
  EXPECT_EQ(det.Prod.NVE.Items(0).NVE, "AA0001");
  // Three collections deep: an item, its import declaration and the addition inside that. A copy
  // that stopped at the first or second level would fail here.
  EXPECT_EQ(det.Prod.DI.Items(0).adi.Items(0).nAdicao, 7);
  EXPECT_EQ(det.Prod.rastro.Items(0).nLote, "L1");
  EXPECT_EQ(det.Prod.med.Items(0).cProdANVISA, "M1");
  EXPECT_EQ(det.Prod.arma.Items(0).nSerie, "A1");
  EXPECT_EQ(det.Prod.detExport.Items(0).nRE, "R1");
  EXPECT_EQ(det.Imposto.ICMS.CST, TCSTIcms::cst60);
  EXPECT_EQ(copia.Det.Items(1).Prod.cProd, "P2");
  EXPECT_EQ(copia.Transp.Vol.Items(0).Lacres.Items(0).nLacre, "LACRE1");
  EXPECT_EQ(copia.Transp.Reboque.Items(0).placa, "ABC1234");
  EXPECT_EQ(copia.Cobr.Dup.Items(0).nDup, "001");
  EXPECT_EQ(copia.pag.Items(0).vPag, Currency(50));
  EXPECT_EQ(copia.pag.vTroco, Currency(3));
  EXPECT_EQ(copia.InfAdic.obsCont.Items(0).xTexto, "obs");
  EXPECT_EQ(copia.InfAdic.procRef.Items(0).nProc, "PR1");
  EXPECT_EQ(copia.cana.fordia.Items(0).dia, 5);
  EXPECT_EQ(copia.cana.deduc.Items(0).xDed, "D1");
  EXPECT_EQ(copia.infNFeSupl.qrCode, "qr");
  EXPECT_EQ(copia.signature.DigestValue, "digest");
  EXPECT_EQ(copia.procNFe.nProt, "135200000000001");
}

TEST(NFe, CopiaNaoCompartilhaNadaComAOrigem) {
  TNFe origem = DocumentoCompleto();
  TNFe copia;
  copia.Assign(origem);

  // Every nested item of the copy is its own object.
  EXPECT_NE(&copia.Det.Items(0), &origem.Det.Items(0));
  // Comparing addresses at the deepest level catches shared storage directly, even where both
  // sides hold equal values.
  EXPECT_NE(&copia.Det.Items(0).Prod.DI.Items(0).adi.Items(0),
            &origem.Det.Items(0).Prod.DI.Items(0).adi.Items(0));

  // Changing the copy at every depth leaves the source as it was.
  copia.Det.Items(0).Prod.cProd = "mudado";
  copia.Det.Items(0).Prod.DI.Items(0).adi.Items(0).nAdicao = 99;
  // Adds as well as edits, so that a shared list would show up in the source as a count of 2
  // instead of 1.
  copia.Det.Items(0).Prod.DI.Items(0).adi.Add();
  copia.Det.Items(0).Imposto.ICMS.vBC = Currency(99);
  copia.Det.Delete(1);
  copia.Transp.Vol.Items(0).Lacres.Items(0).nLacre = "mudado";
  // Changed on its own and apart from Clear(), so the source is checked for both the items and the
  // field beside them.
  copia.pag.vTroco = Currency(0);
  copia.pag.Clear();
  copia.Ide.NFref.Items(0).RefECF.nCOO = "mudado";
  copia.signature.DigestValue = "mudado";
  copia.procNFe.nProt.clear();

  EXPECT_EQ(origem.Det.Count(), 2);
  EXPECT_EQ(origem.Det.Items(0).Prod.cProd, "P1");
  EXPECT_EQ(origem.Det.Items(0).Prod.DI.Items(0).adi.Count(), 1);
  EXPECT_EQ(origem.Det.Items(0).Prod.DI.Items(0).adi.Items(0).nAdicao, 7);
  EXPECT_EQ(origem.Det.Items(0).Imposto.ICMS.vBC, Currency(10));
  EXPECT_EQ(origem.Transp.Vol.Items(0).Lacres.Items(0).nLacre, "LACRE1");
  EXPECT_EQ(origem.pag.vTroco, Currency(3));
  EXPECT_EQ(origem.pag.Count(), 1);
  EXPECT_EQ(origem.Ide.NFref.Items(0).RefECF.nCOO, "123");
  EXPECT_EQ(origem.signature.DigestValue, "digest");
  EXPECT_EQ(origem.procNFe.nProt, "135200000000001");

  // And the other way round.
  origem.Cobr.Dup.Items(0).nDup = "mudado";
  // The copy must also be unaffected by later changes to its source, so that a document can be
  // copied and the original then reused.
  EXPECT_EQ(copia.Cobr.Dup.Items(0).nDup, "001");

  // A collection property given a whole collection copies it too.
  TNFe outra;
  // Plain assignment takes a different path from Assign(), so it needs its own check that nested
  // collections are duplicated rather than shared.
  outra.Det = origem.Det;
  outra.Det.Items(0).Prod.NVE.Items(0).NVE = "mudado";
  EXPECT_EQ(origem.Det.Items(0).Prod.NVE.Items(0).NVE, "AA0001");

  // Assigning a document to itself keeps it whole.
  origem.Assign(origem);
  // With source and target being the same object, an Assign that cleared its target before reading
  // would leave nothing to copy and a count of 0.
  EXPECT_EQ(origem.Det.Count(), 2);
  EXPECT_EQ(origem.Det.Items(0).Prod.DI.Items(0).adi.Items(0).nAdicao, 7);
}

TEST(NFe, AssignDeUmGrupoEDeUmItem) {
  TNFe nfe = DocumentoCompleto();
  TDetCollectionItem item;
  // The target item stands alone, outside any collection, so copying must not depend on an owner.
  item.Assign(nfe.Det.Items(0));
  item.Prod.DI.Items(0).nDi = "mudado";
  EXPECT_EQ(nfe.Det.Items(0).Prod.DI.Items(0).nDi, "DI1");

  TTransp transp;
  transp.Assign(nfe.Transp);
  // Emptying the seals of the copied group must leave the document's own volume with its one seal.
  transp.Vol.Items(0).Lacres.Clear();
  EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Count(), 1);

  TpagCollection pagamentos;
  pagamentos.Assign(nfe.pag);
  // Assigning only the payment collection carries its own field along with the items, just as
  // copying the whole document does.
  EXPECT_EQ(pagamentos.vTroco, Currency(3));
  EXPECT_EQ(pagamentos.Items(0).tPag, TFormaPagamento::fpCartaoCredito);
}

TEST(NFe, Colecao) {
  TDetCollection det;
  TDetCollectionItem& primeiro = det.Add();
  primeiro.Prod.cProd = "1";
  // Fifty additions are enough to make a growing array reallocate several times. Items stored by
  // value in a vector would move, and the reference taken above would dangle.
  for (int i = 2; i <= 50; ++i) det.Add().Prod.cProd = std::to_string(i);
  // Items keep their place in memory while others are added.
  EXPECT_EQ(&det.Items(0), &primeiro);
  EXPECT_EQ(primeiro.Prod.cProd, "1");
  ASSERT_EQ(det.Count(), 50);
  EXPECT_EQ(det[49].Prod.cProd, "50");

  // From here on, index i holds the text i + 2, as everything moved down by one. Delete(48)
  // therefore removes "50" and leaves "49" last; Delete(10) removes "12", and "13" takes its
  // place.
  det.Delete(0);
  EXPECT_EQ(det.Count(), 49);
  EXPECT_EQ(det.Items(0).Prod.cProd, "2");
  det.Delete(48);
  EXPECT_EQ(det.Items(det.Count() - 1).Prod.cProd, "49");
  det.Delete(10);
  EXPECT_EQ(det.Items(10).Prod.cProd, "13");

  const int antes = det.Count();
  // Tries the nearest index outside on each side: -1 and the count itself, which is 47 after three
  // deletions.
  for (int fora : {-1, antes}) {
    EXPECT_THROW(det.Items(fora), std::out_of_range) << fora;
    EXPECT_THROW(det.Delete(fora), std::out_of_range) << fora;
  }
  // A refused deletion must leave the collection as it was.
  EXPECT_EQ(det.Count(), antes);

  det.Clear();
  EXPECT_EQ(det.Count(), 0);
  EXPECT_THROW(det.Items(0), std::out_of_range);
  det.Add();
  EXPECT_EQ(det.Count(), 1);
  // An item added after Clear() starts with its defaults and keeps nothing from the removed ones.
  EXPECT_EQ(det.Items(0).Prod.cProd, "");
}

}  // namespace
}  // namespace balcao
