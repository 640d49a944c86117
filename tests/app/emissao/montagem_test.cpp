// The NFC-e of a sale built against a bare document set: identification
// with a random numeric code, state code, recipient by CPF or CNPJ, the
// discount and the surcharge spread over the items with consistent totals,
// payments with change only from cash, the approximate taxes, the ICMS code
// of Simples Nacional, IBS and CBS of a normal-regime emitter, and the
// signed document judged by the authority's schema.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/emissao/MontagemNFCe.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/model/ChaveAcesso.h"
#include "support/LojaTeste.h"

namespace balcao {
namespace {

using app::TVenda;
using teste::Item;
using teste::VendaTeste;

// Amounts are written as text with a decimal point, so that expected values do not pass through
// binary floating point.
Currency C(const char* t) {
  return Currency::FromString(t);
}

class MontagemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the table files are written into the program folder first, and only then
    // can the emitter and the tax table be read from them.
    teste::ConfigurarComoLoja(componente, pasta.Caminho());
    teste::CriarTabelasLoja(pasta.Caminho());
    app::AbrirTabela(emitente, Dados("emitente.xml"), app::CamposEmitente());
    ibpt.Carregar(Dados("ncm.xml"));
  }
  QString Dados(const char* nome) const {
    return QString::fromStdString(pasta.Caminho()) + "dados/" + nome;
  }
  // The count must be 1 even after repeated calls, so generating a sale replaces the previous
  // document. The returned reference points into the component's set and should not be used after
  // another call.
  TNFe& Montar(const TVenda& venda) {
    // A fixed issue date keeps the document independent of the day the test runs.
    app::GerarVendaNFCe(componente.NotasFiscais(), venda, emitente, ibpt,
                        EncodeDateTime(2024, 3, 15, 10, 30, 0, 0));
    EXPECT_EQ(componente.NotasFiscais().Count(), 1);
    return componente.NotasFiscais().Items(0).NFe();
  }
  // Gives the text of the refusal, or "(montou)" when the sale was built, so a refusal that does
  // not happen shows up as a mismatch. Only EVenda is caught; another kind of exception fails the
  // test.
  std::string Mensagem(const TVenda& venda) {
    try {
      Montar(venda);
    } catch (const app::EVenda& e) {
      return e.what();
    }
    return "(montou)";
  }

  teste::PastaPrograma pasta;
  TComponenteNFe componente;
  app::TTabela emitente;
  app::TTabelaIBPTLocal ibpt;
};

TEST_F(MontagemTest, IdentificacaoComCodigoNumericoSorteado) {
  std::set<std::int64_t> codigos;
  // The same sale with the same number is built each time, so only the draw can make the codes
  // differ.
  for (int i = 0; i < 20; ++i) {
    const TIde& ide = Montar(VendaTeste(57, {Item(1, "2")})).Ide;
    EXPECT_EQ(ide.nNF, 57);
    EXPECT_NE(ide.cNF, 57);
    EXPECT_GE(ide.cNF, 0);
    // The largest value that fits the eight digits the access key keeps for the code.
    EXPECT_LE(ide.cNF, 99999999);
    EXPECT_FALSE(CodigoNumericoInvalido(ide.cNF, ide.nNF));
    // A set drops repeated values, so its final size tells how many different codes were drawn.
    codigos.insert(ide.cNF);
    EXPECT_EQ(ide.serie, 1);
    EXPECT_EQ(ide.modelo, 65);
    EXPECT_EQ(ide.cUF, 35);
    EXPECT_EQ(ide.tpAmb, TTipoAmbiente::taHomologacao);
    EXPECT_EQ(ide.verProc, app::VersaoDoPrograma());
    EXPECT_EQ(ide.tpImp, TTipoImpressao::tiNFCe);
  }
  // Twenty draws of eight digits do not repeat unless the source is broken.
  EXPECT_EQ(codigos.size(), 20u);
  EXPECT_NE(app::VersaoDoPrograma().find("Balcão "), std::string::npos);

  // The code never collides with the number it is drawn for, even when the
  // number is itself an eight-digit code.
  for (int i = 0; i < 200; ++i) EXPECT_NE(app::SortearCodigoNumerico(12345678), 12345678);
}

TEST_F(MontagemTest, CodigoDoEstadoExato) {
  // The match is exact: lower case or a leading space gives 0, the same answer as for an unknown
  // or empty state.
  const std::pair<const char*, int> casos[] = {{"SP", 35}, {"sp", 0}, {"RJ", 33}, {"DF", 53},
                                               {" SP", 0}, {"EX", 0}, {"", 0}};
  for (const auto& [uf, codigo] : casos) EXPECT_EQ(app::UFToInt(uf), codigo) << uf;
}

TEST_F(MontagemTest, DestinatarioPorCPFOuCNPJ) {
  struct Caso {
    const char* nome;
    const char* cpf;
    const char* documento;
    const char* tag;
  };
  // The cpf field of the sale carries either document. Punctuation is removed and the tag follows
  // the length: 11 digits go out as CPF and 14 as CNPJ. A null tag marks the sale without a
  // document, whose XML must have no dest element at all.
  for (const Caso& c : {Caso{"CONSUMIDOR", "", "", nullptr},
                        Caso{"CONSUMIDOR", "529.982.247-25", "52998224725", "CPF"},
                        Caso{"JOAO DA SILVA", "123.456.789-09", "12345678909", "CPF"},
                        Caso{"MERCADO BOM", "11.222.333/0001-81", "11222333000181", "CNPJ"}}) {
    SCOPED_TRACE(c.nome);
    TVenda v = VendaTeste(10, {Item(2, "1")});
    v.nome_cliente = c.nome;
    v.cpf = c.cpf;
    TNFe& nfe = Montar(v);
    EXPECT_EQ(nfe.Dest.CNPJCPF, c.documento);
    // The document is checked twice, in the model and in the generated XML, because a field may be
    // filled and still not be written.
    const std::string xml = componente.NotasFiscais().Items(0).GerarXML();
    if (c.tag) {
      EXPECT_NE(xml.find("<" + std::string(c.tag) + ">" + c.documento), std::string::npos);
      // The anonymous consumer's CPF goes without a name.
      EXPECT_EQ(nfe.Dest.xNome, std::string(c.nome) == "CONSUMIDOR" ? "" : c.nome);
      EXPECT_EQ(nfe.Dest.indIEDest, TindIEDest::inNaoContribuinte);
    } else {
      EXPECT_EQ(xml.find("<dest>"), std::string::npos);
    }
  }
}

TEST_F(MontagemTest, RateioEmCentavosComRestoNoUltimo) {
  struct Caso {
    const char* valor;
    std::vector<const char*> totais;
    std::vector<const char*> partes;
  };
  // Each part but the last is the proportional share rounded to cents, and the last takes what is
  // left. For 10.00 over 33.33, 33.33 and 33.34 the first two shares are 3.333, so 3.33 each, and
  // the last gets 10.00 - 6.66 = 3.34. With 0.01 over three equal items the first shares round to
  // 0 and the cent falls on the last.
  const Caso casos[] = {
      {"10.00", {"33.33", "33.33", "33.34"}, {"3.33", "3.33", "3.34"}},
      {"10.00", {"33.33", "33.33", "33.33"}, {"3.33", "3.33", "3.34"}},
      {"0.01", {"1.00", "1.00", "1.00"}, {"0", "0", "0.01"}},
      {"5.00", {"0.50", "99.50"}, {"0.02", "4.98"}},  // 0.025 rounds half to even
      {"0", {"1.00", "2.00"}, {"0", "0"}},
      {"7.77", {"12.00"}, {"7.77"}},
  };
  for (const Caso& c : casos) {
    std::vector<Currency> totais;
    for (const char* t : c.totais) totais.push_back(C(t));
    const std::vector<Currency> partes = app::Ratear(C(c.valor), totais);
    // Stops here on a different size, since the loop below uses the same index in both lists.
    ASSERT_EQ(partes.size(), c.partes.size());
    for (size_t i = 0; i < partes.size(); ++i)
      EXPECT_EQ(partes[i], C(c.partes[i])) << c.valor << " " << i;
  }
}

TEST_F(MontagemTest, DescontoEAcrescimoNosItensComTotalCoerente) {
  TVenda v = VendaTeste(11, {Item(2, "1", "33.33"), Item(2, "1", "33.33"), Item(2, "1", "33.34")});
  v.desconto = C("10.00");
  v.acrescimo = C("1.00");
  // Must come after the discount and the surcharge, because the total depends on them: 100.00 -
  // 10.00 + 1.00 = 91.00. A payment below the total would be refused.
  v.dinheiro = v.totalVenda();
  TNFe& nfe = Montar(v);
  const char* descontos[] = {"3.33", "3.33", "3.34"};
  // The surcharge is spread separately by the same rule: 1.00 x 33.33 / 100.00 rounds to 0.33
  // twice, and the last item takes 0.34.
  const char* acrescimos[] = {"0.33", "0.33", "0.34"};
  Currency somaDesc, somaOutro, somaProd;
  for (int i = 0; i < nfe.Det.Count(); ++i) {
    const TProd& p = nfe.Det.Items(i).Prod;
    EXPECT_EQ(p.vDesc, C(descontos[i]));
    EXPECT_EQ(p.vOutro, C(acrescimos[i]));
    somaDesc += p.vDesc;
    somaOutro += p.vOutro;
    somaProd += p.vProd;
  }
  const TICMSTot& t = nfe.Total.ICMSTot;
  EXPECT_EQ(t.vProd, C("100.00"));
  EXPECT_EQ(t.vDesc, C("10.00"));
  EXPECT_EQ(t.vOutro, C("1.00"));
  EXPECT_EQ(t.vNF, C("91.00"));
  // The items must add up to the totals to the cent. Rounding each share alone would give 3.33
  // three times, or 9.99; the remainder on the last item closes the 10.00.
  EXPECT_EQ(somaDesc, t.vDesc);
  EXPECT_EQ(somaOutro, t.vOutro);
  EXPECT_EQ(somaProd, t.vProd);
  EXPECT_EQ(t.vNF, t.vProd - t.vDesc + t.vOutro);

  // Without discount or surcharge every item carries 0.
  TNFe& simples = Montar(VendaTeste(12, {Item(1, "2"), Item(3, "1")}));
  for (int i = 0; i < simples.Det.Count(); ++i) {
    EXPECT_EQ(simples.Det.Items(i).Prod.vDesc, Currency());
    EXPECT_EQ(simples.Det.Items(i).Prod.vOutro, Currency());
  }
}

TEST_F(MontagemTest, PagamentosComTrocoSoDoDinheiro) {
  struct Caso {
    const char* nome;
    const char* dinheiro;
    const char* cartao;
    app::TTipoCartao tipo;
    // The payments expected in the document, already without the change. Cash of 5.00 plus a card
    // of 40.00 makes 45.00, or 2.70 too much; the change comes off the cash, leaving 2.30, and the
    // card stays at 40.00. A form with value zero gives no entry.
    std::vector<std::pair<TFormaPagamento, const char*>> pagamentos;
  };
  // Total 42.30 (a coffee and a bit of bread... 12.00 x 3 + 6.30).
  const Caso casos[] = {
      {"dinheiro com troco",
       "50.00",
       "0",
       app::TTipoCartao::tcDebito,
       {{TFormaPagamento::fpDinheiro, "42.30"}}},
      {"cartao de credito",
       "0",
       "42.30",
       app::TTipoCartao::tcCredito,
       {{TFormaPagamento::fpCartaoCredito, "42.30"}}},
      {"dinheiro e cartao com troco",
       "5.00",
       "40.00",
       app::TTipoCartao::tcDebito,
       {{TFormaPagamento::fpDinheiro, "2.30"}, {TFormaPagamento::fpCartaoDebito, "40.00"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TVenda v = VendaTeste(13, {Item(2, "3"), Item(1, "12.6")});
    // Guards the fixed amounts in the cases: 3 x 12.00 plus 12.6 x 0.50 is 42.30. If the test
    // prices change, it stops here instead of giving confusing payment errors.
    ASSERT_EQ(v.totalVenda(), C("42.30"));
    v.dinheiro = C(c.dinheiro);
    v.cartao = C(c.cartao);
    v.tipo_cartao = c.tipo;
    TNFe& nfe = Montar(v);
    ASSERT_EQ(nfe.pag.Count(), static_cast<int>(c.pagamentos.size()));
    Currency soma;
    for (size_t i = 0; i < c.pagamentos.size(); ++i) {
      EXPECT_EQ(nfe.pag.Items(static_cast<int>(i)).tPag, c.pagamentos[i].first);
      EXPECT_EQ(nfe.pag.Items(static_cast<int>(i)).vPag, C(c.pagamentos[i].second));
      soma += nfe.pag.Items(static_cast<int>(i)).vPag;
    }
    // What is recorded as paid must equal the document total, so the change never appears as money
    // received.
    EXPECT_EQ(soma, nfe.Total.ICMSTot.vNF);
  }
}

TEST_F(MontagemTest, VendasRecusadasAntesDeMontar) {
  // Starts from an ordinary sale of 42.30 and applies one alteration, so each case shows just what
  // makes the sale be refused.
  auto com = [](auto mudar) {
    TVenda v = VendaTeste(14, {Item(2, "3"), Item(1, "12.6")});  // 42.30
    mudar(v);
    return v;
  };
  const std::pair<TVenda, std::string> casos[] = {
      {com([](TVenda& v) {
         v.dinheiro = Currency();
         v.cartao = C("45.00");
       }),
       "Troco só em dinheiro: cheque, cartão e outros somam R$ 45,00, mais que o total da venda "
       "(R$ 42,30)."},
      {com([](TVenda& v) {
         v.dinheiro = Currency();
         // The limit applies to the sum of the forms other than cash: 20.00 and 25.00 are each
         // below 42.30, but together they pass it.
         v.cheque = C("20.00");
         v.outros = C("25.00");
       }),
       "Troco só em dinheiro: cheque, cartão e outros somam R$ 45,00, mais que o total da venda "
       "(R$ 42,30)."},
      {com([](TVenda& v) { v.dinheiro = C("40.00"); }), "Venda não pode Deixar Débito"},
      {com([](TVenda& v) { v.itens.clear(); }), "Cupom Sem Valor! Favor confira!"},
      {com([](TVenda& v) { v.itens.assign(1, Item(1, "0")); }), "Cupom Sem Valor! Favor confira!"},
      {com([](TVenda& v) { v.desconto = C("-1.00"); }), "Valor negativo em desconto."},
      {com([](TVenda& v) { v.desconto = C("42.30"); }),
       "O desconto (R$ 42,30) não deixa valor a pagar."},
  };
  for (const auto& [venda, mensagem] : casos) {
    // Starts from an empty set so that the zero count afterwards shows that a refused sale leaves
    // no half-built document in it.
    componente.NotasFiscais().Clear();
    EXPECT_EQ(Mensagem(venda), mensagem);
    EXPECT_EQ(componente.NotasFiscais().Count(), 0);
  }
}

TEST_F(MontagemTest, TributosAproximadosECodigoDoICMS) {
  TVenda v = VendaTeste(15, {Item(1, "24"), Item(2, "1"), Item(3, "1")});
  // Only the number at the start of the text counts: this one becomes 500 although a description
  // follows. A number that is not a known code, such as the 999 below, falls back to 101.
  v.itens[1].cst_icms = "500 - cobrado anteriormente";
  v.itens[2].cst_icms = "999";
  v.itens[2].ncm = "0401.20.10";  // dots: not found in the digits-only table
  TNFe& nfe = Montar(v);
  // 24 x 0.50 is 12.00, and 31.45% of it is 3.774, rounded to 3.77. The other two items have no
  // approximate tax, so the document total is the same 3.77.
  EXPECT_EQ(nfe.Det.Items(0).Imposto.vTotTrib, C("3.77"));  // 31.45% of 12.00
  EXPECT_EQ(nfe.Det.Items(1).Imposto.vTotTrib, Currency());
  EXPECT_EQ(nfe.Det.Items(2).Imposto.vTotTrib, Currency());
  EXPECT_EQ(nfe.Total.ICMSTot.vTotTrib, C("3.77"));
  EXPECT_EQ(nfe.Det.Items(0).Imposto.ICMS.CSOSN, TCSOSNIcms::csosn102);
  EXPECT_EQ(nfe.Det.Items(1).Imposto.ICMS.CSOSN, TCSOSNIcms::csosn500);
  EXPECT_EQ(nfe.Det.Items(2).Imposto.ICMS.CSOSN, TCSOSNIcms::csosn101);

  // Text without a leading number has no fallback and refuses the whole sale. The message counts
  // items from 1, so index 0 is reported as Item 1.
  v.itens[0].cst_icms = "X02";
  EXPECT_EQ(Mensagem(v), "Item 1: o CST/CSOSN do ICMS \"X02\" não começa com um número.");
}

TEST_F(MontagemTest, DocumentoAssinadoValidoPeloEsquema) {
  TVenda v = VendaTeste(16, {Item(1, "10"), Item(2, "2"), Item(3, "1.5")});
  v.desconto = C("1.11");
  v.acrescimo = C("0.50");
  v.nome_cliente = "JOAO DA SILVA";
  v.cpf = "123.456.789-09";
  v.dinheiro = C("50.00");
  v.cartao = C("0.10");
  Montar(v);
  // Signing belongs to the note and not to the model that Montar returns, so the note is fetched
  // from the set again.
  NotaFiscal& nota = componente.NotasFiscais().Items(0);
  nota.Assinar();
  const std::string arquivo = pasta.Caminho() + "assinada.xml";
  teste::GravarArquivo(arquivo, nota.XMLAssinado());
  std::string saida;
  // xmllint returns 0 only when the file is well formed and valid under the schema; --noout keeps
  // the document itself out of the output shown on failure.
  EXPECT_EQ(teste::Executar(
                "xmllint --noout --schema " + teste::kSchemas + "nfe_v4.00.xsd " + arquivo, saida),
            0)
      << saida;
  EXPECT_TRUE(ValidarChave(nota.NumID()));
  // In the 44-digit key the code takes eight digits from position 35, just before the check digit.
  // It is padded on the left with zeros: 1234 appears as 00001234.
  EXPECT_EQ(nota.NumID().substr(35, 8),
            std::string(8 - std::to_string(nota.NFe().Ide.cNF).size(), '0') +
                std::to_string(nota.NFe().Ide.cNF));
}

// Cents of `rate` percent (in hundredths: 0.9 % is 90) of `base` cents,
// rounded half up: the program's computation redone apart from it.
long long CentavosDaAliquota(long long base, long long centesimos) {
  // The product is in ten-thousandths of a cent, so adding 5000 before the integer division rounds
  // half up: 10% of 5 cents is 5 x 1000 + 5000 = 10000, giving 1 cent. This holds for bases that
  // are not negative.
  return (base * centesimos + 5000) / 10000;
}

long long Centavos(Currency v) {
  // Raw() counts ten-thousandths, so 42.30 is 423000 and gives 4230 cents. A fraction of a cent
  // would be cut off.
  return v.Raw() / 100;
}

// IBS and CBS: a normal-regime emitter validating with PL_010b gets them per
// item at the emitter's rates (the test year's when empty) and summed in the
// total, the signed document valid under PL_010b; a Simples Nacional
// emitter, or a configuration still on the first package, sends none.
TEST_F(MontagemTest, IBSCBSDoRegimeNormalComOPacotePL010b) {
  struct Caso {
    const char* nome;
    int regime;
    const char* pacote;
    const char* aliquotas[3];  // aliq_cbs, aliq_ibs_uf, aliq_ibs_mun; "" keeps the field empty
    bool grupos;
    long long centesimos[3];  // the rates expected: CBS, IBS UF, IBS Mun
  };
  // The groups need both conditions, a regime other than 0 and the PL_010b package, whether given
  // by its short or its full name. The last two cases each miss one of them. Rates are in
  // hundredths of a percent, so "8.8" is expected as 880 and "0.05" as 5.
  const Caso casos[] = {
      {"normal, taxas do ano", 2, "PL_010b", {"", "", ""}, true, {90, 10, 0}},
      {"excesso de sublimite", 1, "PL_010b_NT2025_002_v1.30", {"", "", ""}, true, {90, 10, 0}},
      {"taxas do emitente", 2, "PL_010b", {"8.8", "0.05", "0.05"}, true, {880, 5, 5}},
      {"simples nacional", 0, "PL_010b", {"", "", ""}, false, {}},
      {"pacote antigo", 2, "", {"", "", ""}, false, {}},
  };
  // The same schema judges every case, so a document without the groups has to be valid under it
  // too.
  const std::string esquema =
      std::string(BALCAO_SOURCE_DIR) + "/data/schemas/PL_010b_NT2025_002_v1.30/nfe_v4.00.xsd";
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    emitente.Edit();
    emitente.SetValor("regime", k.regime);
    const char* campos[] = {"aliq_cbs", "aliq_ibs_uf", "aliq_ibs_mun"};
    // The cases share one emitter record, so each writes the three rates again. The empty text
    // clears what the case before left, such as the 8.8.
    for (int i = 0; i < 3; ++i) emitente.SetValor(campos[i], QString(k.aliquotas[i]));
    emitente.Post();
    // Set before the sale is built, because the package decides whether the groups are generated.
    componente.Configuracoes().Arquivos().PacoteSchemas = k.pacote;

    TVenda v = VendaTeste(18, {Item(1, "10"), Item(2, "2"), Item(3, "1.5")});
    v.desconto = C("1.11");
    v.acrescimo = C("0.50");
    // Only the third item brings its own codes. The other two must receive 000 and 000001.
    v.itens[2].cst_ibscbs = "200";
    v.itens[2].cclasstrib = "200034";
    TNFe& nfe = Montar(v);

    long long base = 0, cbs = 0, ibsUF = 0, ibsMun = 0;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
      SCOPED_TRACE(i);
      const TProd& p = nfe.Det.Items(i).Prod;
      const TIBSCBS& g = nfe.Det.Items(i).Imposto.IBSCBS;
      // Without the groups the sums stay at zero, and the total checks below then require a zero
      // total as well.
      if (!k.grupos) {
        EXPECT_EQ(g.CST, "");
        continue;
      }
      EXPECT_EQ(g.CST, i == 2 ? "200" : "000");
      EXPECT_EQ(g.cClassTrib, i == 2 ? "200034" : "000001");
      // The tax base of an item is its product value less its share of the discount plus its share
      // of the surcharge.
      const long long b = Centavos(p.vProd) - Centavos(p.vDesc) + Centavos(p.vOutro);
      const long long c = CentavosDaAliquota(b, k.centesimos[0]);
      const long long u = CentavosDaAliquota(b, k.centesimos[1]);
      const long long m = CentavosDaAliquota(b, k.centesimos[2]);
      EXPECT_EQ(Centavos(g.gIBSCBS.vBC), b);
      EXPECT_EQ(g.gIBSCBS.gCBS.pCBS.Raw(), k.centesimos[0] * 100);
      EXPECT_EQ(g.gIBSCBS.gIBSUF.pIBSUF.Raw(), k.centesimos[1] * 100);
      EXPECT_EQ(g.gIBSCBS.gIBSMun.pIBSMun.Raw(), k.centesimos[2] * 100);
      EXPECT_EQ(g.gIBSCBS.gCBS.vCBS.Raw(), c * 100);
      EXPECT_EQ(g.gIBSCBS.gIBSUF.vIBSUF.Raw(), u * 100);
      EXPECT_EQ(g.gIBSCBS.gIBSMun.vIBSMun.Raw(), m * 100);
      // The item's IBS adds two amounts that are already rounded. At 0.05% each on 10.00, the
      // state and municipal parts are half a cent and round to 1 each, giving 2 cents, while 0.10%
      // at once would give 1.
      EXPECT_EQ(g.gIBSCBS.vIBS.Raw(), (u + m) * 100);
      base += b;
      cbs += c;
      ibsUF += u;
      ibsMun += m;
    }
    const TIBSCBSTot& t = nfe.Total.IBSCBSTot;
    // The totals are sums of the rounded item values and are not computed again from the total
    // base, which could differ by some cents.
    EXPECT_EQ(t.vBCIBSCBS.Raw(), base * 100);
    EXPECT_EQ(t.gCBS.vCBS.Raw(), cbs * 100);
    EXPECT_EQ(t.gIBS.gIBSUF.vIBSUF.Raw(), ibsUF * 100);
    EXPECT_EQ(t.gIBS.gIBSMun.vIBSMun.Raw(), ibsMun * 100);
    EXPECT_EQ(t.gIBS.vIBS.Raw(), (ibsUF + ibsMun) * 100);
    // With the groups present, the item bases together make the whole document value, since
    // discount and surcharge are fully spread. Without them the base sum is 0 and the comparison
    // would not apply.
    if (k.grupos) {
      EXPECT_EQ(base * 100, nfe.Total.ICMSTot.vNF.Raw());
    }
    // The taxes of the test year do not change what the consumer pays.
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, v.totalVenda());

    NotaFiscal& nota = componente.NotasFiscais().Items(0);
    nota.Assinar();
    const std::string xml = nota.XMLAssinado();
    // The total group must appear in the signed XML exactly in the cases that have the item
    // groups.
    EXPECT_EQ(xml.find("<IBSCBSTot>") != std::string::npos, k.grupos);
    const std::string arquivo = pasta.Caminho() + "ibscbs.xml";
    teste::GravarArquivo(arquivo, xml);
    std::string saida;
    EXPECT_EQ(teste::Executar("xmllint --noout --schema " + esquema + " " + arquivo, saida), 0)
        << saida;
  }

  emitente.Edit();
  // A rate that is not a plain number is refused instead of being taken as empty, which would
  // silently apply the default rates.
  emitente.SetValor("aliq_cbs", QString("0,9%"));
  emitente.Post();
  // The last case left the emitter in the normal regime but with no package. Turning the package
  // on is what makes the rates be read, and the bad one be noticed.
  componente.Configuracoes().Arquivos().PacoteSchemas = "PL_010b";
  EXPECT_EQ(Mensagem(VendaTeste(19, {Item(1, "1")})),
            "Emitente: \"aliq_cbs\" não é um número: \"0,9%\".");
}

}  // namespace
}  // namespace balcao
