/*
 * Copies the elements of an NF-e XML text into a TNFe, group by group. SetXMLString puts the text
 * into Leitor.Arquivo and runs LerXml, which calls the group readers in a fixed order. They share
 * Leitor.Grupo, the group in which the typed reads look, and Leitor.Nivel, the group last
 * extracted at a given depth. rExtrai moves Grupo, so a group's own fields are read before its
 * subgroups. LerIdentificacao has to come first, because it sets FVersao, on which the
 * layout-dependent fields rest.
 */
#include "fiscal/xml/NFeR.h"

#include <charconv>

#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeRTexto.h"

namespace balcao {

namespace {

// A layout version attribute such as "4.00" (a comma also accepted); false
// for anything that is not a plain number.
bool LerVersao(const std::string& texto, double& versao) {
  std::string t = Trim(texto);
  // std::from_chars accepts only the point as decimal mark, whatever the locale, so "4,00" has to
  // become "4.00" before it is parsed.
  for (char& c : t)
    if (c == ',') c = '.';
  if (t.empty()) return false;
  const char* fim = t.data() + t.size();
  const auto [resto, erro] = std::from_chars(t.data(), fim, versao);
  // Requiring the end of the text refuses trailing characters: "4.00a" parses as 4 but stops at
  // the "a". versao has been written by then, so it counts only when the result is true.
  return erro == std::errc() && resto == fim;
}

}  // namespace

// Keeps only the address of AOwner, so the document must outlive the reader.
TNFeR::TNFeR(TNFe& AOwner) : NFe(&AOwner) {}

// The reader lives for this one call. LerXml's result needs no test, since it can only be true:
// failures leave as exceptions and pass through to the caller.
void SetXMLString(TNFe& nfe, const std::string& AValue) {
  TNFeR leitor(nfe);
  leitor.Leitor.Arquivo = AValue;
  leitor.LerXml();
}

// parada goes straight on to the reader. LerComb gives one to keep the fuel's own UFCons apart
// from the one inside ICMSCons; the other calls leave it empty.
std::string TNFeR::Texto(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcStr, tag, parada).AsString();
}

std::string TNFeR::Esp(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcEsp, tag, parada).AsString();
}

// Leading zeros are lost: a CEP of 01234000 is stored as 1234000. An absent element gives 0, so a
// caller that cares about absence tests for 0.
int TNFeR::Inteiro(const std::string& tag, const std::string& parada) {
  return static_cast<int>(Leitor.rCampo(TTipoCampo::tcInt, tag, parada).AsInteger());
}

Currency TNFeR::Valor(const std::string& tag, const std::string& parada) {
  return Leitor.rValor(tag, parada);
}

// Double instead of Currency, for unit prices, to which the layout allows more than four decimals,
// and for the sugar cane totals.
double TNFeR::Numero(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcDe10, tag, parada).AsDouble();
}

TDateTime TNFeR::Data(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcDat, tag, parada).AsDateTime();
}

TDateTime TNFeR::DataHora(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcDatHor, tag, parada).AsDateTime();
}

TDateTime TNFeR::Hora(const std::string& tag, const std::string& parada) {
  return Leitor.rCampo(TTipoCampo::tcHor, tag, parada).AsDateTime();
}

// Changes only Grupo; the stored levels stay as they are. Needed after a deeper rExtrai when
// elements of the outer group are still to be read. at() throws for a level outside the list, a
// negative one included.
void TNFeR::VoltarAoGrupo(int nivel) {
  Leitor.Grupo = Leitor.Nivel.at(static_cast<std::size_t>(nivel));
}

// Two dependencies fix the order: LerIdentificacao sets the version that Layout compares, and
// LerIde sets Ide.tpNF, which LerIPI uses while LerItens runs. An exception in a step ends the run
// and keeps what earlier steps stored.
bool TNFeR::LerXml() {
  LerIdentificacao();
  LerIde();
  LerEmit();
  LerAvulsa();
  LerDest();
  LerLocais();
  LerAutXML();
  LerItens();
  LerTotal();
  LerTransp();
  LerCobr();
  LerPag();
  LerInfAdic();
  LerExportaCompraCana();
  LerInfIntermedRespTec();
  LerSignature();
  LerInfNFeSupl();
  LerProtNFe();
  return true;
}

void TNFeR::LerIdentificacao() {
  // The attributes are looked up in Grupo, so it must first cover the whole text.
  Leitor.Grupo = Leitor.Arquivo;

  const std::string id = Leitor.rAtributo("Id=", "infNFe").AsString();
  // An Id counts as present only if it holds a digit: "NFe" alone is refused. The value is stored
  // complete, prefix included.
  if (OnlyNumber(id).empty()) throw EDFeException("Não encontrei o atributo: Id");
  NFe->infNFe.ID = id;

  if (!LerVersao(Leitor.rAtributo("versao=", "infNFe").AsString(), FVersao))
    throw EDFeException("Não encontrei o atributo: versao");
  NFe->infNFe.SetVersao(FVersao);
}

// Layout(3.00) holds for 3.10 and 4.00 but not for 2.00, so the fields behind it stay untouched
// for a 2.00 document.
void TNFeR::LerIde() {
  if (Leitor.rExtrai(1, "ide").empty()) return;
  TIde& ide = NFe->Ide;
  ide.cUF = Inteiro("cUF");
  ide.cNF = Inteiro("cNF");
  // A numeric code of 0 is kept apart from "not informed" so that a
  // regenerated key keeps it.
  if (ide.cNF == 0) ide.cNF = -2;
  ide.natOp = Texto("natOp");
  ide.indPag = CodigoLido(StrToIndpag, Texto("indPag"));
  ide.modelo = Inteiro("mod");
  ide.serie = Inteiro("serie");
  ide.nNF = Inteiro("nNF");
  // Newer layouts carry date and time in one element, so hSaiEnt is not set on that path; older
  // ones send the exit time separately.
  if (Layout(3.00)) {
    ide.dEmi = DataHora("dhEmi");
    ide.dSaiEnt = DataHora("dhSaiEnt");
  } else {
    ide.dEmi = Data("dEmi");
    ide.dSaiEnt = Data("dSaiEnt");
    ide.hSaiEnt = Hora("hSaiEnt");
  }
  ide.tpNF = CodigoLido(StrToTpNF, Texto("tpNF"));
  if (Layout(3.00)) ide.idDest = CodigoLido(StrToDestinoOperacao, Texto("idDest"));
  ide.cMunFG = Inteiro("cMunFG");
  ide.tpImp = CodigoLido(StrToTpImp, Texto("tpImp"));
  ide.tpEmis = CodigoLido(StrToTpEmis, Texto("tpEmis"));
  ide.cDV = Inteiro("cDV");
  ide.tpAmb = CodigoLido(StrToTpAmb, Texto("tpAmb"));
  ide.finNFe = CodigoLido(StrToFinNFe, Texto("finNFe"));
  if (Layout(3.00)) {
    ide.indFinal = CodigoLido(StrToConsumidorFinal, Texto("indFinal"));
    ide.indPres = CodigoLido(StrToPresencaComprador, Texto("indPres"));
  }
  if (Layout(4.00)) ide.indIntermed = Texto("indIntermed");
  ide.procEmi = CodigoLido(StrToprocEmi, Texto("procEmi"));
  ide.verProc = Texto("verProc");
  ide.dhCont = DataHora("dhCont");
  ide.xJust = Texto("xJust");
  // Comes last because it moves Grupo down into the NFref groups; a read of ide's own elements
  // after it would look in the wrong place.
  LerNFref();
}

// Rebuilds the list of referenced documents. By the layout an NFref holds one kind of reference,
// so the fields of the other kinds are read as empty or keep the new item's defaults.
void TNFeR::LerNFref() {
  TNFrefCollection& refs = NFe->Ide.NFref;
  refs.Clear();
  // Items are counted from 1, and rExtrai returns an empty text past the last one, which ends the
  // loop. The other repeated groups are read the same way.
  for (int i = 1; !Leitor.rExtrai(2, "NFref", "", i).empty(); ++i) {
    TNFrefCollectionItem& ref = refs.Add();
    ref.refNFe = Esp("refNFe");
    ref.refNFeSig = Esp("refNFeSig");
    if (!Leitor.rExtrai(3, "refNF").empty()) {
      // Goes back to the NFref group, whose text still contains the refNF elements, so the level 3
      // extraction serves only as a presence test.
      VoltarAoGrupo(2);
      ref.RefNF.cUF = Inteiro("cUF");
      ref.RefNF.AAMM = Esp("AAMM");
      ref.RefNF.CNPJ = Esp("CNPJ");
      ref.RefNF.modelo = Inteiro("mod");
      ref.RefNF.serie = Inteiro("serie");
      ref.RefNF.nNF = Inteiro("nNF");
    }
    VoltarAoGrupo(2);
    if (!Leitor.rExtrai(3, "refNFP").empty()) {
      VoltarAoGrupo(2);
      ref.RefNFP.cUF = Inteiro("cUF");
      ref.RefNFP.AAMM = Esp("AAMM");
      ref.RefNFP.CNPJCPF = Leitor.rCampoCNPJCPF();
      ref.RefNFP.IE = Esp("IE");
      ref.RefNFP.modelo = Texto("mod");
      ref.RefNFP.serie = Inteiro("serie");
      ref.RefNFP.nNF = Inteiro("nNF");
    }
    // refCTe is a direct child of NFref, so Grupo must not stay at the refNFP tried above.
    VoltarAoGrupo(2);
    ref.refCTe = Esp("refCTe");
    if (!Leitor.rExtrai(3, "refECF").empty()) {
      ref.RefECF.modelo = CodigoLido(StrToECFModRef, Texto("mod"));
      ref.RefECF.nECF = Texto("nECF");
      ref.RefECF.nCOO = Texto("nCOO");
    }
  }
}

namespace {

// enderEmit and enderDest: a missing country is Brazil.
void LerEndereco(TLeitor& leitor, TEnderecoCampos& e) {
  // Local forms of Texto and Inteiro, which are private to TNFeR. They read from Grupo, so the
  // caller extracts enderEmit or enderDest first.
  auto texto = [&](const char* tag) { return leitor.rCampo(TTipoCampo::tcStr, tag).AsString(); };
  auto inteiro = [&](const char* tag) {
    return static_cast<int>(leitor.rCampo(TTipoCampo::tcInt, tag).AsInteger());
  };
  e.xLgr = texto("xLgr");
  e.nro = texto("nro");
  e.xCpl = texto("xCpl");
  e.xBairro = texto("xBairro");
  e.cMun = inteiro("cMun");
  e.xMun = texto("xMun");
  e.UF = texto("UF");
  e.CEP = inteiro("CEP");
  e.cPais = inteiro("cPais");
  if (e.cPais == 0) e.cPais = kCodigoPaisBrasil;
  e.xPais = texto("xPais");
  if (e.xPais.empty()) e.xPais = "BRASIL";
  e.fone = texto("fone");
}

}  // namespace

// The address is extracted last, since rExtrai(2) leaves Grupo inside enderEmit, where CRT and the
// other issuer fields could no longer be found.
void TNFeR::LerEmit() {
  if (Leitor.rExtrai(1, "emit").empty()) return;
  TEmit& emit = NFe->Emit;
  emit.CNPJCPF = Leitor.rCampoCNPJCPF();
  emit.xNome = Texto("xNome");
  emit.xFant = Texto("xFant");
  emit.IE = Texto("IE");
  emit.IEST = Texto("IEST");
  emit.IM = Texto("IM");
  emit.CNAE = Texto("CNAE");
  emit.CRT = CodigoLido(StrToCRT, Texto("CRT"));
  if (!Leitor.rExtrai(2, "enderEmit").empty()) LerEndereco(Leitor, emit.EnderEmit);
}

void TNFeR::LerAvulsa() {
  if (Leitor.rExtrai(1, "avulsa").empty()) return;
  TAvulsa& avulsa = NFe->Avulsa;
  avulsa.CNPJ = Texto("CNPJ");
  avulsa.xOrgao = Texto("xOrgao");
  avulsa.matr = Texto("matr");
  avulsa.xAgente = Texto("xAgente");
  avulsa.fone = Texto("fone");
  avulsa.UF = Texto("UF");
  avulsa.nDAR = Texto("nDAR");
  avulsa.dEmi = Data("dEmi");
  avulsa.vDAR = Valor("vDAR");
  avulsa.repEmi = Texto("repEmi");
  avulsa.dPag = Data("dPag");
}

void TNFeR::LerDest() {
  TDest& dest = NFe->Dest;
  // A sale without an identified buyer has no dest group: only indIEDest is then set, and the
  // other fields of Dest keep their values. Below layout 3.00 a dest that is present leaves
  // indIEDest untouched.
  if (Leitor.rExtrai(1, "dest").empty()) {
    dest.indIEDest = TindIEDest::inNaoContribuinte;
    return;
  }
  dest.CNPJCPF = Leitor.rCampoCNPJCPF();
  if (Layout(3.00)) dest.idEstrangeiro = Texto("idEstrangeiro");
  dest.xNome = Texto("xNome");
  if (Layout(3.00)) {
    // Absent, it is read as the only value every document may carry.
    const std::string indIEDest = Texto("indIEDest");
    dest.indIEDest =
        indIEDest.empty() ? TindIEDest::inNaoContribuinte : CodigoLido(StrToindIEDest, indIEDest);
  }
  dest.IE = Texto("IE");
  dest.ISUF = Texto("ISUF");
  if (Layout(3.00)) dest.IM = Texto("IM");
  dest.Email = Texto("email");
  if (!Leitor.rExtrai(2, "enderDest").empty()) LerEndereco(Leitor, dest.EnderDest);
}

void TNFeR::LerLocais() {
  // A return in here leaves only the lambda, so a missing retirada does not stop entrega from
  // being read. Unlike LerEndereco, no country is filled in: an absent cPais stays 0.
  auto lerLocal = [this](const char* grupo, TLocalCampos& local) {
    if (Leitor.rExtrai(1, grupo).empty()) return;
    local.CNPJCPF = Leitor.rCampoCNPJCPF();
    local.xNome = Texto("xNome");
    local.xLgr = Texto("xLgr");
    local.nro = Texto("nro");
    local.xCpl = Texto("xCpl");
    local.xBairro = Texto("xBairro");
    local.cMun = Inteiro("cMun");
    local.xMun = Texto("xMun");
    local.UF = Texto("UF");
    local.CEP = Inteiro("CEP");
    local.cPais = Inteiro("cPais");
    local.xPais = Texto("xPais");
    local.fone = Texto("fone");
    local.Email = Texto("email");
    local.IE = Texto("IE");
  };
  lerLocal("retirada", NFe->Retirada);
  lerLocal("entrega", NFe->Entrega);
}

// Clearing comes before the search, so a document without autXML ends with an empty list instead
// of the previous one.
void TNFeR::LerAutXML() {
  NFe->autXML.Clear();
  for (int i = 1; !Leitor.rExtrai(1, "autXML", "", i).empty(); ++i)
    NFe->autXML.Add().CNPJCPF = Leitor.rCampoCNPJCPF();
}

// Names such as vBC, vPIS and vOutro occur in both ICMSTot and ISSQNtot; extracting the subgroup
// first is what keeps the two apart.
void TNFeR::LerTotal() {
  if (Leitor.rExtrai(1, "total").empty()) return;
  TTotal& total = NFe->Total;
  if (!Leitor.rExtrai(2, "ICMSTot").empty()) {
    TICMSTot& t = total.ICMSTot;
    t.vBC = Valor("vBC");
    t.vICMS = Valor("vICMS");
    t.vICMSDeson = Valor("vICMSDeson");
    t.vFCPUFDest = Valor("vFCPUFDest");
    t.vICMSUFDest = Valor("vICMSUFDest");
    t.vICMSUFRemet = Valor("vICMSUFRemet");
    t.vFCP = Valor("vFCP");
    t.vBCST = Valor("vBCST");
    t.vST = Valor("vST");
    t.vFCPST = Valor("vFCPST");
    t.vFCPSTRet = Valor("vFCPSTRet");
    t.qBCMono = Valor("qBCMono");
    t.vICMSMono = Valor("vICMSMono");
    t.qBCMonoReten = Valor("qBCMonoReten");
    t.vICMSMonoReten = Valor("vICMSMonoReten");
    t.qBCMonoRet = Valor("qBCMonoRet");
    t.vICMSMonoRet = Valor("vICMSMonoRet");
    t.vProd = Valor("vProd");
    t.vFrete = Valor("vFrete");
    t.vSeg = Valor("vSeg");
    t.vDesc = Valor("vDesc");
    t.vII = Valor("vII");
    t.vIPI = Valor("vIPI");
    t.vIPIDevol = Valor("vIPIDevol");
    t.vPIS = Valor("vPIS");
    t.vCOFINS = Valor("vCOFINS");
    t.vOutro = Valor("vOutro");
    t.vNF = Valor("vNF");
    t.vTotTrib = Valor("vTotTrib");
  }
  if (!Leitor.rExtrai(2, "ISSQNtot").empty()) {
    TISSQNtot& t = total.ISSQNtot;
    t.vServ = Valor("vServ");
    t.vBC = Valor("vBC");
    t.vISS = Valor("vISS");
    t.vPIS = Valor("vPIS");
    t.vCOFINS = Valor("vCOFINS");
    if (Layout(3.00)) {
      t.dCompet = Data("dCompet");
      t.vDeducao = Valor("vDeducao");
      t.vOutro = Valor("vOutro");
      t.vDescIncond = Valor("vDescIncond");
      t.vDescCond = Valor("vDescCond");
      t.vISSRet = Valor("vISSRet");
      t.cRegTrib = CodigoLido(StrToRegTribISSQN, Texto("cRegTrib"));
    }
  }
  if (!Leitor.rExtrai(2, "retTrib").empty()) {
    TretTrib& t = total.retTrib;
    t.vRetPIS = Valor("vRetPIS");
    t.vRetCOFINS = Valor("vRetCOFINS");
    t.vRetCSLL = Valor("vRetCSLL");
    t.vBCIRRF = Valor("vBCIRRF");
    t.vIRRF = Valor("vIRRF");
    t.vBCRetPrev = Valor("vBCRetPrev");
    t.vRetPrev = Valor("vRetPrev");
  }
  if (!Leitor.rExtrai(2, "IBSCBSTot").empty()) {
    TIBSCBSTot& t = total.IBSCBSTot;
    t.vBCIBSCBS = Valor("vBCIBSCBS");
    // vIBS and the credits are read while Grupo is gIBS. The state and municipal parts both use
    // vDif and vDevTrib, so a level 4 extraction has to tell them apart.
    if (!Leitor.rExtrai(3, "gIBS").empty()) {
      t.gIBS.vIBS = Valor("vIBS");
      t.gIBS.vCredPres = Valor("vCredPres");
      t.gIBS.vCredPresCondSus = Valor("vCredPresCondSus");
      if (!Leitor.rExtrai(4, "gIBSUF").empty()) {
        t.gIBS.gIBSUF.vDif = Valor("vDif");
        t.gIBS.gIBSUF.vDevTrib = Valor("vDevTrib");
        t.gIBS.gIBSUF.vIBSUF = Valor("vIBSUF");
      }
      if (!Leitor.rExtrai(4, "gIBSMun").empty()) {
        t.gIBS.gIBSMun.vDif = Valor("vDif");
        t.gIBS.gIBSMun.vDevTrib = Valor("vDevTrib");
        t.gIBS.gIBSMun.vIBSMun = Valor("vIBSMun");
      }
    }
    // A level 3 extraction searches the level 2 group again, so gCBS is found although Grupo may
    // still be inside gIBSMun.
    if (!Leitor.rExtrai(3, "gCBS").empty()) {
      t.gCBS.vDif = Valor("vDif");
      t.gCBS.vDevTrib = Valor("vDevTrib");
      t.gCBS.vCBS = Valor("vCBS");
      t.gCBS.vCredPres = Valor("vCredPres");
      t.gCBS.vCredPresCondSus = Valor("vCredPresCondSus");
    }
  }
}

// The lists are cleared only once transp is known to exist, so a text without the group leaves
// trailers and volumes as they were.
void TNFeR::LerTransp() {
  if (Leitor.rExtrai(1, "transp").empty()) return;
  TTransp& transp = NFe->Transp;
  transp.modFrete = CodigoLido(StrTomodFrete, Texto("modFrete"));
  transp.vagao = Texto("vagao");
  transp.balsa = Texto("balsa");
  if (!Leitor.rExtrai(2, "transporta").empty()) {
    TTransporta& t = transp.Transporta;
    t.CNPJCPF = Leitor.rCampoCNPJCPF();
    t.xNome = Texto("xNome");
    t.IE = Texto("IE");
    t.xEnder = Texto("xEnder");
    t.xMun = Texto("xMun");
    t.UF = Texto("UF");
  }
  if (!Leitor.rExtrai(2, "retTransp").empty()) {
    TretTransp& t = transp.retTransp;
    t.vServ = Valor("vServ");
    t.vBCRet = Valor("vBCRet");
    t.pICMSRet = Valor("pICMSRet");
    t.vICMSRet = Valor("vICMSRet");
    t.CFOP = Esp("CFOP");
    t.cMunFG = Inteiro("cMunFG");
  }
  auto lerPlaca = [this](TPlacaCampos& p) {
    p.placa = Texto("placa");
    p.UF = Texto("UF");
    p.RNTC = Texto("RNTC");
  };
  if (!Leitor.rExtrai(2, "veicTransp").empty()) lerPlaca(transp.veicTransp);
  transp.Reboque.Clear();
  for (int i = 1; !Leitor.rExtrai(2, "reboque", "", i).empty(); ++i) lerPlaca(transp.Reboque.Add());
  transp.Vol.Clear();
  for (int i = 1; !Leitor.rExtrai(2, "vol", "", i).empty(); ++i) {
    TVolCollectionItem& vol = transp.Vol.Add();
    vol.qVol = Inteiro("qVol");
    vol.esp = Texto("esp");
    vol.marca = Texto("marca");
    vol.nVol = Texto("nVol");
    vol.pesoL = Valor("pesoL");
    vol.pesoB = Valor("pesoB");
    // Runs after the volume's own fields because it moves Grupo to level 3. The volume was just
    // added, so its seal list needs no clearing.
    for (int j = 1; !Leitor.rExtrai(3, "lacres", "", j).empty(); ++j)
      vol.Lacres.Add().nLacre = Texto("nLacre");
  }
}

void TNFeR::LerCobr() {
  if (Leitor.rExtrai(1, "cobr").empty()) return;
  TCobr& cobr = NFe->Cobr;
  // fat and dup are extracted at level 1, like cobr itself, so the cobr test decides only whether
  // they are looked for. Without cobr, Dup keeps its items.
  if (!Leitor.rExtrai(1, "fat").empty()) {
    cobr.Fat.nFat = Texto("nFat");
    cobr.Fat.vOrig = Valor("vOrig");
    cobr.Fat.vDesc = Valor("vDesc");
    cobr.Fat.vLiq = Valor("vLiq");
  }
  cobr.Dup.Clear();
  for (int i = 1; !Leitor.rExtrai(1, "dup", "", i).empty(); ++i) {
    TDupCollectionItem& dup = cobr.Dup.Add();
    dup.nDup = Texto("nDup");
    dup.dVenc = Data("dVenc");
    dup.vDup = Valor("vDup");
  }
}

// With 4.00 the path is pag (level 1), detPag (2), card (3); with 3.10 it is pag (1), card (2).
// Below 3.00 the method returns before Clear, so pag is unchanged. A 4.00 text without pag ends
// with an empty list.
void TNFeR::LerPag() {
  if (!Layout(3.00)) return;
  TpagCollection& pag = NFe->pag;
  pag.Clear();
  // From layout 4.00 the payments are detPag groups inside one pag group
  // that also carries the change; before, each payment is a pag group.
  const bool detalhado = Layout(4.00);
  int nivel = 1;
  std::string grupo = "pag";
  if (detalhado) {
    if (Leitor.rExtrai(1, "pag").empty()) return;
    // Must be read before the loop, while Grupo is still the outer pag.
    pag.vTroco = Valor("vTroco");
    nivel = 2;
    grupo = "detPag";
  }
  for (int i = 1; !Leitor.rExtrai(nivel, grupo, "", i).empty(); ++i) {
    TpagCollectionItem& item = pag.Add();
    item.indPag = CodigoLido(StrToIndpag, Texto("indPag"));
    item.tPag = CodigoLido(StrToFormaPagamento, Texto("tPag"));
    item.vPag = Valor("vPag");
    item.xPag = Texto("xPag");
    item.dPag = Data("dPag");
    item.CNPJPag = Texto("CNPJPag");
    item.UFPag = Texto("UFPag");
    if (!Leitor.rExtrai(nivel + 1, "card").empty()) {
      item.tpIntegra = CodigoLido(StrTotpIntegra, Texto("tpIntegra"));
      item.CNPJ = Texto("CNPJ");
      item.tBand = CodigoLido(StrToBandeiraCartao, Texto("tBand"));
      item.cAut = Texto("cAut");
      item.CNPJReceb = Texto("CNPJReceb");
      item.idTermPag = Texto("idTermPag");
    }
  }
}

void TNFeR::LerInfAdic() {
  if (Leitor.rExtrai(1, "infAdic").empty()) return;
  TInfAdic& inf = NFe->InfAdic;
  inf.infAdFisco = Texto("infAdFisco");
  inf.infCpl = Texto("infCpl");
  // The auto parameter lets one lambda fill both note lists, whatever their types. xCampo is an
  // attribute of the group's own tag, xTexto an element inside it.
  auto lerObs = [this](const char* grupo, auto& colecao) {
    colecao.Clear();
    for (int i = 1; !Leitor.rExtrai(2, grupo, "", i).empty(); ++i) {
      auto& obs = colecao.Add();
      obs.xCampo = Leitor.rAtributo("xCampo=", grupo).AsString();
      obs.xTexto = Texto("xTexto");
    }
  };
  lerObs("obsCont", inf.obsCont);
  lerObs("obsFisco", inf.obsFisco);
  inf.procRef.Clear();
  for (int i = 1; !Leitor.rExtrai(2, "procRef", "", i).empty(); ++i) {
    TprocRefCollectionItem& ref = inf.procRef.Add();
    ref.nProc = Texto("nProc");
    ref.indProc = CodigoLido(StrToindProc, Texto("indProc"));
    ref.tpAto = Texto("tpAto");
  }
}

// The three groups are independent, so none of the tests returns early: a missing infIntermed must
// not hide infRespTec.
void TNFeR::LerInfIntermedRespTec() {
  if (!Leitor.rExtrai(1, "infIntermed").empty()) {
    NFe->infIntermed.CNPJ = Texto("CNPJ");
    NFe->infIntermed.idCadIntTran = Texto("idCadIntTran");
  }
  if (!Leitor.rExtrai(1, "infRespTec").empty()) {
    TinfRespTec& r = NFe->infRespTec;
    r.CNPJ = Texto("CNPJ");
    r.xContato = Texto("xContato");
    r.email = Texto("email");
    r.fone = Texto("fone");
    r.idCSRT = Texto("idCSRT");
    r.hashCSRT = Texto("hashCSRT");
  }
  if (!Leitor.rExtrai(1, "infSolicNFF").empty()) NFe->infSolicNFF.xSolic = Texto("xSolic");
}

void TNFeR::LerExportaCompraCana() {
  if (!Leitor.rExtrai(1, "exporta").empty()) {
    TExporta& e = NFe->exporta;
    e.UFembarq = Texto("UFEmbarq");
    e.xLocEmbarq = Texto("xLocEmbarq");
    e.UFSaidaPais = Texto("UFSaidaPais");
    e.xLocExporta = Texto("xLocExporta");
    e.xLocDespacho = Texto("xLocDespacho");
  }
  if (!Leitor.rExtrai(1, "compra").empty()) {
    TCompra& c = NFe->compra;
    c.xNEmp = Texto("xNEmp");
    c.xPed = Texto("xPed");
    c.xCont = Texto("xCont");
  }
  if (!Leitor.rExtrai(1, "cana").empty()) {
    TCana& cana = NFe->cana;
    cana.safra = Texto("safra");
    cana.ref = Texto("ref");
    cana.qTotMes = Numero("qTotMes");
    cana.qTotAnt = Numero("qTotAnt");
    cana.qTotGer = Numero("qTotGer");
    cana.vFor = Valor("vFor");
    cana.vTotDed = Valor("vTotDed");
    cana.vLiqFor = Valor("vLiqFor");
    cana.fordia.Clear();
    for (int i = 1; !Leitor.rExtrai(2, "forDia", "", i).empty(); ++i) {
      TForDiaCollectionItem& dia = cana.fordia.Add();
      // The day is an attribute of the forDia tag, while the quantity is an element inside it.
      dia.dia = static_cast<int>(Leitor.rAtributo("dia=", "forDia").AsInteger());
      dia.qtde = Valor("qtde");
    }
    cana.deduc.Clear();
    for (int i = 1; !Leitor.rExtrai(2, "deduc", "", i).empty(); ++i) {
      TDeducCollectionItem& d = cana.deduc.Add();
      d.xDed = Texto("xDed");
      d.vDed = Valor("vDed");
    }
  }
}

void TNFeR::LerSignature() {
  // The signature lies beside infNFe, not in it, so the search covers the whole text. There is no
  // group test: an unsigned document sets the text fields to empty, replacing earlier values.
  Leitor.Grupo = Leitor.Arquivo;
  TSignature& s = NFe->signature;
  s.URI = Leitor.rAtributo("URI=", "Reference").AsString();
  s.DigestValue = Texto("DigestValue");
  s.SignatureValue = Texto("SignatureValue");
  s.X509Certificate = Texto("X509Certificate");
  s.SignatureMethod = Leitor.rAtributo("Algorithm=", "SignatureMethod").AsString();
  s.DigestMethod = Leitor.rAtributo("Algorithm=", "DigestMethod").AsString();
}

void TNFeR::LerInfNFeSupl() {
  if (Leitor.rExtrai(1, "infNFeSupl").empty()) return;
  NFe->infNFeSupl.qrCode = ConteudoQrCode(Esp("qrCode"));
  NFe->infNFeSupl.urlChave = Texto("urlChave");
}

void TNFeR::LerProtNFe() {
  // A bare NFe has no protNFe; procNFe then keeps what it held, so a TNFe that is loaded again can
  // still carry an earlier protocol.
  if (Leitor.rExtrai(1, "protNFe").empty()) return;
  TProcNFe& p = NFe->procNFe;
  p.tpAmb = CodigoLido(StrToTpAmb, Texto("tpAmb"));
  p.verAplic = Texto("verAplic");
  p.chNFe = Texto("chNFe");
  p.dhRecbto = DataHora("dhRecbto");
  p.nProt = Texto("nProt");
  p.digVal = Texto("digVal");
  p.cStat = Inteiro("cStat");
  p.xMotivo = Texto("xMotivo");
}

}  // namespace balcao
