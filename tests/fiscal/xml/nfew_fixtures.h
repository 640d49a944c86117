// Documents for the NF-e writer tests: a shop's NFC-e sale and two NF-e
// documents that between them use every tax group and every optional group
// of layout 4.00, plus the schema check through xmllint.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeW.h"
#include "validators/Validador.h"

namespace balcao::teste {

// Builds documents for the writer tests and runs the writer and the schema check on them. Small
// helpers make values and numbers, the Preencher functions fill one group each, and NovoItem
// appends an item whose taxes are then reached through Imposto. The builders of whole documents
// start with PreencherIde and PreencherEmitente and afterwards replace what differs, so the order
// of these calls matters. Gerar turns a document into XML, and ErrosDeEsquema hands XML to xmllint
// and returns its complaints. Totals are typed in and not computed, so a changed item needs its
// totals changed by hand.
inline Currency C(const char* texto) {
  return Currency::FromString(texto);
}

// Without a time it gives midnight, and the milliseconds are always zero.
inline TDateTime DataHora(int a, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime(a, m, d, h, mi, s, 0);
}

// Two digits of the current year, as the import and export numbers carry.
inline std::string AnoCorrente2() {
  // Taken from the clock, so these numbers change from year to year and a test cannot compare them
  // with fixed text.
  const int ano = YearOf(Now()) % 100;
  // Two separate digits keep the leading zero: year 18 gives "18" and year 5 gives "05".
  return std::string(1, static_cast<char>('0' + ano / 10)) + static_cast<char>('0' + ano % 10);
}

// Numbers that pass the writer's checks in the current year.
inline std::string NumeroDIRE() {
  // Two digits for the year and ten more, twelve in all.
  return AnoCorrente2() + "0000012345";
}
inline std::string NumeroRE() {
  return AnoCorrente2() + "0000000001";
}
inline std::string NumeroDrawback() {
  // Eight digits, and the check digit that follows is computed over them, year included. A fixed
  // number would therefore not do.
  const std::string corpo = AnoCorrente2() + "000123";
  return corpo + Modulo11(corpo);
}
inline std::string NumeroRECOPI() {
  const std::string corpo = "201810051030000001";
  // The first check digit covers the 18 digits of the body. The second covers those and the first
  // digit, so they must be computed in this order.
  const std::string d19 = Modulo11(corpo, 1, 18);
  return corpo + d19 + Modulo11(corpo + d19, 1, 19);
}
inline std::string ChaveValida(int modelo, int nNF) {
  // State, CNPJ, series, code and month are fixed, so two keys differ only by model and number and
  // by the check digit that follows from them. State and CNPJ are the ones the fixtures give to
  // the emitter.
  return GerarChaveAcesso(35, "11222333000181", 1, modelo, 10203040, 1, nNF, DataHora(2018, 10, 1));
}

// Any well-formed base64 values: the writer only copies them.
inline void PreencherAssinatura(TNFe& nfe) {
  nfe.signature.DigestValue = "nE4Q2YhJZ3pGwmY7cQ0wq6a0u8Y=";
  nfe.signature.SignatureValue =
      "Qm9hIHRhcmRlLCBlc3RhIOkgdW1hIGFzc2luYXR1cmEgZGUgdGVzdGUgZG8gQmFsY+NvLg==";
  nfe.signature.X509Certificate =
      "MIIBszCCARygAwIBAgIJAKpQ1ZvL3t0hMA0GCSqGSIb3DQEBCwUAMBExDzANBgNVBAMMBkJhbGNhbw==";
}

// The program's responsible, with a CSRT hash already computed.
inline void PreencherRespTec(TNFe& nfe) {
  TinfRespTec& r = nfe.infRespTec;
  r.CNPJ = "99887766000105";
  r.xContato = "SUPORTE BALCAO";
  r.email = "suporte@balcao.example";
  r.fone = "1140041234";
  r.idCSRT = "01";
  r.hashCSRT = "q1Z3yBPyXKkJhnRnv7mJb2lT0jw=";
}

// City, state and state registration belong together: 3550308 is in SP and the IE is valid there.
// Tests that want an alert change one of them and count on the rest being right.
inline void PreencherEmitente(TNFe& nfe, TCRT crt) {
  TEmit& e = nfe.Emit;
  e.CNPJCPF = "11222333000181";
  e.xNome = "LOJA EXEMPLO COMERCIO LTDA";
  e.xFant = "LOJA EXEMPLO";
  e.EnderEmit.xLgr = "RUA DAS FLORES";
  e.EnderEmit.nro = "5";
  e.EnderEmit.xCpl = "LOJA 2";
  e.EnderEmit.xBairro = "CENTRO";
  e.EnderEmit.cMun = 3550308;
  e.EnderEmit.xMun = "SAO PAULO";
  e.EnderEmit.UF = "SP";
  // A number, so the postal code 01001-000 loses its leading zero here.
  e.EnderEmit.CEP = 1001000;
  e.EnderEmit.fone = "(11) 3333-4444";
  // Kept with its dots, while other groups hold the same number bare as "110042490114".
  e.IE = "110.042.490.114";
  e.CRT = crt;
}

// Call it before anything else that touches Ide, because it overwrites these fields. The model
// decides the nature of the operation and the print format; the rest is the same for 55 and 65.
inline void PreencherIde(TNFe& nfe, int modelo) {
  nfe.infNFe.SetVersao(4.00);
  TIde& ide = nfe.Ide;
  ide.cUF = 35;
  // Fixed, like the number and the date, so the access key comes out the same on every run. For
  // the shop sale it begins 35, 1811, 11222333000181, 65, 001, 000000123, 1, 12345678, and the
  // check digit closes it.
  ide.cNF = 12345678;
  ide.natOp = modelo == 65 ? "VENDA AO CONSUMIDOR" : "VENDA DE MERCADORIA";
  ide.modelo = modelo;
  ide.serie = 1;
  ide.nNF = 123;
  ide.dEmi = DataHora(2018, 11, 5, 10, 30, 0);
  ide.tpNF = TTipoNFe::tnSaida;
  ide.idDest = TDestinoOperacao::doInterna;
  ide.cMunFG = 3550308;
  ide.tpImp = modelo == 65 ? TTipoImpressao::tiNFCe : TTipoImpressao::tiRetrato;
  ide.tpEmis = TTipoEmissao::teNormal;
  ide.tpAmb = TTipoAmbiente::taHomologacao;
  ide.finNFe = TFinalidadeNFe::fnNormal;
  ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
  ide.indPres = TPresencaComprador::pcPresencial;
  ide.procEmi = TProcessoEmissao::peAplicativoContribuinte;
  ide.verProc = "Balcao 0.1.0";
}

// Appends an item that is complete but for ICMS, which the caller fills through Imposto. The
// reference returned is to the product of the new item; the builders here finish with it before
// they add the next one.
inline TProd& NovoItem(TNFe& nfe, const char* cProd, const char* xProd, const char* vProd) {
  TDetCollectionItem& det = nfe.Det.Add();
  TProd& p = det.Prod;
  // Read after Add, so the count already includes this item and numbering starts at 1.
  p.nItem = nfe.Det.Count();
  p.cProd = cProd;
  p.cEAN = "SEM GTIN";
  p.xProd = xProd;
  p.NCM = "22021000";
  p.CFOP = "5102";
  p.uCom = "UN";
  p.qCom = C("1");
  // The quantity is 1, so the unit price equals the total. A caller that changes the quantity must
  // set the price too, or the product of the two no longer gives vProd. The price is a double
  // while vProd is a Currency, hence the conversion.
  p.vUnCom = C(vProd).ToDouble();
  p.vProd = C(vProd);
  p.cEANTrib = "SEM GTIN";
  p.uTrib = "UN";
  p.qTrib = C("1");
  p.vUnTrib = p.vUnCom;
  TImposto& imp = det.Imposto;
  // Code 07 needs no base, rate or amount, so an item passes without PIS and COFINS values until a
  // caller picks another code.
  imp.PIS.CST = TCstPis::pis07;
  imp.COFINS.CST = TCstCofins::cof07;
  return p;
}

// Reaches the item added last, so it must follow the NovoItem it refers to, and the document needs
// at least one item. Earlier items are reached by position with Det.Items.
inline TImposto& Imposto(TNFe& nfe) {
  return nfe.Det.Items(nfe.Det.Count() - 1).Imposto;
}

// A sale of the shop: Simples Nacional (CSOSN 102), a consumer's CPF, cash
// and credit card with change, approximate taxes; the supplement and the
// signature are filled by the caller when it wants them.
inline void VendaNFCe(TNFe& nfe) {
  PreencherIde(nfe, 65);
  PreencherEmitente(nfe, TCRT::crtSimplesNacional);
  nfe.Dest.CNPJCPF = "12345678909";
  nfe.Dest.indIEDest = TindIEDest::inNaoContribuinte;

  TProd& p1 = NovoItem(nfe, "0001", "REFRIGERANTE COLA 2L", "15.00");
  // The last digit checks out: the other twelve, weighted 1 and 3 in turn, add up to 73, and 7
  // more reach 80. The alert tests spoil this number.
  p1.cEAN = "7891000315507";
  p1.cEANTrib = "7891000315507";
  p1.CEST = "03.007.00";
  // NovoItem set one unit at 15.00. Two at 7.50 keep the same vProd, and the taxable quantity and
  // price have to follow.
  p1.qCom = C("2");
  p1.vUnCom = 7.5;
  p1.qTrib = C("2");
  p1.vUnTrib = 7.5;
  Imposto(nfe).vTotTrib = C("4.05");
  Imposto(nfe).ICMS.CSOSN = TCSOSNIcms::csosn102;
  Imposto(nfe).PIS.CST = TCstPis::pis99;
  Imposto(nfe).COFINS.CST = TCstCofins::cof99;

  TProd& p2 = NovoItem(nfe, "0002", "PAO FRANCES", "5.22");
  p2.NCM = "19052090";
  p2.uCom = "KG";
  // 0.35 kg at 14.90 is 5.215, rounded to the 5.22 given to NovoItem.
  p2.qCom = C("0.35");
  p2.vUnCom = 14.9;
  p2.uTrib = "KG";
  p2.qTrib = C("0.35");
  p2.vUnTrib = 14.9;
  p2.vDesc = C("0.22");
  Imposto(nfe).vTotTrib = C("1.05");
  Imposto(nfe).ICMS.CSOSN = TCSOSNIcms::csosn102;

  TICMSTot& t = nfe.Total.ICMSTot;
  // 15.00 and 5.22 make 20.22, the discount of 0.22 on the second item leaves 20.00, and the taxes
  // of 4.05 and 1.05 make 5.10. That is the 25.50% of 20.00 quoted in infCpl.
  t.vProd = C("20.22");
  t.vDesc = C("0.22");
  t.vNF = C("20.00");
  t.vTotTrib = C("5.10");
  nfe.Transp.modFrete = TModalidadeFrete::mfSemFrete;

  TpagCollectionItem& cartao = nfe.pag.Add();
  cartao.tPag = TFormaPagamento::fpCartaoCredito;
  cartao.vPag = C("10.00");
  cartao.tpIntegra = TtpIntegra::tiPagNaoIntegrado;
  cartao.CNPJ = "12345678000195";
  cartao.tBand = TBandeiraCartao::bcMasterCard;
  cartao.cAut = "A1B2C3";
  TpagCollectionItem& dinheiro = nfe.pag.Add();
  dinheiro.tPag = TFormaPagamento::fpDinheiro;
  dinheiro.vPag = C("20.00");
  // Payments are 10.00 by card and 20.00 in cash. Less the change of 10.00 they match the 20.00 of
  // the document.
  nfe.pag.vTroco = C("10.00");
  nfe.InfAdic.infCpl = "Val Aprox Tributos R$ 5,10 (25,50%) Fonte: IBPT";
}

// The QR-code text and consultation address of an NFC-e, as the document
// set fills them after signing (version 2.00, online emission).
inline void PreencherSuplemento(TNFe& nfe) {
  // The Id is the key after the letters "NFe", and generating the XML is what fills it in. Call
  // this only after a first generation: on an Id shorter than three characters substr throws. A
  // later change to a field that enters the key leaves the old key in this text.
  const std::string chave = nfe.infNFe.ID.substr(3);
  // After the key come the version of the QR-code, the environment, the number of the security
  // code and the hash. Environment 2 agrees with the homologation setting of PreencherIde and with
  // the address.
  nfe.infNFeSupl.qrCode =
      "https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica/Paginas/"
      "ConsultaQRCode.aspx?p=" +
      chave + "|2|2|1|3F2504E04F8911D39A0C0305E82C33010AB1C2D4";
  nfe.infNFeSupl.urlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
}

// NF-e of a normal-regime emitter: every ICMS group but the Simples ones,
// IPI (value, quantity, non-taxed), II with DI, every PIS/COFINS group,
// PISST/COFINSST, ISSQN, ICMSUFDest, impostoDevol, every product detail
// group and every optional group of the document.
inline void NFeRegimeNormal(TNFe& nfe) {
  PreencherIde(nfe, 55);
  PreencherEmitente(nfe, TCRT::crtRegimeNormal);
  nfe.Emit.IEST = "110042490114";
  nfe.Emit.IM = "12345";
  nfe.Emit.CNAE = "4711302";
  nfe.Ide.dSaiEnt = DataHora(2018, 11, 5, 14, 0, 0);
  // Replaces the values PreencherIde has just set for a consumer present in the shop.
  nfe.Ide.indFinal = TConsumidorFinal::cfNao;
  nfe.Ide.indPres = TPresencaComprador::pcNao;

  // Six references follow, each using a different way to name a document, and an entry fills only
  // one of them.
  TNFrefCollectionItem& r1 = nfe.Ide.NFref.Add();
  r1.refNFe = ChaveValida(55, 77);
  TNFrefCollectionItem& r2 = nfe.Ide.NFref.Add();
  r2.RefNF.cUF = 35;
  // Year and month, here October 2018, in the order the access key uses.
  r2.RefNF.AAMM = "1810";
  r2.RefNF.CNPJ = "11222333000181";
  r2.RefNF.modelo = 1;
  r2.RefNF.serie = 1;
  r2.RefNF.nNF = 10;
  TNFrefCollectionItem& r3 = nfe.Ide.NFref.Add();
  r3.RefNFP.cUF = 35;
  r3.RefNFP.AAMM = "1810";
  r3.RefNFP.CNPJCPF = "12345678909";
  r3.RefNFP.IE = "ISENTO";
  // Text here, so the leading zero stays, while the model in RefNF is a number.
  r3.RefNFP.modelo = "04";
  r3.RefNFP.serie = 0;
  r3.RefNFP.nNF = 5;
  TNFrefCollectionItem& r4 = nfe.Ide.NFref.Add();
  // Model 57 in the key, since this one refers to a CT-e.
  r4.refCTe = ChaveValida(57, 88);
  TNFrefCollectionItem& r5 = nfe.Ide.NFref.Add();
  r5.RefECF.modelo = TECFModRef::ECFModRef2D;
  r5.RefECF.nECF = "1";
  r5.RefECF.nCOO = "123";
  nfe.Ide.NFref.Add().refNFeSig = ChaveValida(55, 78);
  // Says that an intermediary took part, which is why infIntermed is filled right after.
  nfe.Ide.indIntermed = "1";
  nfe.infIntermed.CNPJ = "55666777000120";
  nfe.infIntermed.idCadIntTran = "LOJA-EXEMPLO-01";

  TAvulsa& a = nfe.Avulsa;
  a.CNPJ = "99887766000105";
  a.xOrgao = "POSTO FISCAL CENTRO";
  a.matr = "12345";
  a.xAgente = "AGENTE FISCAL";
  a.fone = "1133334444";
  a.UF = "SP";
  a.nDAR = "987654";
  a.dEmi = DataHora(2018, 11, 5);
  a.vDAR = C("12.34");
  a.repEmi = "DRT-01";
  a.dPag = DataHora(2018, 11, 5);

  TDest& d = nfe.Dest;
  d.CNPJCPF = "12345678000195";
  d.xNome = "CLIENTE ATACADO LTDA";
  d.EnderDest.xLgr = "AVENIDA PAULISTA";
  d.EnderDest.nro = "1000";
  d.EnderDest.xCpl = "ANDAR 10";
  d.EnderDest.xBairro = "BELA VISTA";
  d.EnderDest.cMun = 3550308;
  d.EnderDest.xMun = "SAO PAULO";
  d.EnderDest.UF = "SP";
  d.EnderDest.CEP = 1310100;
  d.EnderDest.fone = "1122223333";
  d.indIEDest = TindIEDest::inContribuinte;
  d.IE = "110042490114";
  d.ISUF = "123456789";
  d.IM = "998877";
  d.Email = "compras@cliente.example";

  // The pickup and delivery places are of different types with a common base. The casts give the
  // list one pointer type, so one body can fill both with the same values.
  for (auto* local :
       {static_cast<TLocalCampos*>(&nfe.Retirada), static_cast<TLocalCampos*>(&nfe.Entrega)}) {
    local->CNPJCPF = "12345678000195";
    local->xLgr = "RUA DO DEPOSITO";
    local->nro = "77";
    local->xCpl = "GALPAO 3";
    local->xBairro = "BRAS";
    local->cMun = 3550308;
    local->xMun = "SAO PAULO";
    local->UF = "SP";
    local->xNome = "DEPOSITO CENTRAL LTDA";
    local->CEP = 3001000;
    local->cPais = 1058;
    local->xPais = "BRASIL";
    local->fone = "1144445555";
    local->Email = "deposito@cliente.example";
    local->IE = "110042490114";
  }
  // One entry with a CNPJ and one with a CPF, the two forms this member can hold.
  nfe.autXML.Add().CNPJCPF = "99887766000105";
  nfe.autXML.Add().CNPJCPF = "12345678909";

  // Items, one ICMS group each.
  const auto normal = [&](const char* cProd, TCSTIcms cst) -> TICMS& {
    // Appends an item and gives it a base of 100.00 at 18%, so 18.00 of tax. The values are set
    // even for codes such as 40 and 41, whose groups in the layout carry no base or rate. The
    // blocks below add to them or replace them through the returned reference. The order of these
    // calls fixes the positions used further down: N00 is item 0, N10 is 1, N20 is 2 and so on.
    NovoItem(nfe, cProd, "MERCADORIA TRIBUTADA", "100.00");
    TICMS& icms = Imposto(nfe).ICMS;
    icms.CST = cst;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.modBC = TDeterminacaoBaseIcms::dbiValorOperacao;
    icms.vBC = C("100.00");
    icms.pICMS = C("18");
    icms.vICMS = C("18.00");
    return icms;
  };
  // The margin of 40% raises 100.00 to a base of 140.00. At 18% that is 25.20, and less the 18.00
  // of the item's own tax it leaves 7.20.
  const auto st = [](TICMS& icms) {
    icms.modBCST = TDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    icms.pMVAST = C("40");
    icms.pRedBCST = C("10");
    icms.vBCST = C("140.00");
    icms.pICMSST = C("18");
    icms.vICMSST = C("7.20");
  };
  // 2% of the same base of 140.00 gives 2.80.
  const auto fcpST = [](TICMS& icms) {
    icms.vBCFCPST = C("140.00");
    icms.pFCPST = C("2");
    icms.vFCPST = C("2.80");
  };
  {
    TICMS& i = normal("N00", TCSTIcms::cst00);
    // Rate and amount without a base of their own, because the group for CST 00 has no field for
    // one.
    i.pFCP = C("2");
    i.vFCP = C("2.00");
    // The one item with approximate taxes, so the total below repeats 30.00.
    Imposto(nfe).vTotTrib = C("30.00");
  }
  {
    TICMS& i = normal("N10", TCSTIcms::cst10);
    i.vBCFCP = C("100.00");
    i.pFCP = C("1");
    i.vFCP = C("1.00");
    st(i);
    fcpST(i);
    i.vICMSSTDeson = C("1.20");
    i.motDesICMSST = TMotivoDesoneracaoICMS::mdiOutros;
  }
  {
    TICMS& i = normal("N20", TCSTIcms::cst20);
    i.pRedBC = C("33.33");
    i.vICMSDeson = C("3.00");
    i.motDesICMS = TMotivoDesoneracaoICMS::mdiOutros;
    i.indDeduzDeson = "1";
  }
  {
    TICMS& i = normal("N30", TCSTIcms::cst30);
    st(i);
    i.vICMSDeson = C("1.50");
    i.motDesICMS = TMotivoDesoneracaoICMS::mdiSuframa;
  }
  {
    TICMS& i = normal("N40", TCSTIcms::cst40);
    i.vICMSDeson = C("5.00");
    i.motDesICMS = TMotivoDesoneracaoICMS::mdiOutros;
  }
  normal("N41", TCSTIcms::cst41);
  normal("N50", TCSTIcms::cst50);
  {
    TICMS& i = normal("N51", TCSTIcms::cst51);
    i.pRedBC = C("10");
    // Half of the 18.00 is deferred, which leaves 9.00 and replaces the vICMS set by the lambda.
    // The poverty fund follows the same path: 2.00, of which 1.00 is deferred and 1.00 remains.
    i.vICMSOp = C("18.00");
    i.pDif = C("50");
    i.vICMSDif = C("9.00");
    i.vICMS = C("9.00");
    i.cBenefRBC = "SP000001";
    i.vBCFCP = C("100.00");
    i.pFCP = C("2");
    i.vFCP = C("2.00");
    i.pFCPDif = C("50");
    i.vFCPDif = C("1.00");
    i.vFCPEfet = C("1.00");
  }
  {
    TICMS& i = normal("N60", TCSTIcms::cst60);
    // The tax withheld earlier, 18% and 2% of 90.00, stands beside the effective tax, 18% of
    // 100.00.
    i.vBCSTRet = C("90.00");
    i.pST = C("18");
    i.vICMSSTRet = C("16.20");
    i.vBCFCPSTRet = C("90.00");
    i.pFCPSTRet = C("2");
    i.vFCPSTRet = C("1.80");
    i.pRedBCEfet = C("0");
    i.vBCEfet = C("100.00");
    i.pICMSEfet = C("18");
    i.vICMSEfet = C("18.00");
    i.vICMSSubstituto = C("12.00");
  }
  {
    TICMS& i = normal("N70", TCSTIcms::cst70);
    i.pRedBC = C("20");
    st(i);
    i.vICMSDeson = C("2.00");
    i.motDesICMS = TMotivoDesoneracaoICMS::mdiOutros;
  }
  {
    TICMS& i = normal("N90", TCSTIcms::cst90);
    i.pRedBC = C("5");
    i.vBCFCP = C("100.00");
    i.pFCP = C("2");
    i.vFCP = C("2.00");
    st(i);
    fcpST(i);
    i.vICMSDeson = C("1.00");
    i.motDesICMS = TMotivoDesoneracaoICMS::mdiOutros;
  }
  {
    TICMS& i = normal("NP10", TCSTIcms::cstPart10);
    i.pRedBC = C("10");
    st(i);
    i.pBCOp = C("100");
    i.UFST = "RJ";
  }
  {
    TICMS& i = normal("NP90", TCSTIcms::cstPart90);
    st(i);
    i.pBCOp = C("50");
    i.UFST = "MG";
  }
  // Both codes share the amounts withheld and those due to the destination. The condition inside
  // keeps the fund and effective values for code 60.
  for (TCSTIcms cst : {TCSTIcms::cstRep41, TCSTIcms::cstRep60}) {
    TICMS& i = normal(cst == TCSTIcms::cstRep41 ? "NR41" : "NR60", cst);
    i.vBCSTRet = C("80.00");
    i.vICMSSTRet = C("14.40");
    i.vBCSTDest = C("80.00");
    i.vICMSSTDest = C("9.60");
    if (cst == TCSTIcms::cstRep60) {
      i.pST = C("18");
      i.vICMSSubstituto = C("10.00");
      i.vBCFCPSTRet = C("80.00");
      i.pFCPSTRet = C("2");
      i.vFCPSTRet = C("1.60");
      // A reduction of 10% takes the base from 100.00 to 90.00, and 18% of that is 16.20.
      i.pRedBCEfet = C("10");
      i.vBCEfet = C("90.00");
      i.pICMSEfet = C("18");
      i.vICMSEfet = C("16.20");
    }
  }
  // Monophasic fuel taxation.
  {
    TICMS& i = normal("M02", TCSTIcms::cst02);
    // The base is a quantity and the rate an amount per unit: 100 times 1.2571 is 125.71.
    i.qBCMono = C("100");
    i.adRemICMS = C("1.2571");
    i.vICMSMono = C("125.71");
  }
  {
    TICMS& i = normal("M15", TCSTIcms::cst15);
    i.qBCMono = C("50");
    i.adRemICMS = C("1.2571");
    // 50 times 1.2571 is 62.855, rounded up to 62.86.
    i.vICMSMono = C("62.86");
    i.qBCMonoReten = C("50");
    i.adRemICMSReten = C("1.2571");
    i.vICMSMonoReten = C("62.86");
    i.pRedAdRem = C("10");
    i.motRedAdRem = "1";
  }
  {
    TICMS& i = normal("M53", TCSTIcms::cst53);
    i.qBCMono = C("100");
    i.adRemICMS = C("1.2571");
    // Half of 125.71 is 62.855. The deferred part takes the rounding as 62.86 and the part due is
    // the remainder, 62.85, so the two still add up to the whole.
    i.vICMSMonoOp = C("125.71");
    i.pDif = C("50");
    i.vICMSMonoDif = C("62.86");
    i.vICMSMono = C("62.85");
    i.qBCMonoDif = C("50");
    i.adRemICMSDif = C("1.2571");
  }
  {
    TICMS& i = normal("M61", TCSTIcms::cst61);
    i.qBCMonoRet = C("100");
    i.adRemICMSRet = C("1.2571");
    i.vICMSMonoRet = C("125.71");
  }

  // IPI, PIS and COFINS on the first items.
  {
    // From here on items are picked by position, so a new ICMS case belongs after the existing
    // ones: put earlier, it would move these groups to other items. This item has IPI, PIS and
    // COFINS by value, each a percentage of 100.00.
    TImposto& i = nfe.Det.Items(0).Imposto;
    i.IPI.CST = TCstIpi::ipi50;
    i.IPI.cEnq = "999";
    i.IPI.CNPJProd = "99887766000105";
    i.IPI.cSelo = "SELO123";
    i.IPI.qSelo = 10;
    i.IPI.vBC = C("100.00");
    i.IPI.pIPI = C("10");
    i.IPI.vIPI = C("10.00");
    i.PIS.CST = TCstPis::pis01;
    i.PIS.vBC = C("100.00");
    i.PIS.pPIS = C("1.65");
    i.PIS.vPIS = C("1.65");
    i.COFINS.CST = TCstCofins::cof01;
    i.COFINS.vBC = C("100.00");
    i.COFINS.pCOFINS = C("7.6");
    i.COFINS.vCOFINS = C("7.60");
  }
  {
    TImposto& i = nfe.Det.Items(1).Imposto;
    i.IPI.CST = TCstIpi::ipi99;
    // The same taxes by quantity: 10 units at 0.50 give 5.00 of IPI. The fields for base and rate
    // stay empty, since the writer raises an alert when an IPI has both pairs.
    i.IPI.qUnid = C("10");
    i.IPI.vUnid = C("0.5");
    i.IPI.vIPI = C("5.00");
    i.PIS.CST = TCstPis::pis03;
    i.PIS.qBCProd = C("10");
    i.PIS.vAliqProd = C("0.1");
    i.PIS.vPIS = C("1.00");
    i.COFINS.CST = TCstCofins::cof03;
    i.COFINS.qBCProd = C("10");
    i.COFINS.vAliqProd = C("0.5");
    i.COFINS.vCOFINS = C("5.00");
    // PISST goes by value here and COFINSST by quantity. The next item has them the other way
    // round, so each is seen in both forms.
    i.PISST.vBc = C("100.00");
    i.PISST.pPis = C("1.65");
    i.PISST.vPIS = C("1.65");
    i.PISST.indSomaPISST = "1";
    i.COFINSST.qBCProd = C("10");
    i.COFINSST.vAliqProd = C("0.2");
    i.COFINSST.vCOFINS = C("2.00");
  }
  {
    TImposto& i = nfe.Det.Items(2).Imposto;
    i.IPI.CST = TCstIpi::ipi53;
    i.PIS.CST = TCstPis::pis99;
    i.PIS.vBC = C("50.00");
    i.PIS.pPIS = C("0.65");
    // 0.65% of 50.00 is 0.325, rounded to 0.33.
    i.PIS.vPIS = C("0.33");
    i.COFINS.CST = TCstCofins::cof99;
    i.COFINS.qBCProd = C("5");
    i.COFINS.vAliqProd = C("0.3");
    i.COFINS.vCOFINS = C("1.50");
    i.PISST.qBCProd = C("5");
    i.PISST.vAliqProd = C("0.1");
    i.PISST.vPIS = C("0.50");
    i.COFINSST.vBC = C("50.00");
    i.COFINSST.pCOFINS = C("3");
    i.COFINSST.vCOFINS = C("1.50");
    i.COFINSST.indSomaCOFINSST = "0";
    i.ICMSUFDest.vBCUFDest = C("100.00");
    i.ICMSUFDest.vBCFCPUFDest = C("100.00");
    i.ICMSUFDest.pFCPUFDest = C("2");
    i.ICMSUFDest.pICMSUFDest = C("18");
    // The destination charges 18% and the interstate rate is 12%, so the difference is 6% of
    // 100.00. The share of 100 gives the whole 6.00 to the destination and leaves 0.00 for the
    // sender.
    i.ICMSUFDest.pICMSInter = C("12");
    i.ICMSUFDest.pICMSInterPart = C("100");
    i.ICMSUFDest.vFCPUFDest = C("2.00");
    i.ICMSUFDest.vICMSUFDest = C("6.00");
    i.ICMSUFDest.vICMSUFRemet = C("0.00");
  }
  {
    TDetCollectionItem& det = nfe.Det.Items(3);
    det.Imposto.PIS.CST = TCstPis::pis49;
    det.Imposto.COFINS.CST = TCstCofins::cof49;
    // Share and amount of the returned IPI sit on the item itself and not under Imposto. The
    // amount comes back in the total as vIPIDevol.
    det.pDevol = C("50");
    det.vIPIDevol = C("2.50");
    det.infAdProd = "Devolucao parcial";
  }

  // Product detail groups.
  {
    TProd& p = nfe.Det.Items(0).Prod;
    p.cEAN = "7891000315507";
    p.cEANTrib = "7891000315507";
    p.NVE.Add().NVE = "AA0001";
    p.CEST = "0300700";
    p.indEscala = TIndEscala::ieRelevante;
    p.CNPJFab = "99887766000105";
    p.cBenef = "SP070001";
    p.EXTIPI = "01";
    // The only item with freight, insurance, discount and other charges, so the totals repeat
    // these four amounts.
    p.vFrete = C("1.00");
    p.vSeg = C("0.50");
    p.vDesc = C("2.00");
    p.vOutro = C("0.25");
    p.xPed = "PED-001";
    p.nItemPed = "000001";
    p.nFCI = "B01F70AF-10BF-4B1F-848C-65FF57F616FE";
    TrastroCollectionItem& r = p.rastro.Add();
    r.nLote = "L2018-11";
    r.qLote = C("10");
    r.dFab = DataHora(2018, 10, 1);
    r.dVal = DataHora(2019, 10, 1);
    r.cAgreg = "AGREG1";
    p.cBarra = "ABC-123-XYZ";
    p.cBarraTrib = "ABC-123-TRIB";
    // One code of eight characters and one of ten, to cover both lengths.
    for (const char* codigo : {"SP000002", "SP00000003"}) {
      TgCredCollectionItem& g = p.gCred.Add();
      g.cCredPresumido = codigo;
      g.pCredPresumido = C("1.5");
      g.vCredPresumido = C("1.50");
    }
    p.infProdNFF.cProdFisco = "12345678901234";
    p.infProdNFF.cOperNFF = "123";
    p.infProdEmb.xEmb = "CAIXA";
    p.infProdEmb.qVolEmb = C("12.5");
    p.infProdEmb.uEmb = "L";
    TDetCollectionItem& det = nfe.Det.Items(0);
    det.obsItem.obsCont.xCampo = "Lote interno";
    det.obsItem.obsCont.xTexto = "L-77";
    det.obsItem.obsFisco.xCampo = "Regime especial";
    det.obsItem.obsFisco.xTexto = "RE 123/2024";
  }
  {
    TProd& p = nfe.Det.Items(1).Prod;
    // Replaces the 5102 of a sale inside the state: codes that start with 3 are for purchases from
    // abroad, which the import declaration calls for.
    p.CFOP = "3102";
    TDICollectionItem& di = p.DI.Add();
    di.nDi = NumeroDIRE();
    di.dDi = DataHora(2018, 10, 20);
    di.xLocDesemb = "PORTO DE SANTOS";
    di.UFDesemb = "SP";
    di.dDesemb = DataHora(2018, 10, 22);
    di.tpViaTransp = TTipoViaTransp::tvMaritima;
    di.vAFRMM = C("25.00");
    di.tpIntermedio = TTipoIntermedio::tiContaOrdem;
    // The third party and its state go with the import on another's account chosen above.
    di.CNPJ = "99887766000105";
    di.UFTerceiro = "RJ";
    di.cExportador = "EXP-77";
    TAdiCollectionItem& adi = di.adi.Add();
    adi.nAdicao = 1;
    adi.nSeqAdi = 1;
    adi.cFabricante = "FAB-01";
    adi.vDescDI = C("1.00");
    adi.nDraw = NumeroDrawback();
    TImposto& i = nfe.Det.Items(1).Imposto;
    i.II.vBc = C("100.00");
    i.II.vDespAdu = C("10.00");
    i.II.vII = C("12.00");
    i.II.vIOF = C("0.38");
  }
  {
    TProd& p = nfe.Det.Items(2).Prod;
    TdetExportCollectionItem& ex = p.detExport.Add();
    ex.nDraw = NumeroDrawback();
    ex.nRE = NumeroRE();
    ex.chNFe = ChaveValida(55, 99);
    ex.qExport = C("1");
  }
  {
    // Vehicle, medicine, weapon, fuel and RECOPI number are alternatives in the layout, one per
    // product. They are therefore spread over the items from position 3 to 7.
    TveicProd& v = nfe.Det.Items(3).Prod.veicProd;
    v.tpOP = TTipoOperacao::toVendaConcessionaria;
    v.chassi = "9BWZZZ377VT004251";
    v.cCor = "0001";
    v.xCor = "BRANCO";
    v.pot = "100";
    v.Cilin = "1600";
    v.pesoL = "1000";
    v.pesoB = "1200";
    v.nSerie = "123456789";
    v.tpComb = "16";
    v.nMotor = "MOTOR123";
    v.CMT = "000001500";
    v.dist = "2500";
    v.anoMod = 2019;
    v.anoFab = 2018;
    v.tpPint = "S";
    v.tpVeic = 6;
    v.espVeic = 1;
    v.VIN = "N";
    v.condVeic = TCondicaoVeiculo::cvAcabado;
    v.cMod = "123456";
    v.cCorDENATRAN = "04";
    v.lota = 5;
    v.tpRest = 0;
  }
  {
    TmedCollectionItem& m = nfe.Det.Items(4).Prod.med.Add();
    m.cProdANVISA = "1234567890123";
    m.xMotivoIsencao = "PRODUTO DISPENSADO DE REGISTRO";
    m.vPMC = C("49.90");
  }
  {
    TarmaCollectionItem& arma = nfe.Det.Items(5).Prod.arma.Add();
    arma.tpArma = TTipoArma::taUsoPermitido;
    arma.nSerie = "ARM123";
    arma.nCano = "CANO456";
    arma.descr = "PISTOLA CALIBRE .380";
  }
  {
    TComb& c = nfe.Det.Items(6).Prod.comb;
    c.cProdANP = 210203001;
    c.descANP = "GLP";
    c.pGLP = C("100");
    // The two shares of natural gas, 60.5 and 39.5, complete 100.
    c.pGNn = C("60.5");
    c.pGNi = C("39.5");
    c.vPart = C("10.00");
    c.CODIF = "123456789";
    c.qTemp = C("10");
    c.UFcons = "SP";
    c.CIDE.qBCProd = C("10");
    c.CIDE.vAliqProd = C("0.1");
    c.CIDE.vCIDE = C("1.00");
    c.encerrante.nBico = 1;
    c.encerrante.nBomba = 2;
    c.encerrante.nTanque = 3;
    // The pump counter moves from 1000 to 1010, the same 10 units that the CIDE is charged on.
    c.encerrante.vEncIni = C("1000.000");
    c.encerrante.vEncFin = C("1010.000");
    c.pBio = C("12");
    // Two origins, one domestic and one imported, whose shares of 60 and 40 complete 100.
    TorigCombCollectionItem& o1 = c.origComb.Add();
    o1.indImport = "0";
    o1.cUFOrig = 35;
    o1.pOrig = C("60");
    TorigCombCollectionItem& o2 = c.origComb.Add();
    o2.indImport = "1";
    o2.cUFOrig = 33;
    o2.pOrig = C("40");
  }
  nfe.Det.Items(7).Prod.nRECOPI = NumeroRECOPI();

  // A service item (ISSQN instead of ICMS).
  {
    // Added at the end, so that the positions used above stay as they are and Imposto finds this
    // item. 5% of 50.00 gives the 2.50 of tax that ISSQNtot repeats.
    NovoItem(nfe, "S01", "SERVICO DE INSTALACAO", "50.00");
    TISSQN& iss = Imposto(nfe).ISSQN;
    iss.vBC = C("50.00");
    iss.vAliq = C("5");
    iss.vISSQN = C("2.50");
    iss.cMunFG = 3550308;
    iss.cListServ = "14.01";
    iss.vDeducao = C("1.00");
    iss.vOutro = C("0.50");
    iss.vDescIncond = C("0.25");
    iss.vDescCond = C("0.10");
    iss.vISSRet = C("0.20");
    iss.indISS = TindISS::iiExigivel;
    iss.cServico = "1401";
    iss.cMun = 3550308;
    iss.cPais = 1058;
    iss.nProcesso = "PROC-1";
    iss.indIncentivo = TindIncentivo::iiNao;
  }

  TICMSTot& t = nfe.Total.ICMSTot;
  t.vBC = C("1500.00");
  t.vICMS = C("270.00");
  // The sum over the items: 3.00, 1.50, 5.00, 2.00 and 1.00.
  t.vICMSDeson = C("12.50");
  t.vFCPUFDest = C("2.00");
  t.vICMSUFDest = C("6.00");
  t.vFCP = C("5.00");
  // Six items go through the st lambda, so 6 times 140.00, and 6 times 7.20 gives the 43.20 below.
  t.vBCST = C("840.00");
  t.vST = C("43.20");
  t.vFCPST = C("5.60");
  t.vFCPSTRet = C("1.80");
  t.qBCMono = C("250.00");
  // 125.71, 62.86 and 62.85 from the items with codes 02, 15 and 53.
  t.vICMSMono = C("251.42");
  t.qBCMonoReten = C("50.00");
  t.vICMSMonoReten = C("62.86");
  t.qBCMonoRet = C("100.00");
  t.vICMSMonoRet = C("125.71");
  t.vProd = C("1650.00");
  t.vFrete = C("1.00");
  t.vSeg = C("0.50");
  t.vDesc = C("2.00");
  t.vII = C("12.00");
  t.vIPI = C("15.00");
  t.vIPIDevol = C("2.50");
  // 1.65, 1.00 and 0.33 from the first three items. COFINS adds up the same way, from 7.60, 5.00
  // and 1.50.
  t.vPIS = C("2.98");
  t.vCOFINS = C("14.10");
  t.vOutro = C("0.25");
  t.vNF = C("1700.00");
  t.vTotTrib = C("30.00");
  TISSQNtot& s = nfe.Total.ISSQNtot;
  s.vServ = C("50.00");
  s.vBC = C("50.00");
  s.vISS = C("2.50");
  s.dCompet = DataHora(2018, 11, 5);
  s.vDeducao = C("1.00");
  s.cRegTrib = TRegTribISSQN::RTISSMEEPP;
  TretTrib& rt = nfe.Total.retTrib;
  rt.vRetPIS = C("0.65");
  rt.vRetCOFINS = C("3.00");
  rt.vRetCSLL = C("1.00");
  rt.vBCIRRF = C("50.00");
  rt.vIRRF = C("0.75");
  rt.vBCRetPrev = C("50.00");
  rt.vRetPrev = C("5.50");

  TTransp& tr = nfe.Transp;
  tr.modFrete = TModalidadeFrete::mfContaDestinatario;
  tr.Transporta.CNPJCPF = "99887766000105";
  tr.Transporta.xNome = "TRANSPORTADORA RAPIDA";
  tr.Transporta.IE = "110042490114";
  tr.Transporta.xEnder = "RODOVIA SP 330 KM 10";
  tr.Transporta.xMun = "JUNDIAI";
  tr.Transporta.UF = "SP";
  tr.retTransp.vServ = C("100.00");
  tr.retTransp.vBCRet = C("100.00");
  tr.retTransp.pICMSRet = C("12");
  tr.retTransp.vICMSRet = C("12.00");
  tr.retTransp.CFOP = "5353";
  tr.retTransp.cMunFG = 3525904;
  tr.veicTransp.placa = "ABC1234";
  tr.veicTransp.UF = "SP";
  tr.veicTransp.RNTC = "12345678";
  TreboqueCollectionItem& reb = tr.Reboque.Add();
  reb.placa = "XYZ9876";
  reb.UF = "MG";
  reb.RNTC = "87654321";
  TVolCollectionItem& vol = tr.Vol.Add();
  vol.qVol = 3;
  vol.esp = "CAIXA";
  vol.marca = "EXEMPLO";
  vol.nVol = "1-3";
  vol.pesoL = C("30.5");
  vol.pesoB = C("32");
  vol.Lacres.Add().nLacre = "LACRE-1";
  vol.Lacres.Add().nLacre = "LACRE-2";

  nfe.Cobr.Fat.nFat = "FAT-123";
  nfe.Cobr.Fat.vOrig = C("1700.00");
  nfe.Cobr.Fat.vDesc = C("0.00");
  nfe.Cobr.Fat.vLiq = C("1700.00");
  // Gives the numbers 001 and 002, due on 6 and 7 December. Two times 850.00 is the 1700.00 of the
  // invoice. The fixed "00" makes three digits only while i has one.
  for (int i = 1; i <= 2; ++i) {
    TDupCollectionItem& dup = nfe.Cobr.Dup.Add();
    dup.nDup = "00" + std::to_string(i);
    dup.dVenc = DataHora(2018, 12, 5 + i);
    dup.vDup = C("850.00");
  }
  TpagCollectionItem& boleto = nfe.pag.Add();
  boleto.indPag = TIndicadorPagamento::ipPrazo;
  boleto.tPag = TFormaPagamento::fpBoletoBancario;
  boleto.xPag = "BOLETO COM VENCIMENTO";
  // With the 100.00 paid by pix this reaches 1700.00, the total of the document.
  boleto.vPag = C("1600.00");
  boleto.dPag = DataHora(2018, 11, 5);
  boleto.CNPJPag = "55666777000120";
  boleto.UFPag = "RJ";
  TpagCollectionItem& pix = nfe.pag.Add();
  pix.indPag = TIndicadorPagamento::ipVista;
  pix.tPag = TFormaPagamento::fpPagamentoInstantaneo;
  pix.vPag = C("100.00");
  pix.tpIntegra = TtpIntegra::tiPagIntegrado;
  pix.CNPJ = "12345678000195";
  pix.tBand = TBandeiraCartao::bcOutros;
  pix.cAut = "E12345678202411051030ABCDEF123456";
  pix.CNPJReceb = "11222333000181";
  pix.idTermPag = "TERMINAL-01";

  TInfAdic& ad = nfe.InfAdic;
  ad.infAdFisco = "Documento emitido por ME ou EPP";
  // Contains a line break, so the writer meets one inside a free text.
  ad.infCpl = "Pedido 001\nEntrega agendada";
  TobsContCollectionItem& oc = ad.obsCont.Add();
  oc.xCampo = "Vendedor";
  oc.xTexto = "Maria";
  TobsFiscoCollectionItem& of = ad.obsFisco.Add();
  // The value has a space at each end, unlike the other names of fields.
  of.xCampo = " Regime ";
  of.xTexto = "Especial";
  TprocRefCollectionItem& pr = ad.procRef.Add();
  pr.nProc = "PROC-2018-1";
  pr.indProc = TIndicadorProcesso::ipJusticaFederal;
  pr.tpAto = "08";

  nfe.exporta.UFSaidaPais = "SP";
  nfe.exporta.xLocExporta = "PORTO DE SANTOS";
  nfe.exporta.xLocDespacho = "RECINTO ALFANDEGADO";
  nfe.compra.xNEmp = "EMP-1";
  nfe.compra.xPed = "PED-77";
  nfe.compra.xCont = "CONTRATO-9";

  TCana& cana = nfe.cana;
  cana.safra = "2018/2019";
  cana.ref = "11/2018";
  for (int dia = 1; dia <= 2; ++dia) {
    TForDiaCollectionItem& f = cana.fordia.Add();
    f.dia = dia;
    // 10.5 on each of two days make the 21 of the month, and with the 100 from before they reach
    // 121.
    f.qtde = C("10.5");
  }
  cana.qTotMes = 21;
  cana.qTotAnt = 100;
  cana.qTotGer = 121;
  TDeducCollectionItem& ded = cana.deduc.Add();
  ded.xDed = "TAXA";
  ded.vDed = C("5.00");
  cana.vFor = C("500.00");
  cana.vTotDed = C("5.00");
  cana.vLiqFor = C("495.00");

  PreencherRespTec(nfe);
  nfe.infSolicNFF.xSolic = "Pedido de emissao pela NFF 001";
}

// NF-e of a Simples Nacional emitter to a foreign buyer: every CSOSN group.
inline void NFeSimplesExterior(TNFe& nfe) {
  PreencherIde(nfe, 55);
  PreencherEmitente(nfe, TCRT::crtSimplesNacional);
  // Replaces the operation inside the state set by PreencherIde. Unlike the other two documents,
  // this one is also for the production environment.
  nfe.Ide.idDest = TDestinoOperacao::doExterior;
  nfe.Ide.tpAmb = TTipoAmbiente::taProducao;
  TDest& d = nfe.Dest;
  // A foreign buyer is named by this document and has no CNPJ or CPF. The address carries a
  // country and neither city code nor state.
  d.idEstrangeiro = "AR20123456789";
  d.xNome = "COMPRADOR DO EXTERIOR SA";
  d.EnderDest.xLgr = "AVENIDA CORRIENTES";
  d.EnderDest.nro = "1234";
  d.EnderDest.xBairro = "CENTRO";
  d.EnderDest.cPais = 639;
  d.EnderDest.xPais = "ARGENTINA";
  d.indIEDest = TindIEDest::inNaoContribuinte;

  const TCSOSNIcms todos[] = {TCSOSNIcms::csosn101, TCSOSNIcms::csosn102, TCSOSNIcms::csosn103,
                              TCSOSNIcms::csosn201, TCSOSNIcms::csosn202, TCSOSNIcms::csosn203,
                              TCSOSNIcms::csosn300, TCSOSNIcms::csosn400, TCSOSNIcms::csosn500,
                              TCSOSNIcms::csosn900};
  for (TCSOSNIcms csosn : todos) {
    // The product code is made from the tax code, as "SN202". The joined string is a temporary
    // that lives until the call returns, long enough for NovoItem to take its text.
    NovoItem(nfe, ("SN" + CSOSNIcmsToStr(csosn)).c_str(), "MERCADORIA DO SIMPLES", "10.00");
    TICMS& i = Imposto(nfe).ICMS;
    i.CSOSN = csosn;
    i.orig = TOrigemMercadoria::oeEstrangeiraAdquiridaBrasil;
    // The fields are filled alike for each code, including those that the group of that code does
    // not use. The credit is 2.5% of 10.00.
    i.pCredSN = C("2.5");
    i.vCredICMSSN = C("0.25");
    i.modBCST = TDeterminacaoBaseIcmsST::dbisMargemValorAgregado;
    i.pMVAST = C("40");
    i.vBCST = C("14.00");
    i.pICMSST = C("18");
    // The base of 14.00 at 18% gives 2.52, less the 1.80 of the item's own tax.
    i.vICMSST = C("0.72");
    i.vBCFCPST = C("14.00");
    i.pFCPST = C("2");
    i.vFCPST = C("0.28");
    i.vBCSTRet = C("9.00");
    i.pST = C("18");
    i.vICMSSTRet = C("1.62");
    i.vBCFCPSTRet = C("9.00");
    i.pFCPSTRet = C("2");
    i.vFCPSTRet = C("0.18");
    i.vBCEfet = C("10.00");
    i.pICMSEfet = C("18");
    i.vICMSEfet = C("1.80");
    i.vICMSSubstituto = C("1.00");
    i.modBC = TDeterminacaoBaseIcms::dbiValorOperacao;
    i.vBC = C("10.00");
    i.pRedBC = C("10");
    i.pICMS = C("18");
    i.vICMS = C("1.80");
  }
  // Ten codes, one item of 10.00 each. A code added to the list changes this total and the
  // payment.
  nfe.Total.ICMSTot.vProd = C("100.00");
  nfe.Total.ICMSTot.vNF = C("100.00");
  nfe.Transp.modFrete = TModalidadeFrete::mfContaTerceiros;
  TpagCollectionItem& p = nfe.pag.Add();
  p.tPag = TFormaPagamento::fpOutro;
  p.vPag = C("100.00");
  nfe.exporta.UFSaidaPais = "RS";
  nfe.exporta.xLocExporta = "URUGUAIANA";
}

// The state's offsets in dhEmi and dhRecbto, as the shop issues.
inline TTimeZoneConf FusoDaUF() {
  TTimeZoneConf fuso;
  fuso.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  return fuso;
}

// The generated XML of `nfe` with the writer's default options and the
// state's offsets.
inline std::string Gerar(TNFe& nfe, bool* semAlertas = nullptr) {
  TNFeW w(nfe);
  w.Opcoes.TimeZone = FusoDaUF();
  const bool ok = w.GerarXml();
  if (semAlertas) *semAlertas = ok;
  return w.Gerador.ArquivoFormatoXML;
}

// Runs xmllint with the authority's schema; empty when the XML is valid,
// otherwise what xmllint said.
inline std::string ErrosDeEsquema(const std::string& xml,
                                  const std::string& esquema = "nfe_v4.00.xsd") {
  // An array and not a pointer to a literal, because mkstemps writes the real name over the X
  // characters. The 4 passed below is the length of ".xml", the ending it must leave alone.
  char nome[] = "/tmp/balcao-nfew-XXXXXX.xml";
  int fd = mkstemps(nome, 4);
  if (fd < 0) return "não foi possível criar o arquivo temporário";
  // The declaration is added here, so the text passed in must not have one already.
  const std::string texto = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml;
  if (write(fd, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) {
    close(fd);
    return "não foi possível gravar o arquivo temporário";
  }
  close(fd);
  // A bare file name is one of the shared package; a path names any other.
  const std::string arquivo =
      esquema.starts_with('/') ? esquema : std::string(BALCAO_SHARED_DIR) + "/schemas/" + esquema;
  // xmllint reports on the error stream and popen reads only standard output, so the two are
  // joined. The quotes keep a path with spaces in one piece.
  const std::string cmd =
      std::string("xmllint --noout --schema '") + arquivo + "' '" + nome + "' 2>&1";
  std::string saida;
  // Stays at -1 when popen fails, which the check at the end does not take for a normal exit.
  int status = -1;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // Read until the output ends and only then closed, so xmllint can write its whole report
    // before pclose waits for it.
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) saida.append(buf.data(), n);
    status = pclose(p);
  }
  // Only after pclose, when xmllint no longer needs the file.
  std::remove(nome);
  // Valid means a normal exit with code 0. A shell that cannot find xmllint exits with another
  // code, and its message is returned.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // Empty text means valid to the caller, so a failure without output gets a text of its own.
  return saida.empty() ? "xmllint falhou" : saida;
}

}  // namespace balcao::teste
