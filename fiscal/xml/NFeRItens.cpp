// The items of the NF-e reader: product details and taxes.
#include <string>

#include "fiscal/model/Conversao.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/NFeRTexto.h"

namespace balcao {

// Starts from an empty list, so a text without det leaves no items. det is extracted at level 1,
// and the methods called from here count their levels from it: prod and imposto at 2, their
// subgroups at 3 and deeper.
void TNFeR::LerItens() {
  // The number in the file's nItem only locates the group; items are
  // numbered by their position.
  NFe->Det.Clear();
  for (int i = 1; !Leitor.rExtrai(1, "det", "", i).empty(); ++i) {
    TDetCollectionItem& det = NFe->Det.Add();
    // Two det groups with nItem 5 and 7 become items 1 and 2.
    det.Prod.nItem = i;
    LerItem(det);
  }
  // The loop can leave Grupo inside the last item; this sets it back to the whole text for what
  // follows.
  Leitor.Grupo = Leitor.Arquivo;
}

// Expects det at level 1 and as Grupo. infAdProd is a direct child of det, so it is read before a
// level 2 extraction moves Grupo away.
void TNFeR::LerItem(TDetCollectionItem& det) {
  det.infAdProd = Texto("infAdProd");
  if (!Leitor.rExtrai(2, "obsItem").empty()) {
    // Here obsCont and obsFisco are single objects, not lists as in LerInfAdic, so a missing group
    // just leaves its object as it was.
    auto lerObs = [this](const char* grupo, TObservacaoCampos& obs) {
      if (Leitor.rExtrai(3, grupo).empty()) return;
      obs.xCampo = Leitor.rAtributo("xCampo=", grupo).AsString();
      obs.xTexto = Texto("xTexto");
    };
    lerObs("obsCont", det.obsItem.obsCont);
    lerObs("obsFisco", det.obsItem.obsFisco);
  }
  if (!Leitor.rExtrai(2, "prod").empty()) LerProd(det.Prod);
  // Called without a test because LerImposto extracts its own level 2 group and returns if there
  // is none, while LerProd relies on the extraction made here.
  LerImposto(det);
  if (!Leitor.rExtrai(2, "impostoDevol").empty()) {
    det.pDevol = Valor("pDevol");
    // This IPI is the one inside impostoDevol. The level 2 extraction above keeps it apart from
    // imposto's IPI, which LerIPI reads.
    if (!Leitor.rExtrai(3, "IPI").empty()) det.vIPIDevol = Valor("vIPIDevol");
  }
}

// Needs prod at level 2 and as Grupo. The direct fields come first, because from gCred on the
// level 3 extractions move Grupo. LerDI and LerDetalhesProd still find their groups, since they
// search the stored level 2 group, which nothing in between replaces.
void TNFeR::LerProd(TProd& prod) {
  prod.cProd = Texto("cProd");
  prod.cEAN = Texto("cEAN");
  prod.cBarra = Texto("cBarra");
  prod.xProd = Texto("xProd");
  prod.NCM = Texto("NCM");
  prod.CEST = Texto("CEST");
  if (Layout(4.00)) {
    prod.indEscala = CodigoLido(StrToIndEscala, Texto("indEscala"));
    prod.CNPJFab = Texto("CNPJFab");
    prod.cBenef = Texto("cBenef");
  }
  prod.EXTIPI = Texto("EXTIPI");
  prod.CFOP = Esp("CFOP");
  prod.uCom = Texto("uCom");
  prod.qCom = Valor("qCom");
  // A double, since a unit price can have up to ten decimals, as in 0.3333333333, which does not
  // fit the four of Currency. vProd is read as given, not computed from quantity and price.
  prod.vUnCom = Numero("vUnCom");
  prod.vProd = Valor("vProd");
  prod.cEANTrib = Texto("cEANTrib");
  prod.cBarraTrib = Texto("cBarraTrib");
  prod.uTrib = Texto("uTrib");
  prod.qTrib = Valor("qTrib");
  prod.vUnTrib = Numero("vUnTrib");
  prod.vFrete = Valor("vFrete");
  prod.vSeg = Valor("vSeg");
  prod.vDesc = Valor("vDesc");
  prod.vOutro = Valor("vOutro");
  prod.IndTot = CodigoLido(StrToindTot, Texto("indTot"));
  prod.xPed = Texto("xPed");
  prod.nItemPed = Texto("nItemPed");
  prod.nRECOPI = Texto("nRECOPI");
  prod.nFCI = Texto("nFCI");

  prod.gCred.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "gCred", "", i).empty(); ++i) {
    TgCredCollectionItem& g = prod.gCred.Add();
    g.cCredPresumido = Texto("cCredPresumido");
    g.pCredPresumido = Valor("pCredPresumido");
    g.vCredPresumido = Valor("vCredPresumido");
  }
  if (!Leitor.rExtrai(3, "infProdNFF").empty()) {
    prod.infProdNFF.cProdFisco = Texto("cProdFisco");
    prod.infProdNFF.cOperNFF = Texto("cOperNFF");
  }
  if (!Leitor.rExtrai(3, "infProdEmb").empty()) {
    prod.infProdEmb.xEmb = Texto("xEmb");
    prod.infProdEmb.qVolEmb = Valor("qVolEmb");
    prod.infProdEmb.uEmb = Texto("uEmb");
  }
  prod.NVE.Clear();
  // NVE is a repeated plain element, and Texto takes no index. So rExtrai picks the i-th
  // occurrence as if it were a group, and Texto then reads the element from that piece.
  for (int i = 1; !Leitor.rExtrai(3, "NVE", "", i).empty(); ++i) prod.NVE.Add().NVE = Texto("NVE");
  LerDI(prod);
  LerDetalhesProd(prod);
}

// Reads import declarations and their additions in two nested loops. The declaration's own fields
// come first, since the inner loop moves Grupo to level 4; the outer loop searches from level 2
// again, so the next DI is still found. A new DI starts with an empty adi list, so only prod.DI is
// cleared.
void TNFeR::LerDI(TProd& prod) {
  prod.DI.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "DI", "", i).empty(); ++i) {
    TDICollectionItem& di = prod.DI.Add();
    di.nDi = Texto("nDI");
    di.dDi = Data("dDI");
    di.xLocDesemb = Texto("xLocDesemb");
    di.UFDesemb = Texto("UFDesemb");
    di.dDesemb = Data("dDesemb");
    di.tpViaTransp = CodigoLido(StrToTipoViaTransp, Texto("tpViaTransp"));
    di.vAFRMM = Valor("vAFRMM");
    di.tpIntermedio = CodigoLido(StrToTipoIntermedio, Texto("tpIntermedio"));
    di.CNPJ = Texto("CNPJ");
    di.UFTerceiro = Texto("UFTerceiro");
    di.cExportador = Texto("cExportador");
    for (int j = 1; !Leitor.rExtrai(4, "adi", "", j).empty(); ++j) {
      TAdiCollectionItem& adi = di.adi.Add();
      adi.nAdicao = Inteiro("nAdicao");
      adi.nSeqAdi = Inteiro("nSeqAdic");
      adi.cFabricante = Texto("cFabricante");
      adi.vDescDI = Valor("vDescDI");
      adi.nDraw = Texto("nDraw");
    }
  }
}

// Reads the optional detail groups of prod at level 3. The lists are cleared even when their
// groups are absent; veicProd and comb are single objects and are left alone if missing.
void TNFeR::LerDetalhesProd(TProd& prod) {
  prod.detExport.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "detExport", "", i).empty(); ++i) {
    TdetExportCollectionItem& e = prod.detExport.Add();
    e.nDraw = Texto("nDraw");
    // nDraw belongs to detExport itself, so it must be read before exportInd becomes Grupo.
    if (!Leitor.rExtrai(4, "exportInd").empty()) {
      e.nRE = Texto("nRE");
      e.chNFe = Texto("chNFe");
      e.qExport = Valor("qExport");
    }
  }

  prod.rastro.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "rastro", "", i).empty(); ++i) {
    TrastroCollectionItem& r = prod.rastro.Add();
    r.nLote = Texto("nLote");
    r.qLote = Valor("qLote");
    r.dFab = Data("dFab");
    r.dVal = Data("dVal");
    r.cAgreg = Texto("cAgreg");
  }

  if (!Leitor.rExtrai(3, "veicProd").empty()) {
    TveicProd& v = prod.veicProd;
    v.tpOP = CodigoLido(StrTotpOP, Texto("tpOp"));
    v.chassi = Texto("chassi");
    v.cCor = Texto("cCor");
    v.xCor = Texto("xCor");
    v.pot = Texto("pot");
    v.Cilin = Texto("cilin");
    v.pesoL = Texto("pesoL");
    v.pesoB = Texto("pesoB");
    v.nSerie = Texto("nSerie");
    v.tpComb = Texto("tpComb");
    v.nMotor = Texto("nMotor");
    v.CMT = Texto("CMT");
    v.dist = Texto("dist");
    v.anoMod = Inteiro("anoMod");
    v.anoFab = Inteiro("anoFab");
    v.tpPint = Texto("tpPint");
    v.tpVeic = Inteiro("tpVeic");
    v.espVeic = Inteiro("espVeic");
    v.VIN = Texto("VIN");
    v.condVeic = CodigoLido(StrTocondVeic, Texto("condVeic"));
    v.cMod = Texto("cMod");
    v.cCorDENATRAN = Texto("cCorDENATRAN");
    v.lota = Inteiro("lota");
    v.tpRest = Inteiro("tpRest");
  }

  prod.med.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "med", "", i).empty(); ++i) {
    TmedCollectionItem& m = prod.med.Add();
    m.cProdANVISA = Texto("cProdANVISA");
    m.xMotivoIsencao = Texto("xMotivoIsencao");
    m.nLote = Texto("nLote");
    m.qLote = Valor("qLote");
    m.dFab = Data("dFab");
    m.dVal = Data("dVal");
    m.vPMC = Valor("vPMC");
  }

  prod.arma.Clear();
  for (int i = 1; !Leitor.rExtrai(3, "arma", "", i).empty(); ++i) {
    TarmaCollectionItem& a = prod.arma.Add();
    a.tpArma = CodigoLido(StrTotpArma, Texto("tpArma"));
    a.nSerie = Texto("nSerie");
    a.nCano = Texto("nCano");
    a.descr = Texto("descr");
  }

  if (!Leitor.rExtrai(3, "comb").empty()) LerComb(prod.comb);
}

// Expects comb at level 3 and as Grupo. Its direct fields are read before the first level 4
// extraction; after that the subgroups are taken one at a time so that their values land in their
// own objects.
void TNFeR::LerComb(TComb& comb) {
  comb.cProdANP = Inteiro("cProdANP");
  comb.pMixGN = Valor("pMixGN");
  comb.descANP = Texto("descANP");
  comb.pGLP = Valor("pGLP");
  comb.pGNn = Valor("pGNn");
  comb.pGNi = Valor("pGNi");
  comb.vPart = Valor("vPart");
  comb.CODIF = Esp("CODIF");
  comb.qTemp = Valor("qTemp");
  // The consumption state of the fuel itself, not the one of ICMSCons.
  comb.UFcons = Texto("UFCons", "ICMSCons");
  comb.pBio = Valor("pBio");
  comb.origComb.Clear();
  for (int i = 1; !Leitor.rExtrai(4, "origComb", "", i).empty(); ++i) {
    TorigCombCollectionItem& o = comb.origComb.Add();
    o.indImport = Texto("indImport");
    o.cUFOrig = Inteiro("cUFOrig");
    o.pOrig = Valor("pOrig");
  }
  if (!Leitor.rExtrai(4, "CIDE").empty()) {
    comb.CIDE.qBCProd = Valor("qBCProd");
    comb.CIDE.vAliqProd = Valor("vAliqProd");
    comb.CIDE.vCIDE = Valor("vCIDE");
  }
  if (!Leitor.rExtrai(4, "encerrante").empty()) {
    Tencerrante& e = comb.encerrante;
    e.nBico = Inteiro("nBico");
    e.nBomba = Inteiro("nBomba");
    e.nTanque = Inteiro("nTanque");
    e.vEncIni = Valor("vEncIni");
    e.vEncFin = Valor("vEncFin");
  }
  if (!Leitor.rExtrai(4, "ICMSComb").empty()) {
    comb.ICMS.vBCICMS = Valor("vBCICMS");
    comb.ICMS.vICMS = Valor("vICMS");
    comb.ICMS.vBCICMSST = Valor("vBCICMSST");
    comb.ICMS.vICMSST = Valor("vICMSST");
  }
  if (!Leitor.rExtrai(4, "ICMSInter").empty()) {
    comb.ICMSInter.vBCICMSSTDest = Valor("vBCICMSSTDest");
    comb.ICMSInter.vICMSSTDest = Valor("vICMSSTDest");
  }
  if (!Leitor.rExtrai(4, "ICMSCons").empty()) {
    comb.ICMSCons.vBCICMSSTCons = Valor("vBCICMSSTCons");
    comb.ICMSCons.vICMSSTCons = Valor("vICMSSTCons");
    comb.ICMSCons.UFcons = Texto("UFcons");
  }
}

// One reader for the three adjustments that the state, municipal and federal rates share. The
// caller must have read the rate group's own fields already, since Grupo can end up at level 6. An
// absent adjustment leaves its values unchanged.
void TNFeR::LerAjustesIBSCBS(TgDif& dif, TgDevTrib& devTrib, TgRed& red) {
  // Level 5 holds the rate group (gIBSUF, gIBSMun or gCBS).
  if (!Leitor.rExtrai(6, "gDif").empty()) {
    dif.pDif = Valor("pDif");
    dif.vDif = Valor("vDif");
  }
  if (!Leitor.rExtrai(6, "gDevTrib").empty()) devTrib.vDevTrib = Valor("vDevTrib");
  if (!Leitor.rExtrai(6, "gRed").empty()) {
    red.pRedAliq = Valor("pRedAliq");
    red.pAliqEfet = Valor("pAliqEfet");
  }
}

// Expects IBSCBS at level 3 and as Grupo. CST and cClassTrib are kept as text because their
// leading zeros count, as in CST 000.
void TNFeR::LerIBSCBS(TIBSCBS& g) {
  g.CST = Texto("CST");
  g.cClassTrib = Texto("cClassTrib");
  g.indDoacao = Texto("indDoacao");
  if (Leitor.rExtrai(4, "gIBSCBS").empty()) return;
  TgIBSCBS& t = g.gIBSCBS;
  t.vBC = Valor("vBC");
  t.vIBS = Valor("vIBS");
  if (!Leitor.rExtrai(5, "gIBSUF").empty()) {
    t.gIBSUF.pIBSUF = Valor("pIBSUF");
    t.gIBSUF.vIBSUF = Valor("vIBSUF");
    LerAjustesIBSCBS(t.gIBSUF.gDif, t.gIBSUF.gDevTrib, t.gIBSUF.gRed);
  }
  // Grupo may still be at level 6 after LerAjustesIBSCBS, yet no step back is needed: this
  // extraction starts from gIBSCBS at level 4.
  if (!Leitor.rExtrai(5, "gIBSMun").empty()) {
    t.gIBSMun.pIBSMun = Valor("pIBSMun");
    t.gIBSMun.vIBSMun = Valor("vIBSMun");
    LerAjustesIBSCBS(t.gIBSMun.gDif, t.gIBSMun.gDevTrib, t.gIBSMun.gRed);
  }
  if (!Leitor.rExtrai(5, "gCBS").empty()) {
    t.gCBS.pCBS = Valor("pCBS");
    t.gCBS.vCBS = Valor("vCBS");
    LerAjustesIBSCBS(t.gCBS.gDif, t.gCBS.gDevTrib, t.gCBS.gRed);
  }
}

// imposto is level 2 and its taxes are level 3. LerICMS, LerIPI, LerIBSCBS and LerISSQN count on
// that and are called with their group as Grupo. A tax that is missing keeps the item's defaults.
void TNFeR::LerImposto(TDetCollectionItem& det) {
  if (Leitor.rExtrai(2, "imposto").empty()) return;
  TImposto& imposto = det.Imposto;
  imposto.vTotTrib = Valor("vTotTrib");

  if (!Leitor.rExtrai(3, "ICMS").empty()) LerICMS(imposto.ICMS);

  if (!Leitor.rExtrai(3, "ICMSUFDest").empty()) {
    TICMSUFDest& u = imposto.ICMSUFDest;
    u.vBCUFDest = Valor("vBCUFDest");
    u.vBCFCPUFDest = Valor("vBCFCPUFDest");
    u.pFCPUFDest = Valor("pFCPUFDest");
    u.pICMSUFDest = Valor("pICMSUFDest");
    u.pICMSInter = Valor("pICMSInter");
    u.pICMSInterPart = Valor("pICMSInterPart");
    u.vFCPUFDest = Valor("vFCPUFDest");
    u.vICMSUFDest = Valor("vICMSUFDest");
    u.vICMSUFRemet = Valor("vICMSUFRemet");
  }

  if (!Leitor.rExtrai(3, "IPI").empty()) LerIPI(imposto.IPI);

  if (!Leitor.rExtrai(3, "II").empty()) {
    imposto.II.vBc = Valor("vBC");
    imposto.II.vDespAdu = Valor("vDespAdu");
    imposto.II.vII = Valor("vII");
    imposto.II.vIOF = Valor("vIOF");
  }

  // No test here, because PIS, PISST, COFINS and COFINSST are level 3 groups of their own, which
  // LerPISCOFINS looks up itself.
  LerPISCOFINS(imposto);

  if (!Leitor.rExtrai(3, "IBSCBS").empty()) LerIBSCBS(imposto.IBSCBS);

  if (!Leitor.rExtrai(3, "ISSQN").empty()) LerISSQN(imposto.ISSQN);
}

// The ICMS group wraps one inner group named after the tax situation, such as ICMS00 or ICMSSN102.
// That inner group is not extracted: the fields are looked up by name in the ICMS text, so one
// list serves the different kinds, and fields the actual kind lacks become 0, empty or the code's
// fallback.
void TNFeR::LerICMS(TICMS& icms) {
  // The text is needed again at the end, where the inner group's name decides between CST
  // variants.
  const std::string grupo = Leitor.Grupo;
  icms.orig = CodigoLido(StrToOrig, Texto("orig"));
  // A group without CST (the Simples Nacional ones) keeps the first CST.
  const std::string cst = Texto("CST");
  icms.CST = cst.empty() ? TCSTIcms::cst00 : CodigoLido(StrToCSTICMS, cst);
  // The layout has no CSOSN 0, so 0 means that the element is absent; 102 goes back to the text
  // "102" for the table lookup.
  const int csosn = Inteiro("CSOSN");
  icms.CSOSN =
      csosn == 0 ? TCSOSNIcms::csosnVazio : CodigoLido(StrToCSOSNIcms, std::to_string(csosn));
  icms.modBC = CodigoLido(StrTomodBC, Texto("modBC"));
  icms.pRedBC = Valor("pRedBC");
  icms.vBC = Valor("vBC");
  icms.pICMS = Valor("pICMS");
  icms.vICMSOp = Valor("vICMSOp");
  icms.pDif = Valor("pDif");
  icms.vICMSDif = Valor("vICMSDif");
  icms.vICMS = Valor("vICMS");
  icms.vBCFCP = Valor("vBCFCP");
  icms.pFCP = Valor("pFCP");
  icms.vFCP = Valor("vFCP");
  icms.modBCST = CodigoLido(StrTomodBCST, Texto("modBCST"));
  icms.pMVAST = Valor("pMVAST");
  icms.pRedBCST = Valor("pRedBCST");
  icms.vBCST = Valor("vBCST");
  icms.pICMSST = Valor("pICMSST");
  icms.vICMSST = Valor("vICMSST");
  icms.vBCFCPST = Valor("vBCFCPST");
  icms.pFCPST = Valor("pFCPST");
  icms.vFCPST = Valor("vFCPST");
  icms.UFST = Texto("UFST");
  icms.pBCOp = Valor("pBCOp");
  icms.vBCSTRet = Valor("vBCSTRet");
  icms.vICMSSTRet = Valor("vICMSSTRet");
  icms.vICMSDeson = Valor("vICMSDeson");
  icms.vBCFCPSTRet = Valor("vBCFCPSTRet");
  icms.pFCPSTRet = Valor("pFCPSTRet");
  icms.vFCPSTRet = Valor("vFCPSTRet");
  icms.pST = Valor("pST");
  icms.motDesICMS = CodigoLido(StrTomotDesICMS, Texto("motDesICMS"));
  icms.pCredSN = Valor("pCredSN");
  icms.vCredICMSSN = Valor("vCredICMSSN");
  icms.vBCSTDest = Valor("vBCSTDest");
  icms.vICMSSTDest = Valor("vICMSSTDest");
  icms.pRedBCEfet = Valor("pRedBCEfet");
  icms.vBCEfet = Valor("vBCEfet");
  icms.pICMSEfet = Valor("pICMSEfet");
  icms.vICMSEfet = Valor("vICMSEfet");
  icms.cBenefRBC = Texto("cBenefRBC");
  icms.indDeduzDeson = Texto("indDeduzDeson");
  icms.vICMSSTDeson = Valor("vICMSSTDeson");
  icms.motDesICMSST = CodigoLido(StrTomotDesICMS, Texto("motDesICMSST"));
  icms.pFCPDif = Valor("pFCPDif");
  icms.vFCPDif = Valor("vFCPDif");
  icms.vFCPEfet = Valor("vFCPEfet");
  icms.vICMSSubstituto = Valor("vICMSSubstituto");
  icms.qBCMono = Valor("qBCMono");
  icms.adRemICMS = Valor("adRemICMS");
  icms.vICMSMono = Valor("vICMSMono");
  icms.qBCMonoReten = Valor("qBCMonoReten");
  icms.adRemICMSReten = Valor("adRemICMSReten");
  icms.vICMSMonoReten = Valor("vICMSMonoReten");
  icms.pRedAdRem = Valor("pRedAdRem");
  icms.motRedAdRem = Texto("motRedAdRem");
  icms.vICMSMonoOp = Valor("vICMSMonoOp");
  icms.vICMSMonoDif = Valor("vICMSMonoDif");
  icms.qBCMonoDif = Valor("qBCMonoDif");
  icms.adRemICMSDif = Valor("adRemICMSDif");
  icms.qBCMonoRet = Valor("qBCMonoRet");
  icms.adRemICMSRet = Valor("adRemICMSRet");
  icms.vICMSMonoRet = Valor("vICMSMonoRet");

  // The partition and the repass groups share their CST codes with the
  // plain groups; the group name tells them apart.
  if (ContemGrupo(grupo, "ICMSPart")) {
    // CST 10 inside ICMSPart becomes cstPart10, while in a plain group it stays cst10. The second
    // test cannot undo the first, as cstPart10 is not cst90.
    if (icms.CST == TCSTIcms::cst10) icms.CST = TCSTIcms::cstPart10;
    if (icms.CST == TCSTIcms::cst90) icms.CST = TCSTIcms::cstPart90;
  } else if (ContemGrupo(grupo, "ICMSST")) {
    // In the repass group 41 becomes cstRep41 and 60 becomes cstRep60; another code stays as read.
    if (icms.CST == TCSTIcms::cst41) icms.CST = TCSTIcms::cstRep41;
    if (icms.CST == TCSTIcms::cst60) icms.CST = TCSTIcms::cstRep60;
  }
}

// Needs IPI at level 3 and as Grupo, and Ide.tpNF already read, because the starting CST depends
// on it. That starting value lasts only if neither IPITrib nor IPINT is present.
void TNFeR::LerIPI(TIPI& ipi) {
  ipi.clEnq = Texto("clEnq");
  ipi.CNPJProd = Texto("CNPJProd");
  ipi.cSelo = Texto("cSelo");
  ipi.qSelo = Inteiro("qSelo");
  ipi.cEnq = Texto("cEnq");
  ipi.CST = NFe->Ide.tpNF == TTipoNFe::tnEntrada ? TCstIpi::ipi53 : TCstIpi::ipi03;
  if (!Leitor.rExtrai(4, "IPITrib").empty()) {
    ipi.CST = CodigoLido(StrToCSTIPI, Texto("CST"));
    ipi.vBC = Valor("vBC");
    ipi.qUnid = Valor("qUnid");
    ipi.vUnid = Valor("vUnid");
    ipi.pIPI = Valor("pIPI");
    ipi.vIPI = Valor("vIPI");
  }
  // IPINT carries a CST and no amounts, so base, rate and value keep what the item had.
  if (!Leitor.rExtrai(4, "IPINT").empty()) ipi.CST = CodigoLido(StrToCSTIPI, Texto("CST"));
}

// As with ICMS, the inner groups (PISAliq, PISQtde and so on) are not extracted; the tags are
// looked up in PIS or COFINS. Tax by percentage fills vBC and the rate, tax by quantity fills
// qBCProd and vAliqProd, and the pair not used becomes 0.
void TNFeR::LerPISCOFINS(TImposto& imposto) {
  if (!Leitor.rExtrai(3, "PIS").empty()) {
    TPIS& p = imposto.PIS;
    p.CST = CodigoLido(StrToCSTPIS, Texto("CST"));
    p.vBC = Valor("vBC");
    p.pPIS = Valor("pPIS");
    p.qBCProd = Valor("qBCProd");
    p.vAliqProd = Valor("vAliqProd");
    p.vPIS = Valor("vPIS");
  }
  // PISST is its own level 3 group beside PIS, so its vBC and vPIS do not mix with those above.
  if (!Leitor.rExtrai(3, "PISST").empty()) {
    TPISST& p = imposto.PISST;
    p.vBc = Valor("vBC");
    p.pPis = Valor("pPIS");
    p.qBCProd = Valor("qBCProd");
    p.vAliqProd = Valor("vAliqProd");
    p.vPIS = Valor("vPIS");
    p.indSomaPISST = Texto("indSomaPISST");
  }
  if (!Leitor.rExtrai(3, "COFINS").empty()) {
    TCOFINS& c = imposto.COFINS;
    c.CST = CodigoLido(StrToCSTCOFINS, Texto("CST"));
    c.vBC = Valor("vBC");
    c.pCOFINS = Valor("pCOFINS");
    c.qBCProd = Valor("qBCProd");
    c.vAliqProd = Valor("vAliqProd");
    c.vCOFINS = Valor("vCOFINS");
  }
  if (!Leitor.rExtrai(3, "COFINSST").empty()) {
    TCOFINSST& c = imposto.COFINSST;
    c.vBC = Valor("vBC");
    c.pCOFINS = Valor("pCOFINS");
    c.qBCProd = Valor("qBCProd");
    c.vAliqProd = Valor("vAliqProd");
    c.vCOFINS = Valor("vCOFINS");
    c.indSomaCOFINSST = Texto("indSomaCOFINSST");
  }
}

// Expects ISSQN as Grupo. Unlike in ISSQNtot, the deduction, discount and retention fields are
// read without a layout test, so they become 0 where an older document lacks them. An absent cPais
// stays 0 too, with no default country.
void TNFeR::LerISSQN(TISSQN& issqn) {
  issqn.vBC = Valor("vBC");
  issqn.vAliq = Valor("vAliq");
  issqn.vISSQN = Valor("vISSQN");
  issqn.cMunFG = Inteiro("cMunFG");
  issqn.cListServ = Texto("cListServ");
  issqn.cSitTrib = CodigoLido(StrToISSQNcSitTrib, Texto("cSitTrib"));
  issqn.vDeducao = Valor("vDeducao");
  issqn.vOutro = Valor("vOutro");
  issqn.vDescIncond = Valor("vDescIncond");
  issqn.vDescCond = Valor("vDescCond");
  issqn.vISSRet = Valor("vISSRet");
  issqn.indISS = CodigoLido(StrToindISS, Texto("indISS"));
  issqn.cServico = Texto("cServico");
  issqn.cMun = Inteiro("cMun");
  issqn.cPais = Inteiro("cPais");
  issqn.nProcesso = Texto("nProcesso");
  issqn.indIncentivo = CodigoLido(StrToindIncentivo, Texto("indIncentivo"));
}

}  // namespace balcao
