// NF-e writer: the groups after the items (totals, transport, billing,
// payment, additional information, export, purchase, sugar cane), the
// NFC-e supplement, the signature block and the protocol of nfeProc.
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeW.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// Opening test for groups driven by amounts. The comparison is strict, so a zero counts as not
// given and so does a negative amount.
bool Positivo(Currency v) {
  return v > Currency();
}

}  // namespace

// ---------------------------------------------------------------------------
// Totals

void TNFeW::GerarTotal() {
  // ICMSTot is written for every note, ISSQNtot and retTrib when one of their tested amounts is
  // positive, and GerarIBSCBSTot decides about its own group. Nothing is added up here: the
  // amounts go out as the model holds them, so the totals must be filled in beforehand.
  const TICMSTot& t = NFe->Total.ICMSTot;
  // occ is the minimum occurrence of the tag: 1 for amounts the group must carry, 0 for those that
  // may be absent.
  const auto de2 = [&](const char* id, const char* tag, int occ, Currency v, const char* desc) {
    Valor(TTipoCampo::tcDe2, id, tag, 1, 15, occ, v, desc);
  };
  // The NF-e schema defines these elements as a sequence, so the order of the calls is the order
  // in the document. Moving a line makes the XML invalid even though the values stay right.
  Gerador.wGrupo("total", "W01");
  Gerador.wGrupo("ICMSTot", "W02");
  de2("W03", "vBC", 1, t.vBC, "Valor da BC do ICMS");
  de2("W04", "vICMS", 1, t.vICMS, "Valor do ICMS");
  // Tags that depend on the layout are slotted in at their place in the sequence, not appended at
  // the end. That is why the layout is tested several times in this method.
  if (Layout(310)) {
    de2("W04a", "vICMSDeson", 1, t.vICMSDeson, "Valor do ICMS Desoneração");
    de2("W04c", "vFCPUFDest", 0, t.vFCPUFDest, "Valor do ICMS");
    de2("W04e", "vICMSUFDest", 0, t.vICMSUFDest, "Valor do ICMS");
    de2("W04g", "vICMSUFRemet", 0, t.vICMSUFRemet, "Valor do ICMS");
  }
  if (Layout(400))
    de2("W04h", "vFCP", 1, t.vFCP, "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
  de2("W05", "vBCST", 1, t.vBCST, "Valor da BC do ICMS ST");
  de2("W06", "vST", 1, t.vST, "Valor TOTAL Icms substituição Tributária");
  // The two FCP amounts are mandatory in this layout, even at zero. The six single-phase ICMS
  // fields after them are optional, so a note without such goods need not show them.
  if (Layout(400)) {
    de2("W06a", "vFCPST", 1, t.vFCPST, "Valor do FCP retido por Substituição Tributária");
    de2("W06b", "vFCPSTRet", 1, t.vFCPSTRet, "Valor do FCP retido por Substituição Tributária");
    de2("W06c", "qBCMono", 0, t.qBCMono, "Quantidade tributada do ICMS monofásico próprio");
    de2("W06d", "vICMSMono", 0, t.vICMSMono, "Valor total do ICMS monofásico próprio");
    de2("W06e", "qBCMonoReten", 0, t.qBCMonoReten,
        "Quantidade tributada do ICMS monofásico sujeito a retenção");
    de2("W06f", "vICMSMonoReten", 0, t.vICMSMonoReten,
        "Valor total do ICMS monofásico sujeito a retenção");
    de2("W06g", "qBCMonoRet", 0, t.qBCMonoRet,
        "Quantidade tributada do ICMS monofásico retido anteriormente");
    de2("W06h", "vICMSMonoRet", 0, t.vICMSMonoRet, "Valor do ICMS monofásico retido anteriormente");
  }
  de2("W07", "vProd", 1, t.vProd, "Valor Total Bruto dos Produtos ou Serviços");
  de2("W08", "vFrete", 1, t.vFrete, "Valor Total do Frete");
  de2("W09", "vSeg", 1, t.vSeg, "Valor Total do Seguro");
  de2("W10", "vDesc", 1, t.vDesc, "Valor do desconto");
  de2("W11", "vII", 1, t.vII, "Valor do Imposto de Importação");
  de2("W12", "vIPI", 1, t.vIPI, "Valor do Imposto sobre Produtos Industrializados");
  if (Layout(400)) de2("W12a", "vIPIDevol", 1, t.vIPIDevol, "Valor do IPI Devolvido");
  de2("W13", "vPIS", 1, t.vPIS, "Valor do PIS");
  de2("W14", "vCOFINS", 1, t.vCOFINS, "Valor do COFINS");
  de2("W15", "vOutro", 1, t.vOutro, "Outras Despesas Acessórias");
  de2("W16", "vNF", 1, t.vNF, "Valor Total do DF-e");
  de2("W16a", "vTotTrib", 0, t.vTotTrib, "Valor Aproximado Total de Tributos");
  Gerador.wGrupo("/ICMSTot");

  const TISSQNtot& s = NFe->Total.ISSQNtot;
  // Five amounts decide whether ISSQNtot appears. The deductions, discounts and withheld ISS
  // written further down do not open it: with vISSRet at 10.00 and these five at zero, the group
  // is skipped and vISSRet with it.
  if (Positivo(s.vServ) || Positivo(s.vBC) || Positivo(s.vISS) || Positivo(s.vPIS) ||
      Positivo(s.vCOFINS)) {
    Gerador.wGrupo("ISSQNtot", "W17");
    de2("W18", "vServ", 0, s.vServ,
        "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
        "Serviço");
    de2("W19", "vBC", 0, s.vBC, "Valor da BC do ICMS");
    de2("W20", "vISS", 0, s.vISS, "Valor do Imposto sobre Serviço");
    de2("W21", "vPIS", 0, s.vPIS, "Valor do PIS");
    de2("W22", "vCOFINS", 0, s.vCOFINS, "Valor do COFINS");
    if (Layout(310)) {
      // dCompet has occurrence 1, unlike the amounts around it, so a note that opens this group
      // under this layout needs the date filled in.
      Data(TTipoCampo::tcDat, "W22a", "dCompet", 10, 10, 1, s.dCompet,
           "Data da Prestação do Serviço");
      de2("W22b", "vDeducao", 0, s.vDeducao, "Valor da Dedução");
      de2("W22c", "vOutro", 0, s.vOutro, "Valor Outras Deduções");
      de2("W22d", "vDescIncond", 0, s.vDescIncond, "Valor Desconto Incondicionado");
      de2("W22e", "vDescCond", 0, s.vDescCond, "Valor Desconto Condicionado");
      de2("W22f", "vISSRet", 0, s.vISSRet, "Valor Retenção ISS");
      // Without a special regime the tag is left out altogether instead of being sent with a code
      // for none.
      if (s.cRegTrib != TRegTribISSQN::RTISSNenhum)
        Texto("W22g", "cRegTrib", 1, 1, 0, RegTribISSQNToStr(s.cRegTrib),
              "Código do Regime Especial de Tributação");
    }
    Gerador.wGrupo("/ISSQNtot");
  }

  const TretTrib& r = NFe->Total.retTrib;
  // Here all seven amounts of the group take part in the test, so a single positive one opens
  // retTrib and no positive amount is lost.
  if (Positivo(r.vRetPIS) || Positivo(r.vRetCOFINS) || Positivo(r.vRetCSLL) ||
      Positivo(r.vBCIRRF) || Positivo(r.vIRRF) || Positivo(r.vBCRetPrev) || Positivo(r.vRetPrev)) {
    Gerador.wGrupo("retTrib", "W23");
    de2("W24", "vRetPIS", 0, r.vRetPIS, "Valor Retido de PIS");
    de2("W25", "vRetCOFINS", 0, r.vRetCOFINS, "Valor Retido de COFINS");
    de2("W26", "vRetCSLL", 0, r.vRetCSLL, "Valor Retido de CSLL");
    de2("W27", "vBCIRRF", 0, r.vBCIRRF, "Base de Cálculo do IRRF");
    de2("W28", "vIRRF", 0, r.vIRRF, "Valor Retido do IRRF");
    de2("W29", "vBCRetPrev", 0, r.vBCRetPrev, "Base de Cálculo da Retenção da Previdência Social");
    de2("W30", "vRetPrev", 0, r.vRetPrev, "Valor da Retenção da Previdência Social");
    Gerador.wGrupo("/retTrib");
  }
  // IBSCBSTot is a child of total, so this call has to stay ahead of the closing tag.
  GerarIBSCBSTot();
  Gerador.wGrupo("/total");
}

void TNFeW::GerarIBSCBSTot() {
  // The items, not the totals, decide about this group: one item with a non-empty CST is enough,
  // and the scan stops there. Such a note gets IBSCBSTot even with all totals at zero, while
  // filled totals without such an item are not written.
  bool temGrupo = false;
  for (int i = 0; i < NFe->Det.Count() && !temGrupo; ++i)
    temGrupo = !NFe->Det.Items(i).Imposto.IBSCBS.CST.empty();
  if (!temGrupo) return;
  const TIBSCBSTot& t = NFe->Total.IBSCBSTot;
  // Unlike the helper in GerarTotal, this one fixes the occurrence at 1: once a group below is
  // open, each of its amounts is mandatory.
  const auto de2 = [&](const char* id, const char* tag, Currency v, const char* desc) {
    Valor(TTipoCampo::tcDe2, id, tag, 1, 15, 1, v, desc);
  };
  Gerador.wGrupo("IBSCBSTot", "W34a");
  de2("W34b", "vBCIBSCBS", t.vBCIBSCBS, "Valor total da BC do IBS e da CBS");
  const TgIBSTot& ibs = t.gIBS;
  // The base is shared with gCBS further down, so a positive vBCIBSCBS opens both groups. vDif and
  // vDevTrib are not part of the test: a deferral of 50.00 with base, tax and credits at zero
  // leaves gIBS out.
  if (Positivo(t.vBCIBSCBS) || Positivo(ibs.vIBS) || Positivo(ibs.vCredPres) ||
      Positivo(ibs.vCredPresCondSus)) {
    Gerador.wGrupo("gIBS", "W34c");
    // The state share, the municipal share and then the overall figures follow each other. Both
    // shares appear once gIBS is open, even when one of them is zero.
    Gerador.wGrupo("gIBSUF", "W34d");
    de2("W34e", "vDif", ibs.gIBSUF.vDif, "Valor total do diferimento");
    de2("W34f", "vDevTrib", ibs.gIBSUF.vDevTrib, "Valor total de devoluções de tributos");
    de2("W34g", "vIBSUF", ibs.gIBSUF.vIBSUF, "Valor total do IBS da UF");
    Gerador.wGrupo("/gIBSUF");
    Gerador.wGrupo("gIBSMun", "W34h");
    de2("W34i", "vDif", ibs.gIBSMun.vDif, "Valor total do diferimento");
    de2("W34j", "vDevTrib", ibs.gIBSMun.vDevTrib, "Valor total de devoluções de tributos");
    de2("W34k", "vIBSMun", ibs.gIBSMun.vIBSMun, "Valor total do IBS do Município");
    Gerador.wGrupo("/gIBSMun");
    de2("W34l", "vIBS", ibs.vIBS, "Valor total do IBS");
    de2("W34m", "vCredPres", ibs.vCredPres, "Valor total do crédito presumido");
    de2("W34n", "vCredPresCondSus", ibs.vCredPresCondSus,
        "Valor total do crédito presumido em condição suspensiva");
    Gerador.wGrupo("/gIBS");
  }
  const TgCBSTot& cbs = t.gCBS;
  // CBS is a federal contribution with no state or municipal split, so its amounts sit directly in
  // gCBS without the inner groups that gIBS has.
  if (Positivo(t.vBCIBSCBS) || Positivo(cbs.vCBS) || Positivo(cbs.vCredPres) ||
      Positivo(cbs.vCredPresCondSus)) {
    Gerador.wGrupo("gCBS", "W34o");
    de2("W34p", "vDif", cbs.vDif, "Valor total do diferimento");
    de2("W34q", "vDevTrib", cbs.vDevTrib, "Valor total de devoluções de tributos");
    de2("W34r", "vCBS", cbs.vCBS, "Valor total da CBS");
    de2("W34s", "vCredPres", cbs.vCredPres, "Valor total do crédito presumido");
    de2("W34t", "vCredPresCondSus", cbs.vCredPresCondSus,
        "Valor total do crédito presumido em condição suspensiva");
    Gerador.wGrupo("/gCBS");
  }
  Gerador.wGrupo("/IBSCBSTot");
}

// ---------------------------------------------------------------------------
// Transport

void TNFeW::GerarTransp() {
  const TTransp& t = NFe->Transp;
  // transp and modFrete are written for every note, even one without freight. The groups after
  // them depend on data being present.
  Gerador.wGrupo("transp", "X01");
  Texto("X02", "modFrete", 1, 1, 1, modFreteToStr(t.modFrete), "Modalidade do Frete");

  const TTransporta& tr = t.Transporta;
  // Fields are trimmed before the test, so a carrier holding nothing but blanks does not leave an
  // empty transporta element.
  if (!Trim(tr.CNPJCPF).empty() || !Trim(tr.xNome).empty() || !Trim(tr.IE).empty() ||
      !Trim(tr.xEnder).empty() || !Trim(tr.xMun).empty() || !Trim(tr.UF).empty()) {
    Gerador.wGrupo("transporta", "X03");
    if (!Trim(tr.CNPJCPF).empty()) Gerador.wCampoCNPJCPF("X04", "X05", tr.CNPJCPF);
    Texto("X06", "xNome", 1, 60, 0, tr.xNome, "Razão Social ou Nome");
    // ISENTO marks a carrier exempt from state registration and has to bypass OnlyNumber, which
    // would strip it to nothing. Other values lose their punctuation: "12.345-6" goes out as
    // "123456".
    const std::string ie = Trim(tr.IE) == "ISENTO" ? std::string("ISENTO") : OnlyNumber(tr.IE);
    Texto("X07", "IE", 2, 14, 0, ie, "Inscrição Estadual");
    // The state goes along with the number because each state has its own format and check digits
    // for the registration.
    if (Opcoes.ValidarInscricoes && !Trim(tr.IE).empty() && !DFeUtil::ValidarIE(tr.IE, tr.UF))
      Alerta("X07", "IE", "Inscrição Estadual", "Conteúdo inválido");
    Texto("X08", "xEnder", 1, 60, 0, tr.xEnder, "Endereço Completo");
    Texto("X09", "xMun", 1, 60, 0, tr.xMun, "Nome do Município");
    if (!Trim(tr.UF).empty()) {
      Texto("X10", "UF", 1, 2, 0, tr.UF, "Sigla da UF");
      AlertaUF("X10", "UF", tr.UF);
    }
    Gerador.wGrupo("/transporta");
  }

  const TretTransp& rt = t.retTransp;
  // One filled field out of the six opens retTransp, and from then on all six tags have occurrence
  // 1. A service value given alone therefore still brings rate, CFOP and municipality code into
  // the group, so they have to be filled in together.
  if (Positivo(rt.vServ) || Positivo(rt.vBCRet) || Positivo(rt.pICMSRet) || Positivo(rt.vICMSRet) ||
      !Trim(rt.CFOP).empty() || rt.cMunFG > 0) {
    Gerador.wGrupo("retTransp", "X11");
    Valor(TTipoCampo::tcDe2, "X12", "vServ", 1, 15, 1, rt.vServ,
          "Valor total dos Serviços sob não incidência ou não Tributados pelo ICMS  / Valor do "
          "Serviço");
    Valor(TTipoCampo::tcDe2, "X13", "vBCRet", 1, 15, 1, rt.vBCRet, "BC da Retenção do ICMS");
    Valor(TTipoCampo::tcDe2, "X14", "pICMSRet", 1, 5, 1, rt.pICMSRet, "Alíquota da Retenção");
    Valor(TTipoCampo::tcDe2, "X15", "vICMSRet", 1, 15, 1, rt.vICMSRet, "Valor do ICMS Retido");
    Gerador.wCampo(TTipoCampo::tcEsp, "X16", "CFOP", 4, 4, 1, OnlyNumber(rt.CFOP), "CFOP");
    Texto("X17", "cMunFG", 7, 7, 1, std::to_string(rt.cMunFG), "Código do Município FG");
    AlertaMunicipio("X17", "cMunFG", rt.cMunFG, "Código do Município FG");
    Gerador.wGrupo("/retTransp");
  }

  const TveicTransp& v = t.veicTransp;
  // A lone RNTC is enough to open the group, and then plate and state become mandatory too.
  if (!Trim(v.placa).empty() || !Trim(v.UF).empty() || !Trim(v.RNTC).empty()) {
    Gerador.wGrupo("veicTransp", "X18");
    Texto("X19", "placa", 6, 7, 1, v.placa, "Placa do Veículo");
    Texto("X20", "UF", 2, 2, 1, v.UF, "Sigla da UF");
    AlertaUF("X20", "UF", v.UF);
    Texto("X21", "RNTC", 1, 20, 0, v.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    Gerador.wGrupo("/veicTransp");
  }

  // The limit leads to an alert, not to truncation: the loop below has no cap of its own and goes
  // through all trailers. The duplicate, payment, observation and deduction lists are handled the
  // same way.
  if (t.Reboque.Count() > 5) AlertaMaximo("X22", "reboque", "Grupo Reboque", 5);
  for (int i = 0; i < t.Reboque.Count(); ++i) {
    const TreboqueCollectionItem& r = t.Reboque.Items(i);
    Gerador.wGrupo("reboque", "X22");
    Texto("X23", "placa", 6, 7, 1, r.placa, "Placa do Veículo");
    Texto("X24", "UF", 2, 2, 1, r.UF, "Sigla da UF");
    AlertaUF("X24", "UF", r.UF);
    Texto("X25", "RNTC", 1, 20, 0, r.RNTC, "Registro Nacional de Transportador de Carga (ANTT)");
    Gerador.wGrupo("/reboque");
  }
  // Wagon and ferry have no group and no test around them; occurrence 0 marks them as optional.
  // Their place in the sequence is after the trailers and before the volumes.
  Texto("X25a", "vagao", 1, 20, 0, t.vagao, "Identificação do vagão");
  Texto("X25b", "balsa", 1, 20, 0, t.balsa, "Identificação da balsa");

  for (int i = 0; i < t.Vol.Count(); ++i) {
    const TVolCollectionItem& vol = t.Vol.Items(i);
    Gerador.wGrupo("vol", "X26");
    Inteiro("X27", "qVol", 1, 15, 1, vol.qVol, "Quantidade de volumes transportados");
    Texto("X28", "esp", 1, 60, 0, vol.esp, "Espécie dos volumes transportados");
    Texto("X29", "marca", 1, 60, 0, vol.marca, "Marca dos volumes transportados");
    Texto("X30", "nVol", 1, 60, 0, vol.nVol, "Numeração dos volumes transportados");
    Valor(TTipoCampo::tcDe3, "X31", "pesoL", 1, 15, 0, vol.pesoL, "Peso Líquido (em kg)");
    Valor(TTipoCampo::tcDe3, "X32", "pesoB", 1, 15, 0, vol.pesoB, "Peso Bruto (em kg)");
    // A lacres element holds a single seal, so three seals on a volume make three lacres groups
    // nested in its vol.
    for (int j = 0; j < vol.Lacres.Count(); ++j) {
      Gerador.wGrupo("lacres", "X33");
      Texto("X34", "nLacre", 1, 60, 1, vol.Lacres.Items(j).nLacre, "Número dos Lacres");
      Gerador.wGrupo("/lacres");
    }
    Gerador.wGrupo("/vol");
  }
  Gerador.wGrupo("/transp");
}

// ---------------------------------------------------------------------------
// Billing and payment

void TNFeW::GerarCobr() {
  const TCobr& c = NFe->Cobr;
  // temFat concerns the invoice alone. Duplicates can exist without one, and cobr then holds just
  // dup groups; with neither of them nothing is written.
  const bool temFat = !Trim(c.Fat.nFat).empty() || Positivo(c.Fat.vOrig) || Positivo(c.Fat.vDesc) ||
                      Positivo(c.Fat.vLiq);
  if (!temFat && c.Dup.Count() == 0) return;
  Gerador.wGrupo("cobr", "Y01");
  if (temFat) {
    // The option takes effect only together with layout 4.00. In every other combination the four
    // invoice tags stay optional, though fat itself is still written.
    const int occ = Opcoes.CamposFatObrigatorios && Layout(400) ? 1 : 0;
    Gerador.wGrupo("fat", "Y02");
    Texto("Y03", "nFat", 1, 60, occ, c.Fat.nFat, "Número da fatura");
    Valor(TTipoCampo::tcDe2, "Y04", "vOrig", 1, 15, occ, c.Fat.vOrig, "Valor Original da Fatura");
    Valor(TTipoCampo::tcDe2, "Y05", "vDesc", 1, 15, occ, c.Fat.vDesc, "Valor do desconto");
    Valor(TTipoCampo::tcDe2, "Y06", "vLiq", 1, 15, occ, c.Fat.vLiq, "Valor Líquido da Fatura");
    Gerador.wGrupo("/fat");
  }
  if (c.Dup.Count() > 120) AlertaMaximo("Y07", "dup", "Grupo da Duplicata", 120);
  // Number and due date of a duplicate are mandatory in layout 4.00 and optional otherwise; its
  // amount is mandatory in both cases.
  const int occDup = Layout(400) ? 1 : 0;
  for (int i = 0; i < c.Dup.Count(); ++i) {
    const TDupCollectionItem& d = c.Dup.Items(i);
    Gerador.wGrupo("dup", "Y07");
    Texto("Y08", "nDup", 1, 60, occDup, d.nDup, "Número da duplicata");
    Data(TTipoCampo::tcDat, "Y09", "dVenc", 10, 10, occDup, d.dVenc, "Data de vencimento");
    Valor(TTipoCampo::tcDe2, "Y10", "vDup", 1, 15, 1, d.vDup, "Valor da duplicata");
    Gerador.wGrupo("/dup");
  }
  Gerador.wGrupo("/cobr");
}

void TNFeW::GerarCard(const TpagCollectionItem& p) {
  // Cards always; other means (PIX, wallets) when their data was given.
  const bool cartao =
      p.tPag == TFormaPagamento::fpCartaoCredito || p.tPag == TFormaPagamento::fpCartaoDebito;
  // The two tests work together. Means other than cards stop at the first one without tpIntegra; a
  // card stops at the second when CNPJ and tpIntegra are both missing. So a credit card with a
  // CNPJ but no tpIntegra still gets the group, while a PIX payment with the same data does not.
  if (!cartao && p.tpIntegra == TtpIntegra::tiNaoInformado) return;
  if (p.CNPJ.empty() && p.tpIntegra == TtpIntegra::tiNaoInformado) return;
  Gerador.wGrupo("card", "YA04");
  Texto("YA04a", "tpIntegra", 1, 1, 1, tpIntegraToStr(p.tpIntegra),
        "Tipo de Integração para pagamento");
  // The card brand is tied to the CNPJ: without one, tBand is left out even if the model holds a
  // brand.
  if (!p.CNPJ.empty()) {
    Texto("YA05", "CNPJ", 14, 14, 0, p.CNPJ, "CNPJ(MF)");
    Texto("YA06", "tBand", 2, 2, 0, BandeiraCartaoToStr(p.tBand),
          "Bandeira da Operadora de Cartão");
  }
  // The limit follows the layout: a 32-character PIX identifier fits the 128 of layout 4.00 but
  // not the 20 used otherwise.
  Texto("YA07", "cAut", 1, Layout(400) ? 128 : 20, 0, p.cAut, "Número da Autorização");
  if (Layout(400)) {
    // CNPJs go through SoCaracteresCNPJ and not OnlyNumber, which would drop the letters of an
    // alphanumeric CNPJ.
    Texto("YA07a", "CNPJReceb", 14, 14, 0, SoCaracteresCNPJ(p.CNPJReceb),
          "CNPJ do beneficiário do pagamento");
    Texto("YA07b", "idTermPag", 1, 40, 0, p.idTermPag, "Identificador do terminal de pagamento");
  }
  Gerador.wGrupo("/card");
}

void TNFeW::GerarPag() {
  const auto& pag = NFe->pag;
  // Body of one payment, shared by both layouts below. The caller opens and closes the element
  // around it, which is detPag in layout 4.00 and pag otherwise.
  const auto pagamento = [&](const TpagCollectionItem& p) {
    Texto("YA02", "tPag", 2, 2, 1, FormaPagamentoToStr(p.tPag), "Forma de Pagamento");
    if (Layout(400)) Texto("YA02a", "xPag", 2, 60, 0, p.xPag, "Descrição do Meio de Pagamento");
    Valor(TTipoCampo::tcDe2, "YA03", "vPag", 1, 15, 1, p.vPag, "Valor do Pagamento");
    if (Layout(400)) {
      Data(TTipoCampo::tcDat, "YA03a", "dPag", 10, 10, 0, p.dPag, "Data do Pagamento");
      // CNPJPag and UFPag go together: as soon as one is filled, both are written with occurrence
      // 1.
      if (!p.CNPJPag.empty() || !p.UFPag.empty()) {
        Texto("YA03b", "CNPJPag", 14, 14, 1, SoCaracteresCNPJ(p.CNPJPag),
              "CNPJ transacional do pagamento");
        Texto("YA03c", "UFPag", 2, 2, 1, p.UFPag, "UF do CNPJ do estabelecimento do pagamento");
        AlertaUF("YA03c", "UFPag", p.UFPag, "UF do CNPJ do estabelecimento do pagamento");
      }
    }
    // card is nested in the payment, so it has to be written before the caller closes the
    // surrounding element.
    GerarCard(p);
  };
  // In layout 4.00 a single pag wraps one detPag per payment and ends with the change; otherwise
  // pag itself repeats. Two payments give one pag with two detPag in the first case and two pag in
  // the second. With no payments the first case still writes pag, the second writes nothing.
  if (Layout(400)) {
    Gerador.wGrupo("pag", "YA01");
    for (int i = 0; i < pag.Count(); ++i) {
      const TpagCollectionItem& p = pag.Items(i);
      Gerador.wGrupo("detPag", "YA01a");
      Texto("YA01b", "indPag", 1, 1, 0, IndpagToStr(p.indPag), "Indicador da forma de pagamento");
      pagamento(p);
      Gerador.wGrupo("/detPag");
    }
    Valor(TTipoCampo::tcDe2, "YA09", "vTroco", 1, 15, 0, pag.vTroco, "Valor do Pagamento");
    Gerador.wGrupo("/pag");
  } else {
    for (int i = 0; i < pag.Count(); ++i) {
      Gerador.wGrupo("pag", "YA01");
      pagamento(pag.Items(i));
      Gerador.wGrupo("/pag");
    }
  }
  // This counts payments and not pag elements, so the limit means the same for both shapes above.
  if (pag.Count() > 100) AlertaMaximo("YA01", "pag", "Grupo de Formas de Pagamento", 100);
}

// ---------------------------------------------------------------------------
// Additional information, export, purchase, sugar cane

void TNFeW::GerarObservacao(const std::string& grupo, const IdsObservacao& ids,
                            const std::string& xCampoAtributo, const std::string& xCampo,
                            const std::string& xTexto) {
  // The attribute is escaped like element text (but keeps its accents and
  // blanks): a quote or an ampersand in it must not break the document.
  Gerador.wGrupo(
      grupo + " xCampo=\"" + FiltrarTextoXML(false, xCampoAtributo, false, ";", false) + "\"",
      ids.grupo);
  // xCampo is an attribute and does not pass through Texto, so its length and presence are checked
  // here by hand. Length is counted in UTF-8 characters and not bytes: "Observação" is 10
  // characters but 12 bytes.
  const std::string campo = Trim(xCampo);
  if (ContarCaracteresUTF8(campo) > 20)
    Alerta(ids.campo, "xCampo", "Identificação do campo", "Tamanho maior que o máximo permitido");
  if (campo.empty())
    Alerta(ids.campo, "xCampo", "Identificação do campo", "Nenhum valor informado");
  Texto(ids.texto, "xTexto", 1, 60, 1, xTexto, "Conteúdo do Campo");
  Gerador.wGrupo("/" + grupo);
}

void TNFeW::GerarInfAdic() {
  const TInfAdic& a = NFe->InfAdic;
  // Blank texts do not open the group, but a list with a single entry does, whatever that entry
  // contains.
  if (Trim(a.infAdFisco).empty() && Trim(a.infCpl).empty() && a.obsCont.Count() == 0 &&
      a.obsFisco.Count() == 0 && a.procRef.Count() == 0)
    return;
  Gerador.wGrupo("infAdic", "Z01");
  Texto("Z02", "infAdFisco", 1, 2000, 0, a.infAdFisco,
        "Informações adicionais de interesse do Fisco");
  Texto("Z03", "infCpl", 1, 5000, 0, a.infCpl,
        "Informações complementares de interesse do contribuinte");

  // Bundles the three layout ids for GerarObservacao. The attribute text and the text to be
  // checked are separate parameters because the two callers below prepare the attribute
  // differently.
  const auto observacao = [this](const char* grupo, const char* idGrupo, const char* idCampo,
                                 const char* idTexto, const std::string& xCampoAtributo,
                                 const std::string& xCampo, const std::string& xTexto) {
    GerarObservacao(grupo, {idGrupo, idCampo, idTexto}, xCampoAtributo, xCampo, xTexto);
  };
  if (a.obsCont.Count() > 10)
    AlertaMaximo("Z04", "obsCont", "Grupo do campo de uso livre do contribuinte", 10);
  for (int i = 0; i < a.obsCont.Count(); ++i) {
    const auto& o = a.obsCont.Items(i);
    // The attribute gets the field name as it stands here, while obsFisco passes it trimmed. The
    // checks in GerarObservacao trim it in both cases.
    observacao("obsCont", "Z04", "Z05", "Z06", o.xCampo, o.xCampo, o.xTexto);
  }
  if (a.obsFisco.Count() > 10)
    AlertaMaximo("Z07", "obsFisco", "Grupo do campo de uso livre do Fisco", 10);
  for (int i = 0; i < a.obsFisco.Count(); ++i) {
    const auto& o = a.obsFisco.Items(i);
    observacao("obsFisco", "Z07", "Z08", "Z09", Trim(o.xCampo), o.xCampo, o.xTexto);
  }
  for (int i = 0; i < a.procRef.Count(); ++i) {
    const auto& p = a.procRef.Items(i);
    Gerador.wGrupo("procRef", "Z10");
    Texto("Z11", "nProc", 1, 60, 1, p.nProc, "Identificador do processo ou ato concessório");
    Texto("Z12", "indProc", 1, 1, 1, indProcToStr(p.indProc), "Indicador da origem do processo");
    if (Layout(400)) {
      Texto("Z13", "tpAto", 2, 2, 0, p.tpAto, "Tipo do ato concessório");
      // The codes are compared as text, so the leading zero counts: "8" is not "08".
      AlertaCodigo("Z13", "tpAto", p.tpAto, {"08", "10", "12", "14", "15"},
                   "Tipo do ato concessório");
    }
    Gerador.wGrupo("/procRef");
  }
  Gerador.wGrupo("/infAdic");
}

void TNFeW::GerarExporta() {
  const TExporta& e = NFe->exporta;
  // The layouts use different tag names and different model fields for the same ids ZA02 and ZA03.
  // A model with just UFembarq and xLocEmbarq filled yields no exporta group under the first
  // branch.
  if (Layout(310)) {
    // Joining the fields before Trim tests both at once: the result is empty just when both are
    // blank. xLocDespacho is not included, so it cannot open the group alone.
    if (Trim(e.UFSaidaPais + e.xLocExporta).empty()) return;
    Gerador.wGrupo("exporta", "ZA01");
    Texto("ZA02", "UFSaidaPais", 2, 2, 1, e.UFSaidaPais,
          "Sigla da UF de Embarque ou de transposição de fronteira");
    AlertaUF("ZA02", "UFSaidaPais", e.UFSaidaPais,
             "Sigla da UF de Embarque ou de transposição de fronteira");
    Texto("ZA03", "xLocExporta", 1, 60, 1, e.xLocExporta,
          "Descrição do Local de Embarque ou de transposição de fronteira");
    Texto("ZA04", "xLocDespacho", 1, 60, 0, e.xLocDespacho, "Descrição do local de despacho");
  } else {
    if (Trim(e.UFembarq + e.xLocEmbarq).empty()) return;
    Gerador.wGrupo("exporta", "ZA01");
    Texto("ZA02", "UFEmbarq", 2, 2, 1, e.UFembarq, "Sigla da UF de Embarque");
    AlertaUF("ZA02", "UFEmbarq", e.UFembarq, "Sigla da UF de Embarque");
    Texto("ZA03", "xLocEmbarq", 1, 60, 1, e.xLocEmbarq, "Local de Embarque");
  }
  Gerador.wGrupo("/exporta");
}

void TNFeW::GerarCompra() {
  const TCompra& c = NFe->compra;
  // Same joined test as in GerarExporta: one filled reference out of the three is enough, and the
  // others stay optional.
  if (Trim(c.xNEmp + c.xPed + c.xCont).empty()) return;
  Gerador.wGrupo("compra", "ZB01");
  Texto("ZB02", "xNEmp", 1, 22, 0, c.xNEmp, "Nota de Empenho");
  Texto("ZB03", "xPed", 1, 60, 0, c.xPed, "Pedido");
  Texto("ZB04", "xCont", 1, 60, 0, c.xCont, "Contrato");
  Gerador.wGrupo("/compra");
}

void TNFeW::GerarCana() {
  const TCana& c = NFe->cana;
  // Totals and amounts do not open the group; harvest, reference month, daily supplies or
  // deductions do. Once it is open, the quantity totals and the closing amounts are mandatory.
  if (Trim(c.safra).empty() && Trim(c.ref).empty() && c.fordia.Count() == 0 && c.deduc.Count() == 0)
    return;
  Gerador.wGrupo("cana", "ZC01");
  Texto("ZC02", "safra", 4, 9, 0, c.safra, "Identificação da safra");
  Texto("ZC03", "ref", 4, 9, 0, c.ref, "Mês e ano de referência");
  // A month has at most 31 days, so the alert starts with the 32nd entry.
  if (c.fordia.Count() >= 32)
    AlertaMaximo("ZC04", "forDia", "Grupo de Fornecimento diário de cana", 31);
  for (int i = 0; i < c.fordia.Count(); ++i) {
    const auto& d = c.fordia.Items(i);
    // The day travels as an attribute inside the group name, while the closing call takes the bare
    // element name. It is built from a number, so it needs no escaping, unlike the attribute in
    // GerarObservacao.
    Gerador.wGrupo("forDia dia=\"" + std::to_string(d.dia) + "\"", "ZC04");
    Valor(TTipoCampo::tcDe10, "ZC06", "qtde", 11, 21, 1, d.qtde, "Quantidade");
    Gerador.wGrupo("/forDia");
  }
  Gerador.wCampo(TTipoCampo::tcDe10, "ZC07", "qTotMes", 1, 21, 1, c.qTotMes,
                 "Quantidade Total do Mês");
  Gerador.wCampo(TTipoCampo::tcDe10, "ZC08", "qTotAnt", 1, 21, 1, c.qTotAnt,
                 "Quantidade Total Anterior");
  Gerador.wCampo(TTipoCampo::tcDe10, "ZC09", "qTotGer", 1, 21, 1, c.qTotGer,
                 "Quantidade Total Geral");
  if (c.deduc.Count() > 10) AlertaMaximo("ZC10", "deduc", "Grupo de Deduções", 10);
  for (int i = 0; i < c.deduc.Count(); ++i) {
    const auto& d = c.deduc.Items(i);
    Gerador.wGrupo("deduc", "ZC10");
    Texto("ZC11", "xDed", 1, 60, 1, d.xDed, "Descrição da Dedução");
    Valor(TTipoCampo::tcDe2, "ZC12", "vDed", 1, 15, 1, d.vDed, "Valor da Dedução");
    Gerador.wGrupo("/deduc");
  }
  // These amounts, like the quantity totals above, come from the model and are not computed from
  // the daily supplies or the deductions. Whoever fills the model has to keep them consistent.
  Valor(TTipoCampo::tcDe2, "ZC13", "vFor", 1, 15, 1, c.vFor, "Valor dos Fornecimentos");
  Valor(TTipoCampo::tcDe2, "ZC14", "vTotDed", 1, 15, 1, c.vTotDed, "Valor Total da Dedução");
  Valor(TTipoCampo::tcDe2, "ZC15", "vLiqFor", 1, 15, 1, c.vLiqFor,
        "Valor Líquido dos Fornecimentos");
  Gerador.wGrupo("/cana");
}

// ---------------------------------------------------------------------------
// Supplement, signature, protocol

void TNFeW::GerarInfNFeSupl() {
  const TinfNFeSupl& s = NFe->infNFeSupl;
  // The QR code decides alone: a filled urlChave without it produces no supplement.
  if (s.qrCode.empty()) return;
  Gerador.wGrupo("infNFeSupl", "ZX01");
  // A URL with ampersands is not legal as plain element text, hence the CDATA section. Its markers
  // must reach the document unchanged, since escaped angle brackets would turn them into ordinary
  // text.
  Gerador.wCampo(TTipoCampo::tcStr, "ZX02", "qrCode", 100, 600, 1, "<![CDATA[" + s.qrCode + "]]>",
                 "Texto com o QR-Code impresso no DANFE NFC-e.", false);
  if (Layout(400))
    Gerador.wCampo(TTipoCampo::tcStr, "ZX03", "urlChave", 21, 85, 1, s.urlChave,
                   "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false);
  Gerador.wGrupo("/infNFeSupl");
}

void TNFeW::GerarSignature() {
  const TSignature& sig = NFe->signature;
  // preenchida and vazia are not opposites. A signature with a digest but no certificate is
  // neither, so taSomenteSeAssinada and taSomenteParaNaoAssinada both leave it out, while taSempre
  // still writes it.
  const bool preenchida =
      !sig.DigestValue.empty() && !sig.SignatureValue.empty() && !sig.X509Certificate.empty();
  const bool vazia =
      sig.DigestValue.empty() && sig.SignatureValue.empty() && sig.X509Certificate.empty();
  bool gerar = false;
  switch (Opcoes.GerarTagAssinatura) {
    case TTagAssinatura::taNunca:
      gerar = false;
      break;
    case TTagAssinatura::taSempre:
      gerar = true;
      break;
    case TTagAssinatura::taSomenteSeAssinada:
      gerar = preenchida;
      break;
    case TTagAssinatura::taSomenteParaNaoAssinada:
      gerar = vazia;
      break;
  }
  if (!gerar) return;
  // sig refers to this same object, so the URI set through NFe is seen by the call below and has
  // to be set first. An XML signature points to the signed element by its id, which is why the URI
  // is taken from infNFe.ID. The model keeps the new URI afterwards.
  NFe->signature.URI = CaracteresDaChave(NFe->infNFe.ID);
  Assinatura.GerarXMLEm(sig, Gerador);
}

std::string TNFeW::TextoProtocolo() const {
  // Unlike the Gerar methods, this one returns its text and adds nothing to Gerador, so placing
  // the protocol in the document is left to the caller.
  return ProtocoloDoDocumento(NFe->procNFe, NFe->infNFe.VersaoStr(), CodigoParaUF(NFe->Ide.cUF),
                              Layout(310), Opcoes.TimeZone);
}

// ---------------------------------------------------------------------------
// Intermediary, program responsible and fiscal-model request

void TNFeW::GerarInfIntermed() {
  const TinfIntermed& i = NFe->infIntermed;
  // Either field opens the group, and both tags are then mandatory.
  if (i.CNPJ.empty() && i.idCadIntTran.empty()) return;
  Gerador.wGrupo("infIntermed", "YB01");
  Texto("YB02", "CNPJ", 14, 14, 1, SoCaracteresCNPJ(i.CNPJ), "CNPJ do Intermediador da Transação");
  Texto("YB03", "idCadIntTran", 2, 60, 1, i.idCadIntTran,
        "Identificador cadastrado no intermediador");
  Gerador.wGrupo("/infIntermed");
}

void TNFeW::GerarInfRespTec() {
  // The reference is not const because the hash may be stored back into the model below. idCSRT is
  // missing from the test that follows, so it does not open the group alone.
  TinfRespTec& r = NFe->infRespTec;
  if (r.CNPJ.empty() && r.xContato.empty() && r.email.empty() && r.fone.empty()) return;
  Gerador.wGrupo("infRespTec", "ZD01");
  Texto("ZD02", "CNPJ", 14, 14, 1, SoCaracteresCNPJ(r.CNPJ), "CNPJ da pessoa jurídica responsável");
  Texto("ZD04", "xContato", 2, 60, 1, r.xContato, "Nome da pessoa a ser contatada");
  Texto("ZD05", "email", 6, 60, 1, r.email, "E-mail da pessoa jurídica a ser contatada");
  Texto("ZD06", "fone", 6, 14, 1, OnlyNumber(r.fone),
        "Telefone da pessoa jurídica a ser contatada");
  if (!r.idCSRT.empty()) {
    // The callback is optional. When set, its result replaces the hash held in the model;
    // otherwise that hash is sent as it is. It works on FChave, so the access key must be final
    // before this method runs.
    if (Opcoes.CalcularHashCSRT) r.hashCSRT = Opcoes.CalcularHashCSRT(FChave);
    Texto("ZD08", "idCSRT", 2, 2, 1, r.idCSRT, "Identificador do CSRT");
    Texto("ZD09", "hashCSRT", 28, 28, 1, r.hashCSRT, "Hash do CSRT");
  }
  Gerador.wGrupo("/infRespTec");
}

void TNFeW::GerarInfSolicNFF() {
  const TinfSolicNFF& s = NFe->infSolicNFF;
  // The request text is the sole content of the group, so it alone decides whether the group is
  // written.
  if (s.xSolic.empty()) return;
  Gerador.wGrupo("infSolicNFF", "ZE01");
  Texto("ZE02", "xSolic", 2, 5000, 1, s.xSolic, "Solicitação do pedido de emissão da NFF");
  Gerador.wGrupo("/infSolicNFF");
}

}  // namespace balcao
