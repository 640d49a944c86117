// What the NF-e writer puts in each group: the choices it makes from the
// document's data (which group, which fields, which codes and formats).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeJson.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh fixture from GoogleTest: a document filled by VendaNFCe and one set of
// options. A test edits nfe or opcoes and calls Xml() to see the effect. Edits last until the test
// ends, so a loop over cases has to reset whatever the previous case left behind.
class NFeWGrupos : public ::testing::Test {
 protected:
  void SetUp() override {
    opcoes.TimeZone = FusoDaUF();
    VendaNFCe(nfe);
  }
  // Builds a new writer over the fixture's own nfe, so what generation stores in the document (the
  // key, the check digit, a drawn cNF) is visible to the test afterwards. The options are copied
  // in on each call, so a change to opcoes counts from the next call. The result and the alerts
  // are saved because the writer is gone once this returns.
  std::string Xml() {
    TNFeW w(nfe);
    w.Opcoes = opcoes;
    semAlertas = w.GerarXml();
    alertas = w.Gerador.ListaDeAlertas;
    return w.Gerador.ArquivoFormatoXML;
  }
  // Returns a reference into the document, so assigning through it changes what the next Xml()
  // writes. The index starts at 0, while the XML numbers items from 1: item 0 is nItem="1".
  TICMS& ICMS(int i = 0) { return nfe.Det.Items(i).Imposto.ICMS; }

  TNFe nfe;
  TNFeW::TGeradorOpcoes opcoes;
  // Outcome of the latest Xml() call; it means nothing before the first one.
  bool semAlertas = false;
  std::vector<std::string> alertas;
};

// --- identification and parties ------------------------------------------

TEST_F(NFeWGrupos, ChaveIdEDigitoVemDaChaveDeAcesso) {
  // The date feeds the key, which reads 35 (state), 1810 (year and month), 11222333000181 (CNPJ),
  // 65 (model), 001 (series), 000000123 (number), 1 (emission type), 12345678 (cNF) and 1 (check
  // digit): 44 digits after the "NFe" prefix.
  nfe.Ide.dEmi = DataHora(2018, 10, 15, 9, 0, 0);
  const std::string xml = Xml();
  EXPECT_EQ(nfe.infNFe.ID, "NFe35181011222333000181650010000001231123456781");
  // Modulo 11 with weights 2 to 9 from the right: the first 43 digits add up to 505, 505 mod 11 is
  // 10, and 11 - 10 gives 1.
  EXPECT_EQ(nfe.Ide.cDV, 1);
  EXPECT_THAT(xml, HasSubstr("<infNFe versao=\"4.00\" Id=\"NFe3518101122233300018165001000000123"
                             "1123456781\"><ide><cUF>35</cUF><cNF>12345678</cNF>"));
  EXPECT_THAT(xml, HasSubstr("<cDV>1</cDV>"));
  // This writer never generates anything: the name comes from the ID that the earlier Xml() left
  // in the document, without its "NFe" prefix.
  TNFeW w(nfe);
  EXPECT_EQ(w.ObterNomeArquivo(), "35181011222333000181650010000001231123456781-nfe.xml");
}

TEST_F(NFeWGrupos, CodigoNumericoZeroEhSorteadoEGuardadoNoModelo) {
  // Zero asks the writer to draw a number. The drawn value has to land in the model, in the key
  // and in the tag alike, so the test reads it back from the model and compares the other two with
  // it.
  nfe.Ide.cNF = 0;
  const std::string xml = Xml();
  ASSERT_NE(nfe.Ide.cNF, 0);
  char cnf[16];
  // Padded to eight digits because a draw can be smaller than 10000000, and both the key and the
  // tag keep the leading zeros.
  std::snprintf(cnf, sizeof cnf, "%08d", nfe.Ide.cNF);
  // Skips the 3 letters of "NFe" and the 35 digits before cNF (2 + 4 + 14 + 2 + 3 + 9 + 1), then
  // takes its 8 digits.
  EXPECT_EQ(nfe.infNFe.ID.substr(3 + 35, 8), cnf);
  EXPECT_THAT(xml, HasSubstr(std::string("<cNF>") + cnf + "</cNF>"));
}

// Generation changes the document in PrepararDocumento only: the document
// after GerarXml is the document after that step alone, and a second step
// changes nothing (a cNF the caller gave, a drawn one and zeros all stay).
TEST_F(NFeWGrupos, GerarSoMudaODocumentoNoPassoPrepararDocumento) {
  struct Caso {
    const char* nome;
    double versao;
    int cNF;
    // All cases start as inNaoContribuinte. The 4.00 cases keep it, and the 3.00 case must come
    // out as inContribuinte, which shows the step really changes something there.
    TindIEDest indIEDest;  // after the step
  } casos[] = {{"4.00, cNF dado", 4.00, 12345678, TindIEDest::inNaoContribuinte},
               {"4.00, cNF sorteado", 4.00, 0, TindIEDest::inNaoContribuinte},
               {"4.00, cNF zerado", 4.00, -2, TindIEDest::inNaoContribuinte},
               {"3.00, sem indIEDest", 3.00, 12345678, TindIEDest::inContribuinte}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TNFe gerado;
    // Local documents are used instead of the fixture's nfe, because each case needs one that no
    // earlier generation has touched.
    VendaNFCe(gerado);
    gerado.infNFe.SetVersao(c.versao);
    gerado.Ide.cNF = c.cNF;
    gerado.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    TNFeW(gerado).GerarXml();
    EXPECT_EQ(gerado.Dest.indIEDest, c.indIEDest);
    // Only a positive cNF has a value known in advance. The drawn one and the -2 case are covered
    // by the comparison with the second document below.
    if (c.cNF > 0) {
      EXPECT_EQ(gerado.Ide.cNF, c.cNF);
    }

    TNFe preparado;
    VendaNFCe(preparado);
    preparado.infNFe.SetVersao(c.versao);
    // Without this copy the second document would draw its own number, and the comparison would
    // fail on cNF and on the key built from it.
    preparado.Ide.cNF = gerado.Ide.cNF;  // the same draw
    preparado.Dest.indIEDest = TindIEDest::inNaoContribuinte;
    TNFeW passo(preparado);
    passo.PrepararDocumento();
    // Comparing the JSON texts checks the whole document at once, so a change made outside
    // PrepararDocumento shows up without naming the field.
    EXPECT_EQ(NFeParaJsonTexto(preparado), NFeParaJsonTexto(gerado));
    // Running the step again must be harmless, since a document that was already generated goes
    // through it at each new generation.
    passo.PrepararDocumento();
    EXPECT_EQ(NFeParaJsonTexto(preparado), NFeParaJsonTexto(gerado));
  }
}

// The offset comes from each writer's own options: two writers with
// different settings write side by side, and nothing else is consulted.
TEST_F(NFeWGrupos, CadaEscritorUsaOProprioFuso) {
  nfe.Ide.dEmi = DataHora(2018, 3, 5, 10, 30);
  // Copied after the date is set, so both documents hold the same local time. The offset is only
  // appended: 10:30 stays 10:30 under both -03:00 and +05:30, with no conversion.
  TNFe outra = nfe;
  TNFeW daUF(nfe);
  daUF.Opcoes.TimeZone = FusoDaUF();
  TNFeW manual(outra);
  manual.Opcoes.TimeZone.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  manual.Opcoes.TimeZone.SetTimeZoneStr("+05:30");
  // Both writers are configured before either one generates. If the zone were kept in shared
  // state, the second setting would reach the first writer's text.
  daUF.GerarXml();
  manual.GerarXml();
  EXPECT_THAT(daUF.Gerador.ArquivoFormatoXML,
              HasSubstr("<dhEmi>2018-03-05T10:30:00-03:00</dhEmi>"));
  EXPECT_THAT(manual.Gerador.ArquivoFormatoXML,
              HasSubstr("<dhEmi>2018-03-05T10:30:00+05:30</dhEmi>"));
}

TEST_F(NFeWGrupos, DataDeEmissaoLevaOFusoDaUFComHorarioDeVerao) {
  struct {
    TDateTime quando;
    const char* esperado;
  } casos[] = {{DataHora(2018, 11, 5, 10, 30), "<dhEmi>2018-11-05T10:30:00-02:00</dhEmi>"},
               {DataHora(2018, 3, 5, 10, 30), "<dhEmi>2018-03-05T10:30:00-03:00</dhEmi>"}};
  for (const auto& c : casos) {
    nfe.Ide.dEmi = c.quando;
    EXPECT_THAT(Xml(), HasSubstr(c.esperado));
  }
}

// An empty CNPJCPF drops the whole group, but a destination address in "EX" brings it back even
// though there is still no CNPJ or CPF.
TEST_F(NFeWGrupos, ConsumidorNaoIdentificadoNaoTemDest) {
  nfe.Dest.CNPJCPF = "";
  EXPECT_THAT(Xml(), Not(HasSubstr("<dest>")));
  nfe.Dest.EnderDest.UF = "EX";
  EXPECT_THAT(Xml(), HasSubstr("<dest>"));
}

TEST_F(NFeWGrupos, ConsumidorComCPFSemEnderecoEmHomologacao) {
  const std::string xml = Xml();
  // The expected text runs from the opening to the closing tag, so it also proves that no address
  // or other field is written in between.
  EXPECT_THAT(xml, HasSubstr("<dest><CPF>12345678909</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE "
                             "HOMOLOGACAO - SEM VALOR FISCAL</xNome><indIEDest>9</indIEDest>"
                             "</dest>"));
  EXPECT_THAT(xml, HasSubstr("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM "
                             "VALOR FISCAL</xProd>"));
  // The fixed homologation text replaces the description of one product only; this other item
  // keeps its own.
  EXPECT_THAT(xml, HasSubstr("<xProd>PAO FRANCES</xProd>"));
}

TEST_F(NFeWGrupos, EmProducaoNomesSaoOsDoDocumento) {
  nfe.Ide.tpAmb = TTipoAmbiente::taProducao;
  nfe.Dest.xNome = "JOSE DA SILVA";
  const std::string xml = Xml();
  EXPECT_THAT(xml, HasSubstr("<xNome>JOSE DA SILVA</xNome>"));
  EXPECT_THAT(xml, HasSubstr("<xProd>REFRIGERANTE COLA 2L</xProd>"));
}

TEST_F(NFeWGrupos, NFeEmHomologacaoMantemADescricaoDoProduto) {
  // Same environment as the fixture, but as model 55: the fixed product text belongs to model 65
  // alone.
  nfe.Ide.modelo = 55;
  EXPECT_THAT(Xml(), HasSubstr("<xProd>REFRIGERANTE COLA 2L</xProd>"));
}

TEST_F(NFeWGrupos, InscricaoEstadualENumeroDoEndereco) {
  struct {
    std::string ie, nro;
    const char* ieEsperada;
    const char* nroEsperado;
  } casos[] = {{"110.042.490-114", "5", "<IE>110042490114</IE>", "<nro>005</nro>"},
               {"ISENTO", "12A", "<IE>ISENTO</IE>", "<nro>12A</nro>"},
               {"110042490114", "1234", "<IE>110042490114</IE>", "<nro>1234</nro>"}};
  for (const auto& c : casos) {
    nfe.Emit.IE = c.ie;
    nfe.Emit.EnderEmit.nro = c.nro;
    const std::string xml = Xml();
    EXPECT_THAT(xml, HasSubstr(c.ieEsperada));
    EXPECT_THAT(xml, HasSubstr(c.nroEsperado));
  }
  // With the option off, the same "5" is written as given.
  opcoes.AjustarTagNro = false;
  nfe.Emit.EnderEmit.nro = "5";
  EXPECT_THAT(Xml(), HasSubstr("<nro>5</nro>"));
}

TEST_F(NFeWGrupos, DestinatarioEstrangeiroVaiParaOExterior) {
  nfe.Dest.CNPJCPF = "";
  nfe.Dest.idEstrangeiro = "AR123";
  nfe.Dest.EnderDest.xLgr = "CALLE 1";
  nfe.Dest.EnderDest.nro = "10";
  nfe.Dest.EnderDest.xBairro = "CENTRO";
  // A Brazilian city and state are given on purpose: for this foreign recipient the writer must
  // override them with 9999999, EXTERIOR and EX. The country stays the document's own, with its
  // code padded to four digits (639 becomes 0639).
  nfe.Dest.EnderDest.cMun = 3550308;
  nfe.Dest.EnderDest.xMun = "SAO PAULO";
  nfe.Dest.EnderDest.UF = "SP";
  nfe.Dest.EnderDest.cPais = 639;
  nfe.Dest.EnderDest.xPais = "ARGENTINA";
  const std::string xml = Xml();
  EXPECT_THAT(xml, HasSubstr("<dest><idEstrangeiro>AR123</idEstrangeiro>"));
  EXPECT_THAT(xml, HasSubstr("<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"
                             "<cPais>0639</cPais><xPais>ARGENTINA</xPais>"));
  EXPECT_TRUE(semAlertas);
}

TEST_F(NFeWGrupos, GTINTributavelVazioNaoGeraAlerta) {
  nfe.Det.Items(0).Prod.cEANTrib = "";
  // The tag is written empty instead of being left out, and that must not count as a missing
  // field.
  EXPECT_THAT(Xml(), HasSubstr("<cEANTrib/>"));
  EXPECT_TRUE(semAlertas);
}

// --- taxes ------------------------------------------------------------------

TEST_F(NFeWGrupos, SimplesNacionalEscolheOGrupoPeloCSOSN) {
  struct {
    TCSOSNIcms csosn;
    const char* grupo;
  } casos[] = {
      {TCSOSNIcms::csosn102, "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"},
      {TCSOSNIcms::csosn103, "<ICMSSN102><orig>0</orig><CSOSN>103</CSOSN></ICMSSN102>"},
      {TCSOSNIcms::csosn300, "<ICMSSN102><orig>0</orig><CSOSN>300</CSOSN></ICMSSN102>"},
      {TCSOSNIcms::csosn400, "<ICMSSN102><orig>0</orig><CSOSN>400</CSOSN></ICMSSN102>"},
      {TCSOSNIcms::csosn101,
       "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>0.0000</pCredSN>"
       "<vCredICMSSN>0.00</vCredICMSSN></ICMSSN101>"},
      {TCSOSNIcms::csosnVazio, "<ICMSSN><orig>0</orig><CSOSN>0</CSOSN></ICMSSN>"},
  };
  for (const auto& c : casos) {
    ICMS().CSOSN = c.csosn;
    EXPECT_THAT(Xml(), HasSubstr(c.grupo));
  }
}

TEST_F(NFeWGrupos, RegimeNormalEscolheOGrupoPeloCST) {
  // The issuer's regime decides which code is read: with the normal regime the groups come from
  // CST instead of CSOSN.
  nfe.Emit.CRT = TCRT::crtRegimeNormal;
  struct Caso {
    std::function<void(TICMS&)> preencher;
    const char* grupo;
  } casos[] = {
      {[](TICMS& i) {
         i.CST = TCSTIcms::cst00;
         i.modBC = TDeterminacaoBaseIcms::dbiValorOperacao;
         i.vBC = C("10.00");
         i.pICMS = C("18");
         i.vICMS = C("1.80");
       },
       "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>10.00</vBC>"
       "<pICMS>18.0000</pICMS><vICMS>1.80</vICMS></ICMS00>"},
      {[](TICMS& i) { i.CST = TCSTIcms::cst60; }, "<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"},
      {[](TICMS& i) { i.CST = TCSTIcms::cst40; }, "<ICMS40><orig>0</orig><CST>40</CST></ICMS40>"},
      {[](TICMS& i) { i.CST = TCSTIcms::cst41; }, "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"},
      {[](TICMS& i) {
         // Shares the ICMS40 group with 40 and 41. Those two have no exempted amount and end after
         // the CST; here the amount of 2 brings in both vICMSDeson and motDesICMS.
         i.CST = TCSTIcms::cst50;
         i.vICMSDeson = C("2");
         i.motDesICMS = TMotivoDesoneracaoICMS::mdiSuframa;
       },
       "<ICMS40><orig>0</orig><CST>50</CST><vICMSDeson>2.00</vICMSDeson>"
       "<motDesICMS>7</motDesICMS></ICMS40>"},
      {[](TICMS& i) {
         // Writes the same CST 60 as cst60 but in the ICMSST group, where the four amounts appear
         // together, the unset ones as 0.00.
         i.CST = TCSTIcms::cstRep60;
         i.vBCSTRet = C("1");
       },
       "<ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>1.00</vBCSTRet><vICMSSTRet>0.00"
       "</vICMSSTRet><vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST>"},
      {[](TICMS& i) {
         // Only the substitution values are set, so the block for the ICMS itself (vBC, pICMS) is
         // left out while the substitution block is written whole. Note the formats: pMVAST has
         // two decimals, pICMSST four.
         i.CST = TCSTIcms::cst90;
         i.vBCST = C("5");
         i.pMVAST = C("7.5");
       },
       "<ICMS90><orig>0</orig><CST>90</CST><modBCST>0</modBCST><pMVAST>7.50</pMVAST>"
       "<vBCST>5.00</vBCST><pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90>"},
  };
  for (auto& c : casos) {
    // Clears the values of the previous case. Otherwise the exempted amount from CST 50, for
    // example, would still be there for the cases after it.
    ICMS() = TICMS();
    c.preencher(ICMS());
    EXPECT_THAT(Xml(), HasSubstr(c.grupo));
  }
}

TEST_F(NFeWGrupos, AliquotaTemQuatroCasasSoAPartirDaVersao310) {
  nfe.Emit.CRT = TCRT::crtRegimeNormal;
  ICMS().CST = TCSTIcms::cst00;
  ICMS().pICMS = C("7.5");
  EXPECT_THAT(Xml(), HasSubstr("<pICMS>7.5000</pICMS>"));
  // The same document is generated again under the older layout, so the version alone accounts for
  // the change from 7.5000 to 7.50.
  nfe.infNFe.SetVersao(3.00);
  EXPECT_THAT(Xml(), HasSubstr("<pICMS>7.50</pICMS>"));
}

TEST_F(NFeWGrupos, PISDaNFCeSoQuandoHaValorOuCSTSemValores) {
  struct {
    TCstPis cst;
    bool escrito;
    const char* grupo;
  } casos[] = {{TCstPis::pis01, false, ""},
               {TCstPis::pis07, true, "<PIS><PISNT><CST>07</CST></PISNT></PIS>"},
               {TCstPis::pis99, true,
                "<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS>"
                "</PISOutr></PIS>"}};
  for (const auto& c : casos) {
    nfe.Det.Items(0).Imposto.PIS.CST = c.cst;
    const std::string xml = Xml();
    // Cuts the text where the second item starts, because a PIS group in a later item would break
    // the check for absence and could wrongly satisfy the other one.
    const std::string item1 = xml.substr(0, xml.find("<det nItem=\"2\">"));
    if (c.escrito)
      EXPECT_THAT(item1, HasSubstr(c.grupo));
    else
      EXPECT_THAT(item1, Not(HasSubstr("<PIS>")));
  }
}

TEST_F(NFeWGrupos, NFCeNuncaTemIPI) {
  // The tax is filled in completely, so its absence in model 65 comes from the model and not from
  // empty data. The same values appear as soon as the model is 55.
  TIPI& ipi = nfe.Det.Items(0).Imposto.IPI;
  ipi.CST = TCstIpi::ipi50;
  ipi.vBC = C("10");
  ipi.pIPI = C("10");
  ipi.vIPI = C("1");
  EXPECT_THAT(Xml(), Not(HasSubstr("<IPI>")));
  nfe.Ide.modelo = 55;
  EXPECT_THAT(Xml(), HasSubstr("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST>"));
}

TEST_F(NFeWGrupos, IPINaoTributadoSegueAOpcao) {
  nfe.Ide.modelo = 55;
  nfe.Det.Items(0).Imposto.IPI.CST = TCstIpi::ipi53;
  EXPECT_THAT(Xml(), HasSubstr("<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"));
  // Turning the option off removes the whole IPI group for this untaxed code, not just IPINT
  // inside it.
  opcoes.GerarTagIPIparaNaoTributado = false;
  EXPECT_THAT(Xml(), Not(HasSubstr("<IPI>")));
}

TEST_F(NFeWGrupos, ItemDeServicoTemISSQNEmVezDeICMS) {
  // Filling the service tax is what turns the item into a service: no other field of the item
  // changes. The values are consistent, 5% of 15.00 being 0.75.
  TISSQN& iss = nfe.Det.Items(0).Imposto.ISSQN;
  iss.cListServ = "14.01";
  iss.cMunFG = 3550308;
  iss.vBC = C("15");
  iss.vAliq = C("5");
  iss.vISSQN = C("0.75");
  const std::string xml = Xml();
  // Limited to the first item, since an ICMS group in a later one would break the check for
  // absence.
  const std::string item1 = xml.substr(0, xml.find("<det nItem=\"2\">"));
  EXPECT_THAT(item1, Not(HasSubstr("<ICMS>")));
  EXPECT_THAT(item1, HasSubstr("<ISSQN><vBC>15.00</vBC><vAliq>5.0000</vAliq><vISSQN>0.75"
                               "</vISSQN><cMunFG>3550308</cMunFG><cListServ>14.01</cListServ>"
                               "<indISS>1</indISS><indIncentivo>1</indIncentivo></ISSQN>"));
}

TEST_F(NFeWGrupos, PISSTComValorEQuantidadeDaDoisGruposEAlerta) {
  // Fills both ways of calculating at once: base and percentage (1% of 10 is 0.10), and quantity
  // and unit value. The writer keeps both as two groups and reports the conflict instead of
  // choosing one. vPIS is copied as given into each: 2 units at 1.00 would be 2.00, yet the second
  // group also says 0.10.
  TPISST& st = nfe.Det.Items(0).Imposto.PISST;
  st.vBc = C("10");
  st.pPis = C("1");
  st.qBCProd = C("2");
  st.vAliqProd = C("1");
  st.vPIS = C("0.10");
  const std::string xml = Xml();
  EXPECT_THAT(xml, HasSubstr("<PISST><vBC>10.00</vBC><pPIS>1.0000</pPIS><vPIS>0.10</vPIS>"
                             "</PISST><PISST><qBCProd>2.0000</qBCProd><vAliqProd>1.0000"
                             "</vAliqProd><vPIS>0.10</vPIS></PISST>"));
  // The alert must match in full, including the path that names the item, since that is how a
  // reader finds the offending field.
  EXPECT_THAT(alertas, ::testing::Contains(
                           "TAG:<det nItem=\"1\"><imposto> ID:R01/PISST() - As TAG <vBC> e "
                           "<pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                           "<vAliqProd>."));
}

// --- totals, transport, payment, additional information ---------------------

TEST_F(NFeWGrupos, PagamentoEmDinheiroComTroco) {
  // Removes the fixture's own payment so that the new one is the only detPag. The paid amount is
  // written as given: the change of 7.70 goes in its own tag after the payments and is not added
  // to the 12.30.
  nfe.pag.Clear();
  TpagCollectionItem& p = nfe.pag.Add();
  p.tPag = TFormaPagamento::fpDinheiro;
  p.vPag = C("12.30");
  nfe.pag.vTroco = C("7.70");
  EXPECT_THAT(Xml(), HasSubstr("<pag><detPag><tPag>01</tPag><vPag>12.30</vPag></detPag>"
                               "<vTroco>7.70</vTroco></pag>"));
}

TEST_F(NFeWGrupos, GrupoDoCartao) {
  struct {
    TFormaPagamento tPag;
    TtpIntegra integra;
    const char* cnpj;
    // tpIntegra decides whether the card group exists. When it is not informed there is none, even
    // with a CNPJ present, which the expected </detPag> right after vPag proves. Not integrated
    // gives tpIntegra alone; integrated with a CNPJ adds the CNPJ and the card brand.
    const char* esperado;
  } casos[] = {
      {TFormaPagamento::fpCartaoDebito, TtpIntegra::tiPagNaoIntegrado, "",
       "<tPag>04</tPag><vPag>1.00</vPag><card><tpIntegra>2</tpIntegra></card></detPag>"},
      {TFormaPagamento::fpCartaoDebito, TtpIntegra::tiNaoInformado, "",
       "<tPag>04</tPag><vPag>1.00</vPag></detPag>"},
      {TFormaPagamento::fpCartaoCredito, TtpIntegra::tiPagIntegrado, "12345678000195",
       "<card><tpIntegra>1</tpIntegra><CNPJ>12345678000195</CNPJ><tBand>01</tBand></card>"},
      // Other means carry the group too when its data is given (PIX, wallets):
      // read from a file, it must not be lost on writing.
      {TFormaPagamento::fpValeRefeicao, TtpIntegra::tiPagIntegrado, "12345678000195",
       "<tPag>11</tPag><vPag>1.00</vPag><card><tpIntegra>1</tpIntegra>"},
      {TFormaPagamento::fpValeRefeicao, TtpIntegra::tiNaoInformado, "12345678000195",
       "<tPag>11</tPag><vPag>1.00</vPag></detPag>"},
  };
  for (const auto& c : casos) {
    // Starts each case from an empty list, so a card group left by an earlier payment cannot
    // satisfy the check.
    nfe.pag.Clear();
    nfe.pag.vTroco = Currency();
    TpagCollectionItem& p = nfe.pag.Add();
    p.tPag = c.tPag;
    p.vPag = C("1");
    p.tpIntegra = c.integra;
    p.CNPJ = c.cnpj;
    EXPECT_THAT(Xml(), HasSubstr(c.esperado));
  }
}

TEST_F(NFeWGrupos, AntesDaVersao400CadaPagamentoEhUmGrupo) {
  // Before 4.00 the payment indicator sits in the identification group, each payment is a pag of
  // its own without detPag, and there is no tag for change.
  nfe.infNFe.SetVersao(3.10);
  nfe.Ide.indPag = TIndicadorPagamento::ipVista;
  const std::string xml = Xml();
  EXPECT_THAT(xml, HasSubstr("<indPag>0</indPag><mod>65</mod>"));
  EXPECT_THAT(xml, HasSubstr("<pag><tPag>01</tPag><vPag>20.00</vPag></pag>"));
  EXPECT_THAT(xml, Not(HasSubstr("vTroco")));
}

TEST_F(NFeWGrupos, TransporteSemDadosTemSoAModalidade) {
  EXPECT_THAT(Xml(), HasSubstr("<transp><modFrete>9</modFrete></transp>"));
  // Zero is a real freight mode here, so it must be written and not treated as an empty field.
  nfe.Transp.modFrete = TModalidadeFrete::mfContaEmitente;
  EXPECT_THAT(Xml(), HasSubstr("<transp><modFrete>0</modFrete></transp>"));
}

TEST_F(NFeWGrupos, QuebraDeLinhaNasInformacoesComplementaresViraPontoEVirgula) {
  // The CR and LF pair counts as one break and gives a single semicolon.
  nfe.InfAdic.infCpl = "linha um\r\nlinha dois";
  EXPECT_THAT(Xml(), HasSubstr("<infCpl>linha um;linha dois</infCpl>"));
}

TEST_F(NFeWGrupos, CampoDeObservacaoEhEscapadoNoAtributo) {
  auto& o = nfe.InfAdic.obsCont.Add();
  // Holds the characters that would end the attribute or open a tag if they were written raw.
  o.xCampo = "Nota \"A\" & <B>";
  o.xTexto = "texto";
  const std::string xml = Xml();
  EXPECT_THAT(xml, HasSubstr("<obsCont xCampo=\"Nota &quot;A&quot; &amp; &lt;B&gt;\">"
                             "<xTexto>texto</xTexto></obsCont>"));
  // Only well-formedness matters here, so other schema messages do not fail the test.
  EXPECT_EQ(ErrosDeEsquema(xml).find("parser error"), std::string::npos);
}

TEST_F(NFeWGrupos, QRCodeVaiEmCDATASemEscapar) {
  // The first generation stores the key in the document before the supplement is filled in; its
  // text is not used.
  Xml();
  PreencherSuplemento(nfe);
  // The added ampersand must come out as it is: inside CDATA an escaped "&amp;" would be read
  // literally and change the address in the code.
  nfe.infNFeSupl.qrCode += "&x=1";
  EXPECT_THAT(Xml(), HasSubstr("<qrCode><![CDATA[https://www.homologacao.nfce.fazenda.sp.gov.br"
                               "/NFCeConsultaPublica/Paginas/ConsultaQRCode.aspx?p="));
  EXPECT_THAT(Xml(), HasSubstr("&x=1]]></qrCode><urlChave>"));
}

TEST_F(NFeWGrupos, BlocoDeAssinaturaSegueAOpcao) {
  struct {
    TTagAssinatura opcao;
    bool assinada;
    bool escrito;
  } casos[] = {{TTagAssinatura::taSomenteSeAssinada, false, false},
               {TTagAssinatura::taSomenteSeAssinada, true, true},
               {TTagAssinatura::taNunca, true, false},
               {TTagAssinatura::taSempre, false, true},
               {TTagAssinatura::taSomenteParaNaoAssinada, false, true},
               {TTagAssinatura::taSomenteParaNaoAssinada, true, false}};
  for (const auto& c : casos) {
    // PreencherAssinatura fills the shared document, so without this every case after the first
    // signed one would count as signed.
    nfe.signature.Clear();
    if (c.assinada) PreencherAssinatura(nfe);
    opcoes.GerarTagAssinatura = c.opcao;
    const std::string xml = Xml();
    // Searches for the tag without its closing bracket, because the element carries attributes. On
    // failure the option prints as a number, since a scoped enum has no stream output of its own.
    EXPECT_EQ(xml.find("<Signature") != std::string::npos, c.escrito)
        << static_cast<int>(c.opcao) << " " << c.assinada;
  }
  PreencherAssinatura(nfe);
  opcoes.GerarTagAssinatura = TTagAssinatura::taSomenteSeAssinada;
  const std::string xml = Xml();
  // The reference must point to the Id of infNFe, which is "NFe" plus the key; substr(3) removes
  // the prefix from the stored ID before it is put back. The signature also has to be the last
  // child of NFe.
  EXPECT_THAT(xml, HasSubstr("<Reference URI=\"#NFe" + nfe.infNFe.ID.substr(3) + "\">"));
  EXPECT_THAT(xml, HasSubstr("</Signature></NFe>"));
}

// A signed document is generated again and again (signing twice, sending,
// storing): every generation writes the same text, and the signature's
// chain of open groups does not grow with each one.
TEST_F(NFeWGrupos, GerarDeNovoOMesmoDocumentoNaoAcumula) {
  PreencherAssinatura(nfe);
  TNFeW w(nfe);
  w.Opcoes = opcoes;
  w.GerarXml();
  const std::string primeiro = w.Gerador.ArquivoFormatoXML;
  // A copy taken after the first generation, used as the baseline for the repeats below.
  const std::string cadeia = w.Assinatura.Gerador.TagNivel;
  for (int i = 0; i < 3; ++i) {
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeiro);
  }
  // A new writer over the same document must also give the same text, so the result does not
  // depend on the first writer's internal state.
  EXPECT_EQ(Xml(), primeiro);
  EXPECT_EQ(w.Assinatura.Gerador.TagNivel, cadeia);
  // The comparison above catches growth between generations; this limit catches a chain that is
  // already too long after the first one.
  EXPECT_LT(cadeia.size(), 200u) << cadeia;
}

TEST_F(NFeWGrupos, DocumentoAutorizadoSaiComoNfeProcValido) {
  // Must come first: it gives the document its key, which the protocol's chNFe repeats further
  // down.
  Xml();
  PreencherSuplemento(nfe);
  PreencherAssinatura(nfe);
  nfe.procNFe.tpAmb = TTipoAmbiente::taHomologacao;
  nfe.procNFe.verAplic = "SP_NFCE_PL_009_V400";
  nfe.procNFe.chNFe = nfe.infNFe.ID.substr(3);
  nfe.procNFe.dhRecbto = DataHora(2018, 11, 5, 10, 30, 5);
  nfe.procNFe.nProt = "135180000000001";
  nfe.procNFe.digVal = "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=";
  nfe.procNFe.cStat = 100;
  nfe.procNFe.xMotivo = "Autorizado o uso da NF-e";
  const std::string xml = Xml();
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // text begins with nfeProc directly around NFe.
  EXPECT_EQ(xml.rfind("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                      "<NFe xmlns=",
                      0),
            0u);
  EXPECT_THAT(xml, HasSubstr("<dhRecbto>2018-11-05T10:30:05-02:00</dhRecbto>"));
  // An empty result means the schema check found no errors in the complete document: note,
  // supplement, signature and protocol together.
  EXPECT_EQ(ErrosDeEsquema(xml, "procNFe_v4.00.xsd"), "");
}

}  // namespace
}  // namespace balcao
