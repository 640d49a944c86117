// NF-e writer: the taxes of one item (imposto and impostoDevol).
#include <algorithm>

#include "fiscal/model/Conversao.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/NFeW.h"

namespace balcao {

namespace {

// Strictly greater than zero. Wherever this helper decides whether a group is written, a negative
// amount counts as absent, just like zero.
bool Positivo(Currency v) {
  return v > Currency();
}

// True for the codes whose IPI goes into IPINT, which carries the CST alone. Any other code, ipi00
// included, falls to the default and makes GerarIPI write IPITrib with its base, rate and value. A
// new non-taxed code has to be listed here.
bool IPINaoTributado(TCstIpi cst) {
  switch (cst) {
    case TCstIpi::ipi01:
    case TCstIpi::ipi02:
    case TCstIpi::ipi03:
    case TCstIpi::ipi04:
    case TCstIpi::ipi05:
    case TCstIpi::ipi51:
    case TCstIpi::ipi52:
    case TCstIpi::ipi53:
    case TCstIpi::ipi54:
    case TCstIpi::ipi55:
      return true;
    default:
      return false;
  }
}

}  // namespace

// PIS and COFINS: one layout, told apart by their tags, ids and texts.
struct TNFeW::LayoutContribuicao {
  const char* grupo;  // PIS, COFINS
  const char* idGrupo;
  // Indexed by the tipo that GerarContribuicao computes, in the same order as its kSufixos: index
  // 2 is "Q04" for PIS and goes with the group PISNT. The ST layouts leave all four pointers null,
  // so they may go to GerarContribuicaoST but not to GerarContribuicao.
  const char* idsGrupos[4];  // Aliq, Qtde, NT, Outr
  const char* idCST;
  const char* idBC;
  const char* idAliq;
  const char* idValor;
  const char* idQBCProd;
  const char* idVAliqProd;
  const char* tagAliq;
  const char* descAliq;
  const char* tagValor;
  const char* descValor;
  // Raised when both the base and rate pair and the quantity and unit value pair are filled. The
  // tax and its ST group share one text.
  const char* alertaValorEQuantidade;
  const char* idIndSoma;  // ST groups only
  const char* tagIndSoma;
};

// Amounts of one contribution, lifted out of TPIS, TPISST, TCOFINS or TCOFINSST so that one set of
// methods serves all four.
struct TNFeW::ValoresContribuicao {
  std::string CST;  // empty for the ST groups
  // GerarImposto fills this struct by position, and these five have the same type, so changing
  // their order here without changing the four calls would compile and write amounts under the
  // wrong tags.
  Currency vBC, aliquota, valor, qBCProd, vAliqProd;
  std::string indSoma;  // ST groups only
};

namespace {

const char* const kAlertaPIS =
    "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
    "<vAliqProd>";
const char* const kAlertaCOFINS =
    "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
    "<vAliqProd>";

// Designated initializers must follow the declaration order of the struct, so a field added to
// LayoutContribuicao needs the same place in all four tables.
const TNFeW::LayoutContribuicao kPIS = {.grupo = "PIS",
                                        .idGrupo = "Q01",
                                        .idsGrupos = {"Q02", "Q03", "Q04", "Q05"},
                                        .idCST = "Q06",
                                        .idBC = "Q07",
                                        .idAliq = "Q08",
                                        .idValor = "Q09",
                                        .idQBCProd = "Q10",
                                        .idVAliqProd = "Q11",
                                        .tagAliq = "pPIS",
                                        .descAliq = "Alíquota do PIS (em percentual)",
                                        .tagValor = "vPIS",
                                        .descValor = "Valor do PIS",
                                        .alertaValorEQuantidade = kAlertaPIS,
                                        .idIndSoma = "",
                                        .tagIndSoma = ""};
// The ids are not PIS ids with another letter: here the value comes after the quantity pair (R06
// after R04 and R05), while in PIS it comes before it (Q09 before Q10 and Q11).
const TNFeW::LayoutContribuicao kPISST = {.grupo = "PISST",
                                          .idGrupo = "R01",
                                          .idsGrupos = {},
                                          .idCST = "",
                                          .idBC = "R02",
                                          .idAliq = "R03",
                                          .idValor = "R06",
                                          .idQBCProd = "R04",
                                          .idVAliqProd = "R05",
                                          .tagAliq = "pPIS",
                                          .descAliq = "Alíquota do PIS (em percentual)",
                                          .tagValor = "vPIS",
                                          .descValor = "Valor do PIS",
                                          .alertaValorEQuantidade = kAlertaPIS,
                                          .idIndSoma = "R07",
                                          .tagIndSoma = "indSomaPISST"};
// The value id S11 follows the quantity ids S09 and S10, unlike PIS, where it is Q09. Copying the
// PIS numbering here would give three fields the wrong ids.
const TNFeW::LayoutContribuicao kCOFINS = {.grupo = "COFINS",
                                           .idGrupo = "S01",
                                           .idsGrupos = {"S02", "S03", "S04", "S05"},
                                           .idCST = "S06",
                                           .idBC = "S07",
                                           .idAliq = "S08",
                                           .idValor = "S11",
                                           .idQBCProd = "S09",
                                           .idVAliqProd = "S10",
                                           .tagAliq = "pCOFINS",
                                           .descAliq = "Alíquota da COFINS (em percentual)",
                                           .tagValor = "vCOFINS",
                                           .descValor = "Valor do COFINS",
                                           .alertaValorEQuantidade = kAlertaCOFINS,
                                           .idIndSoma = "",
                                           .tagIndSoma = ""};
// The tags inside this group are those of plain COFINS (pCOFINS, vCOFINS). Only the group name,
// the ids and indSomaCOFINSST tell the two apart.
const TNFeW::LayoutContribuicao kCOFINSST = {.grupo = "COFINSST",
                                             .idGrupo = "T01",
                                             .idsGrupos = {},
                                             .idCST = "",
                                             .idBC = "T02",
                                             .idAliq = "T03",
                                             .idValor = "T06",
                                             .idQBCProd = "T04",
                                             .idVAliqProd = "T05",
                                             .tagAliq = "pCOFINS",
                                             .descAliq = "Alíquota da COFINS (em percentual)",
                                             .tagValor = "vCOFINS",
                                             .descValor = "Valor do COFINS",
                                             .alertaValorEQuantidade = kAlertaCOFINS,
                                             .idIndSoma = "T07",
                                             .tagIndSoma = "indSomaCOFINSST"};

}  // namespace

// Writes the tax groups of one item in the order of the calls, which is the order of the elements
// in the XML, so the calls may not be rearranged. The item is not const because GerarIPI may fill
// in cEnq. Most groups decide for themselves whether they appear; ICMSUFDest and IBSCBS are
// decided here.
void TNFeW::GerarImposto(TDetCollectionItem& det) {
  const TImposto& imp = det.Imposto;
  Gerador.wGrupo("imposto", "M01");
  Valor(TTipoCampo::tcDe2, "M02", "vTotTrib", 1, 15, 0, imp.vTotTrib,
        "Valor Aproximado Total de Tributos");
  // An item is a service when cSitTrib is set or, from layout 3.10, when cListServ is filled. With
  // cSitTrib empty and cListServ "14.01", the item gets ISSQN in layout 4.00 but ICMS in 2.00.
  const bool servico = imp.ISSQN.cSitTrib != TISSQNcSitTrib::ISSQNcSitTribVazio ||
                       (Layout(310) && !imp.ISSQN.cListServ.empty());
  if (servico) {
    // A service may carry IPI only from layout 3.00, and then IPI comes before ISSQN. ICMS and II
    // are not written for a service in any layout.
    if (Layout(300)) GerarIPI(det);
    GerarISSQN(det);
  } else {
    GerarICMS(det);
    GerarIPI(det);
    GerarII(det);
  }
  const TPIS& pis = imp.PIS;
  // PIS and COFINS are handled after the split, so goods and services go through the same calls.
  // The last value is empty because the indicator belongs to the ST groups.
  GerarContribuicao(
      kPIS, {CSTPISToStr(pis.CST), pis.vBC, pis.pPIS, pis.vPIS, pis.qBCProd, pis.vAliqProd, ""});
  const TPISST& pisST = imp.PISST;
  // The ST groups have no CST, so that slot is empty and GerarContribuicaoST does not read it.
  GerarContribuicaoST(kPISST, {"", pisST.vBc, pisST.pPis, pisST.vPIS, pisST.qBCProd,
                               pisST.vAliqProd, pisST.indSomaPISST});
  const TCOFINS& cof = imp.COFINS;
  GerarContribuicao(kCOFINS, {CSTCOFINSToStr(cof.CST), cof.vBC, cof.pCOFINS, cof.vCOFINS,
                              cof.qBCProd, cof.vAliqProd, ""});
  const TCOFINSST& cofST = imp.COFINSST;
  GerarContribuicaoST(kCOFINSST, {"", cofST.vBC, cofST.pCOFINS, cofST.vCOFINS, cofST.qBCProd,
                                  cofST.vAliqProd, cofST.indSomaCOFINSST});
  // The sharing percentage alone decides. GerarICMSUFDest has no test of its own, so without this
  // one each item would get the group with zeros.
  if (Positivo(imp.ICMSUFDest.pICMSInterPart)) GerarICMSUFDest(det);
  // The CST decides here, not the amounts: a filled CST with no amounts still writes IBSCBS, and
  // GerarIBSCBS then leaves out the inner gIBSCBS.
  if (!imp.IBSCBS.CST.empty()) GerarIBSCBS(imp.IBSCBS);
  Gerador.wGrupo("/imposto");
}

// ---------------------------------------------------------------------------
// ICMS

void TNFeW::GerarICMS(const TDetCollectionItem& det) {
  Gerador.wGrupo("ICMS", "N01");
  // The issuer's tax regime, not the item, picks the code table: crtSimplesNacional reads CSOSN,
  // every other CRT reads CST. The code in the table that was not picked is ignored, even when it
  // is filled.
  if (NFe->Emit.CRT == TCRT::crtSimplesNacional)
    GerarICMSSN(det.Imposto.ICMS);
  else
    GerarICMSNormal(det.Imposto.ICMS);
  Gerador.wGrupo("/ICMS");
}

// Base, rate and value of the issuer's own ICMS with no base reduction. Only CST 00 uses it; the
// other cases write these fields themselves, because pRedBC comes before vBC in some groups and
// after it in others.
void TNFeW::GerarBlocoICMSProprio(const TICMS& icms) {
  Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
        "Modalidade de determinação da BC do ICMS");
  Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
  Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
  Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
}

// The ICMS ST fields shared by the CST and CSOSN groups. There is no test for zero amounts here,
// so groups where ST is optional (CST 90, its Part variant and CSOSN 900) must test before
// calling. Margin and base reduction are optional; the rest is written as required.
void TNFeW::GerarBlocoST(const TICMS& icms, bool pMVASTcomoTaxa) {
  Texto("N18", "modBCST", 1, 1, 1, modBCSTToStr(icms.modBCST),
        "Modalidade de determinação da BC do ICMS ST");
  // Only the CST 90 case passes false, which writes the margin as a tcDe2 value of at most 5
  // instead of going through Taxa.
  if (pMVASTcomoTaxa)
    Taxa("N19", "pMVAST", 0, icms.pMVAST, "Percentual da margem de valor Adicionado do ICMS ST");
  else
    Valor(TTipoCampo::tcDe2, "N19", "pMVAST", 1, 5, 0, icms.pMVAST,
          "Percentual da margem de valor Adicionado do ICMS ST");
  Taxa("N20", "pRedBCST", 0, icms.pRedBCST, "Percentual da Redução de BC do ICMS ST");
  Valor(TTipoCampo::tcDe2, "N21", "vBCST", 1, 15, 1, icms.vBCST, "Valor da BC do ICMS ST");
  Taxa("N22", "pICMSST", 1, icms.pICMSST, "Alíquota do imposto do ICMS ST");
  Valor(TTipoCampo::tcDe2, "N23", "vICMSST", 1, 15, 1, icms.vICMSST,
        "Valor do ICMS Substituição Tributaria");
}

// FCP of the issuer's own ICMS, from layout 4.00. The caller passes the ids because the same tags
// are numbered differently from group to group: N17a to N17c for CST 20, 51 and 90, N23a, N23b and
// N23d for CST 10 and 70.
void TNFeW::GerarBlocoFCP(const TICMS& icms, const char* idBC, const char* idP, const char* idV,
                          bool comBC, bool opcional) {
  if (!Layout(400)) return;
  // The base counts only where the group has one. With vBCFCP at 100.00 and the other two at zero,
  // CST 20 writes the block, while CST 00, which passes comBC as false, writes nothing.
  const bool algum = (comBC && Positivo(icms.vBCFCP)) || Positivo(icms.pFCP) || Positivo(icms.vFCP);
  if (!algum) return;
  // With opcional false, one positive amount makes the whole block required: a pFCP of 2.00 alone
  // also brings vBCFCP and vFCP with occ 1.
  const int occ = opcional ? 0 : 1;
  if (comBC)
    Valor(TTipoCampo::tcDe2, idBC, "vBCFCP", 1, 15, occ, icms.vBCFCP,
          "Valor da Base de Cálculo do FCP");
  Taxa(idP, "pFCP", occ, icms.pFCP,
       "Percentual do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
  Valor(TTipoCampo::tcDe2, idV, "vFCP", 1, 15, occ, icms.vFCP,
        "Valor do ICMS relativo ao Fundo de Combate à Pobreza (FCP)");
}

// Same scheme as GerarBlocoFCP, for the FCP withheld by ST; the ids are fixed because they do not
// change between groups. CSOSN 201 and CST 90 pass opcional as true, the other callers false.
void TNFeW::GerarBlocoFCPST(const TICMS& icms, bool opcional) {
  if (!Layout(400)) return;
  if (!Positivo(icms.vBCFCPST) && !Positivo(icms.pFCPST) && !Positivo(icms.vFCPST)) return;
  const int occ = opcional ? 0 : 1;
  Valor(TTipoCampo::tcDe2, "N23a", "vBCFCPST", 1, 15, occ, icms.vBCFCPST,
        "Valor da Base de Cálculo do FCP por Substituição Tributária");
  Taxa("N23b", "pFCPST", occ, icms.pFCPST, "Percentual do FCP retido por Substituição Tributária");
  Valor(TTipoCampo::tcDe2, "N23d", "vFCPST", 1, 15, occ, icms.vFCPST,
        "Valor do FCP retido por Substituição Tributária");
}

// FCP withheld earlier by ST. Only the id of the base changes: N23a in CST 60, N27a in CSOSN 500
// and ICMSST. One positive amount makes all three fields required.
void TNFeW::GerarBlocoFCPSTRet(const TICMS& icms, const char* idBC) {
  if (!Layout(400)) return;
  if (!Positivo(icms.vBCFCPSTRet) && !Positivo(icms.pFCPSTRet) && !Positivo(icms.vFCPSTRet)) return;
  Valor(TTipoCampo::tcDe2, idBC, "vBCFCPSTRet", 1, 15, 1, icms.vBCFCPSTRet,
        "Valor da Base de Cálculo do FCP por Substituição Tributária");
  Taxa("N27b", "pFCPSTRet", 1, icms.pFCPSTRet,
       "Percentual do FCP retido anteriormente por Substituição Tributária");
  Valor(TTipoCampo::tcDe2, "N27d", "vFCPSTRet", 1, 15, 1, icms.vFCPSTRet,
        "Valor do FCP retido por Substituição Tributária");
}

// All four or none: a vBCEfet of 100.00 with no reduction still writes pRedBCEfet as a required
// field. It tests the layout and the amounts itself, so callers need no condition.
void TNFeW::GerarBlocoEfetivo(const TICMS& icms) {
  if (!Layout(400)) return;
  if (!Positivo(icms.pRedBCEfet) && !Positivo(icms.vBCEfet) && !Positivo(icms.pICMSEfet) &&
      !Positivo(icms.vICMSEfet))
    return;
  Taxa("N34", "pRedBCEfet", 1, icms.pRedBCEfet, "Percentual de redução da base de cálculo efetiva");
  Valor(TTipoCampo::tcDe2, "N35", "vBCEfet", 1, 15, 1, icms.vBCEfet,
        "Valor da base de cálculo efetiva");
  Taxa("N36", "pICMSEfet", 1, icms.pICMSEfet, "Alíquota do ICMS efetiva");
  Valor(TTipoCampo::tcDe2, "N37", "vICMSEfet", 1, 15, 1, icms.vICMSEfet, "Valor do ICMS efetivo");
}

void TNFeW::GerarBlocoSTRetido(const TICMS& icms) {
  // Only the base and the withheld value open the block. pST or vICMSSubstituto filled alone
  // writes nothing.
  if (!Positivo(icms.vBCSTRet) && !Positivo(icms.vICMSSTRet)) return;
  Valor(TTipoCampo::tcDe2, "N26", "vBCSTRet", 1, 15, 1, icms.vBCSTRet,
        "Valor da BC do ICMS ST Retido");
  // These two fields sit between vBCSTRet and vICMSSTRet, which is why the block is split around
  // the version test.
  if (Layout(400)) {
    Taxa("N26.1", "pST", 1, icms.pST, "Alíquota suportada pelo Consumidor Final");
    GerarICMSSubstituto(icms);
  }
  Valor(TTipoCampo::tcDe2, "N27", "vICMSSTRet", 1, 15, 1, icms.vICMSSTRet,
        "Valor do ICMS Substituição Tributaria Retido");
}

// Relief amount with its reason, which becomes required once the amount is positive. A reason
// without an amount is not written. Apart from indDeduzDeson the layout test is left to the
// callers, because it differs: 3.00 for CST 70, 3.10 for CST 20, 30 and 90.
void TNFeW::GerarBlocoDesoneracao(const TICMS& icms) {
  if (!Positivo(icms.vICMSDeson)) return;
  Valor(TTipoCampo::tcDe2, "N27a", "vICMSDeson", 1, 15, 1, icms.vICMSDeson,
        "Valor do ICMS Desoneração");
  Texto("N28", "motDesICMS", 1, 2, 1, motDesICMSToStr(icms.motDesICMS),
        "Motivo da desoneração do ICMS");
  GerarIndDeduzDeson(icms);
}

// Kept apart from GerarBlocoDesoneracao because CST 40, 41 and 50 write the same indicator after
// an amount and a reason that have other ids. An empty indicator is accepted; a filled one other
// than 0 or 1 raises an alert.
void TNFeW::GerarIndDeduzDeson(const TICMS& icms) {
  if (!Layout(400)) return;
  Texto("N28b", "indDeduzDeson", 1, 1, 0, icms.indDeduzDeson,
        "Indica se o valor do ICMS desonerado deduz do valor do item");
  AlertaCodigo("N28b", "indDeduzDeson", icms.indDeduzDeson, {"0", "1"},
               "Indica se o valor do ICMS desonerado deduz do valor do item");
}

// Relief of the ST amount, for CST 10, 70 and 90. It tests layout 4.00 itself, unlike
// GerarBlocoDesoneracao, so callers need only choose the CST.
void TNFeW::GerarBlocoDesoneracaoST(const TICMS& icms) {
  if (!Layout(400) || !Positivo(icms.vICMSSTDeson)) return;
  Valor(TTipoCampo::tcDe2, "N33a", "vICMSSTDeson", 1, 15, 1, icms.vICMSSTDeson,
        "Valor do ICMS-ST desonerado");
  Texto("N33b", "motDesICMSST", 1, 2, 1, motDesICMSToStr(icms.motDesICMSST),
        "Motivo da desoneração do ICMS-ST");
}

// Deferred part of the FCP, used by CST 51 only. With pFCPDif at 100.00, vFCPDif at 5.00 and
// vFCPEfet at zero, the first two are required and the effective value is optional.
void TNFeW::GerarBlocoFCPDiferido(const TICMS& icms) {
  if (!Layout(400)) return;
  if (!Positivo(icms.pFCPDif) && !Positivo(icms.vFCPDif) && !Positivo(icms.vFCPEfet)) return;
  Taxa("N17d", "pFCPDif", 1, icms.pFCPDif, "Percentual do diferimento do ICMS relativo ao FCP");
  Valor(TTipoCampo::tcDe2, "N17e", "vFCPDif", 1, 15, 1, icms.vFCPDif,
        "Valor do ICMS relativo ao FCP diferido");
  Valor(TTipoCampo::tcDe2, "N17f", "vFCPEfet", 1, 15, 0, icms.vFCPEfet,
        "Valor efetivo do ICMS relativo ao FCP");
}

// Shared by GerarBlocoSTRetido and the ICMSST case. Both call it under their own layout 4.00 test,
// as it has none.
void TNFeW::GerarICMSSubstituto(const TICMS& icms) {
  Valor(TTipoCampo::tcDe2, "N26b", "vICMSSubstituto", 1, 15, 0, icms.vICMSSubstituto,
        "Valor do ICMS próprio do Substituto");
}

// ICMS02, ICMS15, ICMS53 and ICMS61: monophasic taxation of fuels, by
// quantity and ad rem rate.
void TNFeW::GerarBlocoMonofasico(const TICMS& icms) {
  // Quantities take four decimals and up to 16 positions, money two decimals and up to 15. Only
  // occ changes from one CST to another.
  const auto quantidade = [&](const char* id, const char* tag, int occ, Currency v,
                              const char* desc) {
    Valor(TTipoCampo::tcDe4, id, tag, 1, 16, occ, v, desc);
  };
  const auto valor = [&](const char* id, const char* tag, int occ, Currency v, const char* desc) {
    Valor(TTipoCampo::tcDe2, id, tag, 1, 15, occ, v, desc);
  };
  switch (icms.CST) {
    // The quantity is optional while rate and value are required, so an item can state the tax
    // without its quantity.
    case TCSTIcms::cst02:
      quantidade("N37a", "qBCMono", 0, icms.qBCMono, "Quantidade tributada");
      Taxa("N38", "adRemICMS", 1, icms.adRemICMS, "Alíquota ad rem do imposto");
      valor("N39", "vICMSMono", 1, icms.vICMSMono, "Valor do ICMS próprio");
      break;
    // CST 15 repeats the three fields of CST 02, then adds the same trio for the withheld tax and
    // the optional rate reduction.
    case TCSTIcms::cst15:
      quantidade("N37a", "qBCMono", 0, icms.qBCMono, "Quantidade tributada");
      Taxa("N38", "adRemICMS", 1, icms.adRemICMS, "Alíquota ad rem do imposto");
      valor("N39", "vICMSMono", 1, icms.vICMSMono, "Valor do ICMS próprio");
      quantidade("N39a", "qBCMonoReten", 0, icms.qBCMonoReten,
                 "Quantidade tributada sujeita a retenção");
      Taxa("N39b", "adRemICMSReten", 1, icms.adRemICMSReten,
           "Alíquota ad rem do imposto com retenção");
      valor("N39c", "vICMSMonoReten", 1, icms.vICMSMonoReten, "Valor do ICMS com retenção");
      // Percentage and reason go together: if either is filled, both are written as required. A
      // reason of "1" with pRedAdRem at zero therefore still writes the percentage.
      if (Positivo(icms.pRedAdRem) || !icms.motRedAdRem.empty()) {
        Valor(TTipoCampo::tcDe2, "N39d", "pRedAdRem", 1, 5, 1, icms.pRedAdRem,
              "Percentual de redução do valor da alíquota ad rem do ICMS");
        Texto("N39e", "motRedAdRem", 1, 1, 1, icms.motRedAdRem, "Motivo da redução do ad rem");
        AlertaCodigo("N39e", "motRedAdRem", icms.motRedAdRem, {"1", "9"},
                     "Motivo da redução do ad rem");
      }
      break;
    // All fields are optional here. The order of the calls is the order in the XML and does not
    // follow the ids: N39 (vICMSMono) comes after N39h, so sorting the lines by id would break the
    // sequence.
    case TCSTIcms::cst53:
      quantidade("N37a", "qBCMono", 0, icms.qBCMono, "Quantidade tributada");
      Taxa("N38", "adRemICMS", 0, icms.adRemICMS, "Alíquota ad rem do imposto");
      valor("N39f", "vICMSMonoOp", 0, icms.vICMSMonoOp, "Valor do ICMS da operação");
      // This is the same pDif field that CST 51 writes under id N16b.
      Taxa("N39g", "pDif", 0, icms.pDif, "Percentual do diferimento");
      valor("N39h", "vICMSMonoDif", 0, icms.vICMSMonoDif, "Valor do ICMS diferido");
      valor("N39", "vICMSMono", 0, icms.vICMSMono, "Valor do ICMS próprio devido");
      quantidade("N39i", "qBCMonoDif", 0, icms.qBCMonoDif, "Quantidade tributada diferida");
      Taxa("N39j", "adRemICMSDif", 0, icms.adRemICMSDif, "Alíquota ad rem do imposto diferido");
      break;
    // Tax withheld at an earlier stage. It reads its own set of fields, so qBCMono, adRemICMS and
    // vICMSMono are ignored for this CST.
    case TCSTIcms::cst61:
      quantidade("N43a", "qBCMonoRet", 0, icms.qBCMonoRet,
                 "Quantidade tributada retida anteriormente");
      Taxa("N44", "adRemICMSRet", 1, icms.adRemICMSRet, "Alíquota ad rem do imposto retido");
      valor("N45", "vICMSMonoRet", 1, icms.vICMSMonoRet, "Valor do ICMS retido anteriormente");
      break;
    default:
      break;
  }
}

// Both fields are required once it is called. CSOSN 101 and 201 call it without a test, CSOSN 900
// only with a positive pCredSN.
void TNFeW::GerarBlocoCreditoSN(const TICMS& icms) {
  Taxa("N29", "pCredSN", 1, icms.pCredSN,
       "Alíquota aplicável de cálculo do crédito (Simples Nacional).");
  Valor(TTipoCampo::tcDe2, "N30", "vCredICMSSN", 1, 15, 1, icms.vCredICMSSN,
        "Valor crédito do ICMS que pode ser aproveitado nos termos do art. 23 da LC 123 "
        "(Simples Nacional)");
}

// True for the two Part codes and also for any CST that has UFST or pBCOp filled. In CST 10 it
// also decides whether pRedBC may appear. pBCOp is compared with zero for inequality, so a
// negative value counts as filled here.
bool TNFeW::CondicaoPartilha(const TICMS& icms) const {
  return !icms.UFST.empty() || icms.pBCOp != Currency() || icms.CST == TCSTIcms::cstPart10 ||
         icms.CST == TCSTIcms::cstPart90;
}

// Tail of the groups that share ICMS between states. It tests the condition itself, so CST 10 and
// 90 can call it freely. pBCOp comes before UFST although its id is higher.
void TNFeW::GerarCaudaPartilha(const TICMS& icms) {
  if (!CondicaoPartilha(icms)) return;
  Taxa("N25", "pBCOp", 1, icms.pBCOp, "Percentual da BC operação própria");
  Texto("N24", "UFST", 2, 2, 1, icms.UFST, "UF para qual é devido o ICMS ST");
}

void TNFeW::GerarICMSSN(const TICMS& icms) {
  // Held in a variable because the closing tag at the end must match the one opened here.
  const std::string grupo = "ICMSSN" + CSOSNToStrTagPos(icms.CSOSN);
  Gerador.wGrupo(grupo, "N10" + CSOSNToStrID(icms.CSOSN));
  Texto("N11", "orig", 1, 1, 1, OrigToStr(icms.orig), "Origem da mercadoria");
  Texto("N12a", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
        "Código de Situação da Operação – Simples Nacional");
  // A CSOSN without a case below writes only orig and CSOSN, with no amounts, whatever the item
  // holds.
  switch (icms.CSOSN) {
    case TCSOSNIcms::csosn101:
      GerarBlocoCreditoSN(icms);
      break;
    // CSOSN 201 is 202 plus the credit: the ST block is the same, but the FCP fields are optional
    // here and required there.
    case TCSOSNIcms::csosn201:
      GerarBlocoST(icms);
      GerarBlocoFCPST(icms, true);
      GerarBlocoCreditoSN(icms);
      break;
    case TCSOSNIcms::csosn202:
    case TCSOSNIcms::csosn203:
      GerarBlocoST(icms);
      GerarBlocoFCPST(icms, false);
      break;
    // ST already withheld. The three blocks each test their own amounts, so with all of them at
    // zero the group keeps only orig and CSOSN.
    case TCSOSNIcms::csosn500:
      GerarBlocoSTRetido(icms);
      GerarBlocoFCPSTRet(icms, "N27a");
      GerarBlocoEfetivo(icms);
      break;
    // The catch-all code: own ICMS, ST and credit each appear only when their amounts are filled.
    case TCSOSNIcms::csosn900:
      // Base or value opens the block; a rate alone does not. With vBC at zero, vICMS at zero and
      // pICMS at 18.00, none of these fields is written.
      if (Positivo(icms.vBC) || Positivo(icms.vICMS)) {
        Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
              "Modalidade de determinação da BC do ICMS");
        Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
        Taxa("N14", "pRedBC", 0, icms.pRedBC, "Percentual da Redução de BC");
        Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
        Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
      }
      // The test is needed because GerarBlocoST writes its required fields even when they are
      // zero.
      if (Positivo(icms.vBCST) || Positivo(icms.vICMSST)) GerarBlocoST(icms);
      // Outside the ST condition, unlike in CST 90: here a positive FCP amount is written even
      // when vBCST and vICMSST are zero.
      GerarBlocoFCPST(icms, false);
      if (Positivo(icms.pCredSN)) GerarBlocoCreditoSN(icms);
      break;
    default:
      break;
  }
  Gerador.wGrupo("/" + grupo);
}

// Two switches over the same CST: the first names the group, the second writes its fields after
// orig and CST. A new code needs a case in both, otherwise it gets a bare "ICMS" name or a group
// without amounts. Amounts are written as the item holds them; nothing is recalculated.
void TNFeW::GerarICMSNormal(const TICMS& icms) {
  std::string sufixo;
  switch (icms.CST) {
    case TCSTIcms::cst00:
      sufixo = "00";
      break;
    case TCSTIcms::cst02:
      sufixo = "02";
      break;
    case TCSTIcms::cst15:
      sufixo = "15";
      break;
    case TCSTIcms::cst53:
      sufixo = "53";
      break;
    case TCSTIcms::cst61:
      sufixo = "61";
      break;
    case TCSTIcms::cst10:
      sufixo = "10";
      break;
    case TCSTIcms::cst20:
      sufixo = "20";
      break;
    case TCSTIcms::cst30:
      sufixo = "30";
      break;
    // Three codes share the group ICMS40; the CST element inside tells them apart.
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
      sufixo = "40";
      break;
    case TCSTIcms::cst51:
      sufixo = "51";
      break;
    case TCSTIcms::cst60:
      sufixo = "60";
      break;
    case TCSTIcms::cst70:
      sufixo = "70";
      break;
    case TCSTIcms::cst80:
      sufixo = "80";
      break;
    case TCSTIcms::cst81:
      sufixo = "81";
      break;
    case TCSTIcms::cst90:
      sufixo = "90";
      break;
    // The group name does not say which of the two codes it is; both also share cases with CST 10
    // and 90 in the second switch.
    case TCSTIcms::cstPart10:
    case TCSTIcms::cstPart90:
      sufixo = "Part";
      break;
    case TCSTIcms::cstRep41:
      sufixo = "ST";
      break;
    // Only the group name depends on the layout: ICMSST from 4.00, ICMS60 before. The fields come
    // from the cstRep60 case below in both, not from the cst60 case.
    case TCSTIcms::cstRep60:
      sufixo = Layout(400) ? "ST" : "60";
      break;
    default:
      break;
  }
  const std::string grupo = "ICMS" + sufixo;
  Gerador.wGrupo(grupo, "N" + CSTICMSToStrTagPos(icms.CST));
  Texto("N11", "orig", 1, 1, 1, OrigToStr(icms.orig), "Origem da mercadoria");
  Texto("N12", "CST", 2, 2, 1, CSTICMSToStr(icms.CST), "Código da situação tributária");
  switch (icms.CST) {
    case TCSTIcms::cst00:
      GerarBlocoICMSProprio(icms);
      // ICMS00 has no FCP base, hence the empty id and comBC false: a filled vBCFCP is ignored and
      // does not open the block.
      GerarBlocoFCP(icms, "", "N17b", "N17c", false, false);
      break;
    case TCSTIcms::cst02:
    case TCSTIcms::cst15:
    case TCSTIcms::cst53:
    case TCSTIcms::cst61:
      GerarBlocoMonofasico(icms);
      break;
    case TCSTIcms::cst10:
    case TCSTIcms::cstPart10:
      Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
            "Modalidade de determinação da BC do ICMS");
      Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
      // A base reduction is only accepted in ICMS10 together with the sharing data, and it goes
      // between vBC and pICMS. Without that data a filled pRedBC is left out.
      if (CondicaoPartilha(icms))
        Valor(TTipoCampo::tcDe2, "N14", "pRedBC", 1, 5, 0, icms.pRedBC,
              "Percentual da Redução de BC");
      Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
      Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
      GerarBlocoFCP(icms, "N23a", "N23b", "N23d", true, false);
      GerarBlocoST(icms);
      GerarBlocoFCPST(icms, false);
      // ICMSPart takes no ST relief, so the shared case has to tell the two codes apart here.
      if (icms.CST == TCSTIcms::cst10) GerarBlocoDesoneracaoST(icms);
      GerarCaudaPartilha(icms);
      break;
    case TCSTIcms::cst20:
      Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
            "Modalidade de determinação da BC do ICMS");
      // The reduction comes before the base here and is required, while CST 90 writes it after the
      // base and as optional.
      Taxa("N14", "pRedBC", 1, icms.pRedBC, "Percentual da Redução de BC");
      Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
      Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
      Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
      GerarBlocoFCP(icms, "N17a", "N17b", "N17c", true, false);
      if (Layout(310)) GerarBlocoDesoneracao(icms);
      break;
    // No own ICMS fields: even when vBC and vICMS are filled, this CST writes only the ST amounts,
    // their FCP and the relief.
    case TCSTIcms::cst30:
      GerarBlocoST(icms);
      GerarBlocoFCPST(icms, false);
      if (Layout(310)) GerarBlocoDesoneracao(icms);
      break;
    case TCSTIcms::cst40:
    case TCSTIcms::cst41:
    case TCSTIcms::cst50:
      // From layout 3.10 the relief has a field of its own, vICMSDeson. It does not go through
      // GerarBlocoDesoneracao because the ids here are N13a and N13b instead of N27a and N28.
      if (Layout(310)) {
        if (Positivo(icms.vICMSDeson)) {
          Valor(TTipoCampo::tcDe2, "N13a", "vICMSDeson", 1, 15, 1, icms.vICMSDeson,
                "Valor do ICMS Desoneração");
          Texto("N13b", "motDesICMS", 1, 2, 1, motDesICMSToStr(icms.motDesICMS),
                "Motivo da desoneração do ICMS");
          GerarIndDeduzDeson(icms);
        }
      } else {
        // Before 3.10 the amount goes in vICMS, so vICMSDeson is not read, and the reason has at
        // most one digit instead of two. The reason is written only with a positive amount.
        Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 0, icms.vICMS, "Valor do ICMS");
        if (Positivo(icms.vICMS))
          Texto("N28", "motDesICMS", 1, 1, 0, motDesICMSToStr(icms.motDesICMS),
                "Motivo da desoneração do ICMS");
      }
      break;
    // Deferral: nearly all fields are optional, since an item may state the CST alone.
    case TCSTIcms::cst51:
      Texto("N13", "modBC", 1, 1, 0, modBCToStr(icms.modBC),
            "Modalidade de determinação da BC do ICMS");
      Taxa("N14", "pRedBC", 0, icms.pRedBC, "Percentual da Redução de BC");
      if (Layout(400))
        Texto("N14a", "cBenefRBC", 8, 10, 0, icms.cBenefRBC,
              "Código de Benefício Fiscal na UF aplicado ao item quando houver RBC");
      Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 0, icms.vBC, "Valor da BC do ICMS");
      Taxa("N16", "pICMS", 0, icms.pICMS, "Alíquota do imposto");
      Valor(TTipoCampo::tcDe2, "N16a", "vICMSOp", 1, 15, 0, icms.vICMSOp, "Valor do ICMS");
      Taxa("N16b", "pDif", 0, icms.pDif, "Alíquota do imposto");
      Valor(TTipoCampo::tcDe2, "N16c", "vICMSDif", 1, 15, 0, icms.vICMSDif, "Valor do ICMS");
      // The value becomes required as soon as a rate or a deferral percentage is given. With pICMS
      // at 18.00, pDif at 100.00 and vICMS at zero, the occ is 1, so a fully deferred tax still
      // states its zero; with both percentages at zero the occ is 0.
      Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15,
            (icms.pICMS != Currency() || icms.pDif != Currency()) ? 1 : 0, icms.vICMS,
            "Valor do ICMS");
      GerarBlocoFCP(icms, "N17a", "N17b", "N17c", true, false);
      GerarBlocoFCPDiferido(icms);
      break;
    case TCSTIcms::cst60:
      // From layout 2.00 the withheld amounts come from vBCSTRet and vICMSSTRet. Older layouts
      // take them from vBCST and vICMSST, so filling only one pair serves only one side.
      if (Layout(200)) {
        GerarBlocoSTRetido(icms);
        GerarBlocoFCPSTRet(icms, "N23a");
        GerarBlocoEfetivo(icms);
      } else {
        Valor(TTipoCampo::tcDe2, "N21", "vBCST", 1, 15, 1, icms.vBCST, "Valor da BC do ICMS ST");
        Valor(TTipoCampo::tcDe2, "N23", "vICMSST", 1, 15, 1, icms.vICMSST,
              "Valor do ICMS Substituição Tributaria");
      }
      break;
    case TCSTIcms::cst70:
      Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
            "Modalidade de determinação da BC do ICMS");
      Taxa("N14", "pRedBC", 1, icms.pRedBC, "Percentual da Redução de BC");
      Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
      Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
      Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
      // CST 70 numbers the FCP fields N23a, N23b and N23d like CST 10, not N17a to N17c like CST
      // 20, although it also has a base reduction.
      GerarBlocoFCP(icms, "N23a", "N23b", "N23d", true, false);
      GerarBlocoST(icms);
      GerarBlocoFCPST(icms, false);
      // The relief starts at layout 3.00 here, against 3.10 in the other CSTs. Do not unify the
      // tests.
      if (Layout(300)) GerarBlocoDesoneracao(icms);
      GerarBlocoDesoneracaoST(icms);
      break;
    case TCSTIcms::cst90:
    case TCSTIcms::cstPart90:
      // Own ICMS is optional in these groups and opens with a base or a value. Its FCP is inside
      // the condition, so an FCP amount without them is not written.
      if (Positivo(icms.vBC) || Positivo(icms.vICMS)) {
        Texto("N13", "modBC", 1, 1, 1, modBCToStr(icms.modBC),
              "Modalidade de determinação da BC do ICMS");
        Valor(TTipoCampo::tcDe2, "N15", "vBC", 1, 15, 1, icms.vBC, "Valor da BC do ICMS");
        Taxa("N14", "pRedBC", 0, icms.pRedBC, "Percentual da Redução de BC");
        Taxa("N16", "pICMS", 1, icms.pICMS, "Alíquota do imposto");
        Valor(TTipoCampo::tcDe2, "N17", "vICMS", 1, 15, 1, icms.vICMS, "Valor do ICMS");
        GerarBlocoFCP(icms, "N17a", "N17b", "N17c", true, true);
      }
      if (Positivo(icms.vBCST) || Positivo(icms.vICMSST)) {
        // The only call that writes pMVAST as a tcDe2 value. The FCP of the ST is inside this
        // condition and optional, unlike in CSOSN 900.
        GerarBlocoST(icms, false);
        GerarBlocoFCPST(icms, true);
      }
      // The two relief blocks belong to ICMS90 only; cstPart90 skips them and goes straight to the
      // sharing tail.
      if (icms.CST == TCSTIcms::cst90 && Layout(310)) GerarBlocoDesoneracao(icms);
      if (icms.CST == TCSTIcms::cst90) GerarBlocoDesoneracaoST(icms);
      GerarCaudaPartilha(icms);
      break;
    // ST withheld for one state and due to another. Base and value are required even when zero,
    // and pST is optional, which is why GerarBlocoSTRetido cannot be reused: it skips zero amounts
    // and requires pST.
    case TCSTIcms::cstRep41:
    case TCSTIcms::cstRep60:
      Valor(TTipoCampo::tcDe2, "N26", "vBCSTRet", 1, 15, 1, icms.vBCSTRet,
            "Valor da BC do ICMS ST Retido");
      if (Layout(400)) {
        Taxa("N26.1", "pST", 0, icms.pST, "Alíquota suportada pelo Consumidor Final");
        GerarICMSSubstituto(icms);
      }
      Valor(TTipoCampo::tcDe2, "N27", "vICMSSTRet", 1, 15, 1, icms.vICMSSTRet,
            "Valor do ICMS Substituição Tributaria Retido");
      GerarBlocoFCPSTRet(icms, "N27a");
      // The destination state's amounts have no condition: they are written as required for these
      // two codes even when zero.
      Valor(TTipoCampo::tcDe2, "N31", "vBCSTDest", 1, 15, 1, icms.vBCSTDest,
            "BC do ICMS ST da UF de destino");
      Valor(TTipoCampo::tcDe2, "N32", "vICMSSTDest", 1, 15, 1, icms.vICMSSTDest,
            "BC do ICMS ST da UF de destino");
      GerarBlocoEfetivo(icms);
      break;
    default:
      break;
  }
  Gerador.wGrupo("/" + grupo);
}

// ---------------------------------------------------------------------------
// IPI and II

void TNFeW::GerarIPI(TDetCollectionItem& det) {
  // IPI belongs to model 55 only; for any other model the item's IPI data is ignored without an
  // alert.
  if (NFe->Ide.modelo != 55) return;
  TIPI& ipi = det.Imposto.IPI;
  const bool naoTributado = IPINaoTributado(ipi.CST);
  // The option lets the caller leave out the whole IPI group, cEnq and seals included, when the
  // code is a non-taxed one.
  if (naoTributado && !Opcoes.GerarTagIPIparaNaoTributado) return;
  // An untouched IPI: ipi00, no cEnq and all amounts at zero. Any single difference writes the
  // group, so ipi00 with cEnq "999" and zero amounts gives a full IPITrib with zeros, and ipi52
  // with nothing else gives IPINT.
  if (ipi.cEnq.empty() && ipi.CST == TCstIpi::ipi00 && ipi.vBC == Currency() &&
      ipi.qUnid == Currency() && ipi.vUnid == Currency() && ipi.pIPI == Currency() &&
      ipi.vIPI == Currency())
    return;
  Gerador.wGrupo("IPI", "O01");
  if (!Layout(400))
    Texto("O02", "clEnq", 1, 5, 0, ipi.clEnq,
          "Classe de enquadramento do IPI para Cigarros e Bebidas");
  Texto("O03", "CNPJProd", 14, 14, 0, ipi.CNPJProd,
        "CNPJ do produtor da mercadoria, quando diferente do emitente");
  Texto("O04", "cSelo", 1, 60, 0, ipi.cSelo, "Código do selo");
  Inteiro("O05", "qSelo", 1, 12, 0, ipi.qSelo, "Quantidade de selo de controle");
  // The default is stored in the item and stays there after generation, which is why det is not
  // const. It must stay below the test for an untouched IPI: set earlier, it would make cEnq
  // filled and write the group for each item. Generating again gives the same group, since an item
  // that got this far had passed that test already.
  if (ipi.cEnq.empty()) ipi.cEnq = "999";
  Texto("O06", "cEnq", 3, 3, 1, ipi.cEnq, "Código de Enquadramento Legal do IPI");
  if (naoTributado) {
    Gerador.wGrupo("IPINT", "O08");
    Texto("O09", "CST", 2, 2, 1, CSTIPIToStr(ipi.CST), "Código da situação tributária");
    Gerador.wGrupo("/IPINT");
  } else {
    Gerador.wGrupo("IPITrib", "O07");
    Texto("O09", "CST", 2, 2, 1, CSTIPIToStr(ipi.CST), "Código da situação tributária");
    // Each pair is tested by its sum, so one filled member is enough. The alert does not stop the
    // generation; the branch below still picks one pair.
    if (ipi.vBC + ipi.pIPI > Currency() && ipi.qUnid + ipi.vUnid > Currency())
      Alerta("O07", "IPITrib", "",
             "As TAG <vBC> e <pIPI> não podem ser informadas em conjunto com as TAG <qUnid> e "
             "<vUnid>");
    // Quantity wins. With vBC at 100.00, pIPI at 5.00, qUnid at 10 and vUnid at 0.50, the alert is
    // raised and only qUnid and vUnid are written. With all four at zero, vBC and pIPI are written
    // as zeros, so IPITrib is complete either way.
    if (ipi.qUnid + ipi.vUnid <= Currency()) {
      Valor(TTipoCampo::tcDe2, "O10", "vBC", 1, 15, 1, ipi.vBC, "Valor da BC do ICMS");
      Taxa("O13", "pIPI", 1, ipi.pIPI, "Alíquota do IPI");
    } else {
      Valor(TTipoCampo::tcDe4, "O11", "qUnid", 1, 16, 1, ipi.qUnid,
            "Quantidade total na unidade padrão para tributação (somente para os produtos "
            "tributados por unidade)");
      Valor(TTipoCampo::tcDe4, "O12", "vUnid", 1, 15, 1, ipi.vUnid, "Valor por Unidade Tributável");
    }
    Valor(TTipoCampo::tcDe2, "O14", "vIPI", 1, 15, 1, ipi.vIPI,
          "Valor do Imposto sobre Produtos Industrializados");
    Gerador.wGrupo("/IPITrib");
  }
  Gerador.wGrupo("/IPI");
}

void TNFeW::GerarII(const TDetCollectionItem& det) {
  const TII& ii = det.Imposto.II;
  // The group is also written, with zeros, for a CFOP that starts with 3. OnlyNumber drops
  // separators first, so "3.102" becomes "3102"; rfind with position 0 then checks only the first
  // character. A CFOP of "5102" or an empty one, with no amounts, writes nothing.
  if (!Positivo(ii.vBc) && !Positivo(ii.vDespAdu) && !Positivo(ii.vII) && !Positivo(ii.vIOF) &&
      OnlyNumber(det.Prod.CFOP).rfind('3', 0) != 0)
    return;
  Gerador.wGrupo("II", "P01");
  Valor(TTipoCampo::tcDe2, "P02", "vBC", 1, 15, 1, ii.vBc, "Valor da BC do ICMS");
  Valor(TTipoCampo::tcDe2, "P03", "vDespAdu", 1, 15, 1, ii.vDespAdu,
        "Valor das despesas aduaneiras");
  Valor(TTipoCampo::tcDe2, "P04", "vII", 1, 15, 1, ii.vII, "Valor do Imposto de Importação");
  Valor(TTipoCampo::tcDe2, "P04", "vIOF", 1, 15, 1, ii.vIOF,
        "Valor do Imposto sobre operações Financeiras");
  Gerador.wGrupo("/II");
}

// ---------------------------------------------------------------------------
// PIS and COFINS

void TNFeW::GerarContribuicaoPorValor(const LayoutContribuicao& l, const ValoresContribuicao& v) {
  // Writes only the base and the rate. Both callers add the value of the contribution afterwards,
  // since it follows either pair.
  Valor(TTipoCampo::tcDe2, l.idBC, "vBC", 1, 15, 1, v.vBC, "Valor da BC do ICMS");
  Taxa(l.idAliq, l.tagAliq, 1, v.aliquota, l.descAliq);
}

void TNFeW::GerarContribuicaoPorQuantidade(const LayoutContribuicao& l,
                                           const ValoresContribuicao& v) {
  // Counterpart of GerarContribuicaoPorValor: quantity and value per unit, both with four decimals
  // instead of two.
  Valor(TTipoCampo::tcDe4, l.idQBCProd, "qBCProd", 1, 16, 1, v.qBCProd, "BC da CIDE");
  Valor(TTipoCampo::tcDe4, l.idVAliqProd, "vAliqProd", 1, 15, 1, v.vAliqProd,
        "Valor da alíquota (em reais)");
}

void TNFeW::GerarContribuicao(const LayoutContribuicao& l, const ValoresContribuicao& v) {
  // An empty or unreadable CST becomes -1, which matches none of the ranges below and ends up as
  // tipo -1.
  const int cst = LerInteiro(v.CST).value_or(-1);
  // Compares for equality instead of using Positivo, so a negative amount counts as filled and
  // keeps the group.
  const bool tudoZero = v.vBC == Currency() && v.aliquota == Currency() && v.valor == Currency() &&
                        v.qBCProd == Currency() && v.vAliqProd == Currency();
  // Codes that make sense without amounts, so they keep their group even when all amounts are
  // zero.
  const bool cstSemValores = (cst >= 4 && cst <= 9) || cst == 49 || cst == 99;
  // Model 55 always writes the group. For other models, CST 01 with zero amounts writes nothing,
  // while CST 07 with zero amounts still writes the NT group.
  if (NFe->Ide.modelo != 55 && tudoZero && !cstSemValores) return;

  int tipo;  // index into idsGrupos
  // Maps the CST to a subgroup: 1 and 2 to Aliq, 3 to Qtde, 4 to 9 to NT, 49 and above to Outr.
  // For example "06" gives 2 and "98" gives 3. Anything else, such as 10, gives -1 and leaves the
  // outer group without a subgroup.
  if (cst == 1 || cst == 2)
    tipo = 0;
  else if (cst == 3)
    tipo = 1;
  else if (cst >= 4 && cst <= 9)
    tipo = 2;
  else if (cst >= 49)
    tipo = 3;
  else
    tipo = -1;
  // Must keep the order of idsGrupos in LayoutContribuicao, since tipo indexes both.
  static const char* const kSufixos[] = {"Aliq", "Qtde", "NT", "Outr"};

  Gerador.wGrupo(l.grupo, l.idGrupo);
  if (tipo >= 0) {
    const std::string grupo = std::string(l.grupo) + kSufixos[tipo];
    Gerador.wGrupo(grupo, l.idsGrupos[tipo]);
    Texto(l.idCST, "CST", 2, 2, 1, v.CST, "Código da situação tributária");
    // Matters only for Outr, the one subgroup that admits either pair. Aliq and Qtde write their
    // own pair whatever the amounts are.
    const bool porQuantidade = v.qBCProd + v.vAliqProd > Currency();
    // With CST 49, a base of 100.00, a rate of 1.65, a quantity of 10 and a unit value of 0.50,
    // the alert is raised and the lines below write only the quantity pair.
    if (tipo == 3 && v.vBC + v.aliquota > Currency() && porQuantidade)
      Alerta(l.idsGrupos[tipo], grupo, "", l.alertaValorEQuantidade);
    // Outr with all amounts at zero also comes here and writes base and rate as zeros, so that the
    // subgroup is never left without a pair.
    if (tipo == 0 || (tipo == 3 && !porQuantidade)) GerarContribuicaoPorValor(l, v);
    if (tipo == 1 || (tipo == 3 && porQuantidade)) GerarContribuicaoPorQuantidade(l, v);
    // NT carries the CST alone, so it is the one subgroup without a value.
    if (tipo != 2) Valor(TTipoCampo::tcDe2, l.idValor, l.tagValor, 1, 15, 1, v.valor, l.descValor);
    Gerador.wGrupo("/" + grupo);
  }
  Gerador.wGrupo(std::string("/") + l.grupo);
}

void TNFeW::GerarContribuicaoST(const LayoutContribuicao& l, const ValoresContribuicao& v) {
  if (!Positivo(v.vBC) && !Positivo(v.aliquota) && !Positivo(v.qBCProd) && !Positivo(v.vAliqProd) &&
      !Positivo(v.valor))
    return;
  // Decided by amounts alone, as there is no CST to choose the form. GerarContribuicao, by
  // contrast, lets the CST choose first.
  const bool porValor = v.vBC + v.aliquota > Currency();
  const bool porQuantidade = v.qBCProd + v.vAliqProd > Currency();
  if (porValor && porQuantidade) Alerta(l.idGrupo, l.grupo, "", l.alertaValorEQuantidade);
  // With both pairs set, two groups are written (and the alert above raised).
  for (const bool quantidade : {false, true}) {
    // The pass with false writes base and rate, the one with true quantity and unit value; a pass
    // whose pair is zero is skipped.
    if (quantidade ? !porQuantidade : !porValor) continue;
    Gerador.wGrupo(l.grupo, l.idGrupo);
    if (quantidade)
      GerarContribuicaoPorQuantidade(l, v);
    else
      GerarContribuicaoPorValor(l, v);
    Valor(TTipoCampo::tcDe2, l.idValor, l.tagValor, 1, 15, 1, v.valor, l.descValor);
    // The indicator exists from layout 4.00 and is optional: empty is accepted, and a filled value
    // other than 0 or 1 raises an alert.
    if (Layout(400)) {
      Texto(l.idIndSoma, l.tagIndSoma, 1, 1, 0, v.indSoma,
            "Indica se o valor compõe o valor total da NF-e");
      AlertaCodigo(l.idIndSoma, l.tagIndSoma, v.indSoma, {"0", "1"},
                   "Indica se o valor compõe o valor total da NF-e");
    }
    Gerador.wGrupo(std::string("/") + l.grupo);
  }
}

// ---------------------------------------------------------------------------
// ISSQN, ICMSUFDest, impostoDevol

void TNFeW::GerarISSQN(const TDetCollectionItem& det) {
  const TISSQN& iss = det.Imposto.ISSQN;
  // cSitTrib is not part of this test: an item sent here by cSitTrib alone, with no amounts,
  // municipality or service code, writes no ISSQN.
  if (!Positivo(iss.vBC) && !Positivo(iss.vAliq) && !Positivo(iss.vISSQN) && iss.cMunFG < 1 &&
      iss.cListServ.empty())
    return;
  Gerador.wGrupo("ISSQN", "U01");
  Valor(TTipoCampo::tcDe2, "U02", "vBC", 1, 15, 1, iss.vBC, "Valor da Base de Cálculo do ISSQN");
  Taxa("U03", "vAliq", 1, iss.vAliq, "Alíquota");
  Valor(TTipoCampo::tcDe2, "U04", "vISSQN", 1, 15, 1, iss.vISSQN,
        "Valor do Imposto sobre Serviço de Qualquer Natureza");
  Inteiro("U05", "cMunFG", 7, 7, 1, iss.cMunFG, "Código do Município FG");
  AlertaMunicipio("U05", "cMunFG", iss.cMunFG, "Código do Município FG");
  // The code has a point from 3.10 on ("14.01", exactly five characters) and is plain before (3 or
  // 4 characters). It is written as held, so the caller must supply the form of the layout in use.
  if (Layout(310))
    Texto("U06", "cListServ", 5, 5, 1, iss.cListServ, "Lista Prestação de Serviços");
  else
    Texto("U06", "cListServ", 3, 4, 1, iss.cListServ, "Lista Prestação de Serviços");
  if (Opcoes.ValidarListaServicos && !iss.cListServ.empty()) {
    std::string digitos = iss.cListServ;
    // Skips the separator at index 2: "14.01" gives "14" and "01", joined to "1401" and checked as
    // 1401. The size test keeps the second substr inside a short string.
    if (Layout(310))
      digitos = digitos.substr(0, 2) + (digitos.size() > 3 ? digitos.substr(3, 2) : "");
    digitos = OnlyNumber(digitos);
    // A code without readable digits is checked as 0. An unknown code only raises the alert; the
    // element has already been written.
    if (!ValidarCListServ(LerInteiro(digitos).value_or(0)))
      Alerta("U06", "cListServ", "Lista Prestação de Serviços", "Conteúdo inválido");
  }
  // Written only from 2.00 up to, but not including, 3.00. The id U07 is used again by vDeducao
  // below; the two version ranges do not overlap, so one document never has both.
  if (Layout(200) && !Layout(300))
    Texto("U07", "cSitTrib", 1, 1, 1, ISSQNcSitTribToStr(iss.cSitTrib),
          "Código de Tributação do ISSQN");
  if (Layout(310)) {
    Valor(TTipoCampo::tcDe2, "U07", "vDeducao", 1, 15, 0, iss.vDeducao, "Valor da Dedução");
    Valor(TTipoCampo::tcDe2, "U08", "vOutro", 1, 15, 0, iss.vOutro, "Valor Outras Deduções");
    Valor(TTipoCampo::tcDe2, "U09", "vDescIncond", 1, 15, 0, iss.vDescIncond,
          "Valor Desconto Incondicionado");
    Valor(TTipoCampo::tcDe2, "U10", "vDescCond", 1, 15, 0, iss.vDescCond,
          "Valor Desconto Condicionado");
    Valor(TTipoCampo::tcDe2, "U12", "vISSRet", 1, 15, 0, iss.vISSRet, "Valor Retenção ISS");
    // indISS and indIncentivo are the two required fields among those added in 3.10; the
    // deductions, discounts and codes around them are optional.
    Texto("U13", "indISS", 1, 1, 1, indISSToStr(iss.indISS), "Indicador da Exigibilidade do ISS");
    Texto("U14", "cServico", 1, 20, 0, iss.cServico, "Código do Serviço");
    Inteiro("U15", "cMun", 1, 7, 0, iss.cMun, "Código do Município");
    Inteiro("U16", "cPais", 1, 4, 0, iss.cPais, "Código do País");
    Texto("U17", "nProcesso", 1, 30, 0, iss.nProcesso, "Número do Processo");
    Texto("U18", "indIncentivo", 1, 1, 1, indIncentivoToStr(iss.indIncentivo),
          "Indicador de Incentivo Fiscal");
  }
  Gerador.wGrupo("/ISSQN");
}

void TNFeW::GerarICMSUFDest(const TDetCollectionItem& det) {
  // All fields are required, so zero amounts are written too. The caller must have checked
  // pICMSInterPart first, as nothing is tested here.
  const TICMSUFDest& u = det.Imposto.ICMSUFDest;
  Gerador.wGrupo("ICMSUFDest", "NA01");
  Valor(TTipoCampo::tcDe2, "NA03", "vBCUFDest", 1, 15, 1, u.vBCUFDest,
        "Valor da BC do ICMS na UF do destinatário");
  if (Layout(400))
    Valor(TTipoCampo::tcDe2, "NA04", "vBCFCPUFDest", 1, 15, 1, u.vBCFCPUFDest,
          "Valor da BC do ICMS na UF do destinatário");
  Taxa("NA05", "pFCPUFDest", 1, u.pFCPUFDest,
       "Alíquota do ICMS realtivo ao Fundo de Combate à Pobreza");
  Taxa("NA07", "pICMSUFDest", 1, u.pICMSUFDest, "Alíquota interna da UF do destinatário");
  // The interstate rate is a tcDe2 value of at most 5, while the other percentages of the group go
  // through Taxa. Keep the difference when editing the group.
  Valor(TTipoCampo::tcDe2, "NA09", "pICMSInter", 1, 5, 1, u.pICMSInter,
        "Alíquota interestadual das UF envolvidas");
  Taxa("NA11", "pICMSInterPart", 1, u.pICMSInterPart,
       "Percentual provisório de partilha entre os Estados");
  Valor(TTipoCampo::tcDe2, "NA13", "vFCPUFDest", 1, 15, 1, u.vFCPUFDest,
        "Valor do ICMS realtivo ao Fundo de Combate à Pobreza");
  Valor(TTipoCampo::tcDe2, "NA15", "vICMSUFDest", 1, 15, 1, u.vICMSUFDest,
        "Valor do ICMS de partilha para a UF do destinatário");
  Valor(TTipoCampo::tcDe2, "NA17", "vICMSUFRemet", 1, 15, 1, u.vICMSUFRemet,
        "Valor do ICMS de partilha para a UF do remetente");
  Gerador.wGrupo("/ICMSUFDest");
}

// ---------------------------------------------------------------------------
// IBS and CBS

void TNFeW::GerarIBSCBS(const TIBSCBS& g) {
  // Both helpers fix occ at 1: once gIBSCBS is open, its bases, rates and values are all required,
  // zeros included.
  const auto valor = [&](const char* id, const char* tag, Currency v, const char* desc) {
    Valor(TTipoCampo::tcDe2, id, tag, 1, 15, 1, v, desc);
  };
  // Rates of up to three integer digits and four decimals.
  const auto aliquota = [&](const char* id, const char* tag, Currency v, const char* desc) {
    Valor(TTipoCampo::tcDe4, id, tag, 1, 8, 1, v, desc);
  };
  Gerador.wGrupo("IBSCBS", "UB12");
  Texto("UB13", "CST", 3, 3, 1, g.CST, "Código de Situação Tributária do IBS e da CBS");
  Texto("UB14", "cClassTrib", 6, 6, 1, g.cClassTrib,
        "Código de Classificação Tributária do IBS e da CBS");
  Texto("UB14a", "indDoacao", 1, 1, 0, g.indDoacao, "Indicador de doação");
  const TgIBSCBS& t = g.gIBSCBS;
  // The base or one of the three rates opens the group. If only results such as vIBS or vCBS are
  // filled, IBSCBS keeps just its codes and indDoacao.
  if (Positivo(t.vBC) || Positivo(t.gIBSUF.pIBSUF) || Positivo(t.gIBSMun.pIBSMun) ||
      Positivo(t.gCBS.pCBS)) {
    Gerador.wGrupo("gIBSCBS", "UB15");
    valor("UB16", "vBC", t.vBC, "Base de cálculo do IBS e da CBS");
    Gerador.wGrupo("gIBSUF", "UB17");
    aliquota("UB18", "pIBSUF", t.gIBSUF.pIBSUF, "Alíquota do IBS de competência das UF");
    // The adjustments go between the rate and the resulting value; the municipal and CBS groups
    // below follow the same pattern.
    GerarAjustesIBSCBS(t.gIBSUF.gDif, t.gIBSUF.gDevTrib, t.gIBSUF.gRed);
    valor("UB35", "vIBSUF", t.gIBSUF.vIBSUF, "Valor do IBS de competência das UF");
    Gerador.wGrupo("/gIBSUF");
    Gerador.wGrupo("gIBSMun", "UB36");
    aliquota("UB37", "pIBSMun", t.gIBSMun.pIBSMun, "Alíquota do IBS de competência do Município");
    GerarAjustesIBSCBS(t.gIBSMun.gDif, t.gIBSMun.gDevTrib, t.gIBSMun.gRed);
    valor("UB54", "vIBSMun", t.gIBSMun.vIBSMun, "Valor do IBS de competência do Município");
    Gerador.wGrupo("/gIBSMun");
    // The IBS total stands between the municipal group and gCBS. It is written as held and is not
    // summed from vIBSUF and vIBSMun here, so the caller must keep the three consistent.
    valor("UB54a", "vIBS", t.vIBS, "Valor do IBS");
    Gerador.wGrupo("gCBS", "UB55");
    aliquota("UB56", "pCBS", t.gCBS.pCBS, "Alíquota da CBS");
    GerarAjustesIBSCBS(t.gCBS.gDif, t.gCBS.gDevTrib, t.gCBS.gRed);
    valor("UB67", "vCBS", t.gCBS.vCBS, "Valor da CBS");
    Gerador.wGrupo("/gCBS");
    Gerador.wGrupo("/gIBSCBS");
  }
  Gerador.wGrupo("/IBSCBS");
}

// Serves the state, municipal and CBS groups alike. The fields carry no ids because one routine
// writes them under three parents. Each of the three groups has its own condition, and their order
// is fixed.
void TNFeW::GerarAjustesIBSCBS(const TgDif& dif, const TgDevTrib& devTrib, const TgRed& red) {
  if (Positivo(dif.pDif) || Positivo(dif.vDif)) {
    Gerador.wGrupo("gDif");
    Valor(TTipoCampo::tcDe4, "", "pDif", 1, 8, 1, dif.pDif, "Percentual do diferimento");
    Valor(TTipoCampo::tcDe2, "", "vDif", 1, 15, 1, dif.vDif, "Valor do diferimento");
    Gerador.wGrupo("/gDif");
  }
  if (Positivo(devTrib.vDevTrib)) {
    Gerador.wGrupo("gDevTrib");
    Valor(TTipoCampo::tcDe2, "", "vDevTrib", 1, 15, 1, devTrib.vDevTrib,
          "Valor do tributo devolvido");
    Gerador.wGrupo("/gDevTrib");
  }
  // Either field opens the group and both are then required: a reduction of 100 with an effective
  // rate of zero writes both, so the zero rate is stated explicitly.
  if (Positivo(red.pRedAliq) || Positivo(red.pAliqEfet)) {
    Gerador.wGrupo("gRed");
    Valor(TTipoCampo::tcDe4, "", "pRedAliq", 1, 8, 1, red.pRedAliq,
          "Percentual da redução de alíquota");
    Valor(TTipoCampo::tcDe4, "", "pAliqEfet", 1, 8, 1, red.pAliqEfet, "Alíquota efetiva");
    Gerador.wGrupo("/gRed");
  }
}

// Returned goods. GerarImposto does not call it and nothing is tested here, so the caller decides
// when the group appears. The amounts come from the item itself, not from det.Imposto.
void TNFeW::GerarImpostoDevol(const TDetCollectionItem& det) {
  Gerador.wGrupo("impostoDevol", "U50");
  Valor(TTipoCampo::tcDe2, "U51", "pDevol", 1, 5, 1, det.pDevol,
        "Percentual da Mercadoria Devolvida");
  // This IPI group shares only its name with the one in GerarIPI: it holds just the returned
  // amount and has no CST or cEnq.
  Gerador.wGrupo("IPI", "U60");
  Valor(TTipoCampo::tcDe2, "U61", "vIPIDevol", 1, 15, 1, det.vIPIDevol, "Valor do IPI Devolvido");
  Gerador.wGrupo("/IPI");
  Gerador.wGrupo("/impostoDevol");
}

}  // namespace balcao
