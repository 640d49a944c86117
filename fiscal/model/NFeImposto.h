#pragma once
// The taxes of an item (imposto) and the item itself (det).

#include <string>

#include "fiscal/model/ConversaoImpostos.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/NFeIBSCBS.h"
#include "fiscal/model/NFeInfAdic.h"
#include "fiscal/model/NFeProduto.h"

namespace balcao {

// Every ICMS variant in one object; the writer picks the group from CST or
// CSOSN.
class TICMS : public Copiavel<TICMS> {
 public:
  TOrigemMercadoria orig = TOrigemMercadoria::oeNacional;
  TCSTIcms CST = TCSTIcms::cst00;
  TCSOSNIcms CSOSN = TCSOSNIcms::csosnVazio;
  TDeterminacaoBaseIcms modBC = TDeterminacaoBaseIcms::dbiMargemValorAgregado;
  Currency pRedBC;
  Currency vBC;
  Currency pICMS;
  Currency vICMS;
  TDeterminacaoBaseIcmsST modBCST = TDeterminacaoBaseIcmsST::dbisPrecoTabelado;
  Currency pMVAST;
  Currency pRedBCST;
  Currency vBCST;
  Currency pICMSST;
  Currency vICMSST;
  std::string UFST;
  Currency pBCOp;
  Currency vBCSTRet;
  Currency vICMSSTRet;
  TMotivoDesoneracaoICMS motDesICMS = TMotivoDesoneracaoICMS::mdiTaxi;
  Currency pCredSN;
  Currency vCredICMSSN;
  Currency vBCSTDest;
  Currency vICMSSTDest;
  Currency vICMSDeson;
  Currency vICMSOp;
  Currency pDif;
  Currency vICMSDif;
  Currency vBCFCP;
  Currency pFCP;
  Currency vFCP;
  Currency vBCFCPST;
  Currency pFCPST;
  Currency vFCPST;
  Currency vBCFCPSTRet;
  Currency pFCPSTRet;
  Currency vFCPSTRet;
  Currency pST;
  Currency pRedBCEfet;
  Currency vBCEfet;
  Currency pICMSEfet;
  Currency vICMSEfet;
  // Groups of later technical notes.
  std::string cBenefRBC;      // benefit code of the base reduction (ICMS51)
  std::string indDeduzDeson;  // "1": the relieved ICMS is deducted from vNF
  Currency vICMSSTDeson;
  TMotivoDesoneracaoICMS motDesICMSST = TMotivoDesoneracaoICMS::mdiTaxi;
  Currency pFCPDif;
  Currency vFCPDif;
  Currency vFCPEfet;
  Currency vICMSSubstituto;
  // Monophasic fuel taxation (ICMS02, ICMS15, ICMS53, ICMS61).
  Currency qBCMono;
  Currency adRemICMS;
  Currency vICMSMono;
  Currency qBCMonoReten;
  Currency adRemICMSReten;
  Currency vICMSMonoReten;
  Currency pRedAdRem;
  std::string motRedAdRem;  // "1" public transport, "9" other
  Currency vICMSMonoOp;
  Currency vICMSMonoDif;
  Currency qBCMonoDif;
  Currency adRemICMSDif;
  Currency qBCMonoRet;
  Currency adRemICMSRet;
  Currency vICMSMonoRet;
};

class TIPI : public Copiavel<TIPI> {
 public:
  std::string clEnq;
  std::string CNPJProd;
  std::string cSelo;
  int qSelo = 0;
  std::string cEnq;
  TCstIpi CST = TCstIpi::ipi00;
  Currency vBC;
  Currency qUnid;
  Currency vUnid;
  Currency pIPI;
  Currency vIPI;
};

class TII : public Copiavel<TII> {
 public:
  Currency vBc;
  Currency vDespAdu;
  Currency vII;
  Currency vIOF;
};

class TPIS : public Copiavel<TPIS> {
 public:
  TCstPis CST = TCstPis::pis01;
  Currency vBC;
  Currency pPIS;
  Currency vPIS;
  Currency qBCProd;
  Currency vAliqProd;
};

class TPISST : public Copiavel<TPISST> {
 public:
  Currency vBc;
  Currency pPis;
  Currency qBCProd;
  Currency vAliqProd;
  Currency vPIS;
  std::string indSomaPISST;  // "1" when vPIS makes part of vNF
};

class TCOFINS : public Copiavel<TCOFINS> {
 public:
  TCstCofins CST = TCstCofins::cof01;
  Currency vBC;
  Currency pCOFINS;
  Currency vCOFINS;
  Currency vBCProd;
  Currency vAliqProd;
  Currency qBCProd;
};

class TCOFINSST : public Copiavel<TCOFINSST> {
 public:
  Currency vBC;
  Currency pCOFINS;
  Currency qBCProd;
  Currency vAliqProd;
  Currency vCOFINS;
  std::string indSomaCOFINSST;  // "1" when vCOFINS makes part of vNF
};

class TISSQN : public Copiavel<TISSQN> {
 public:
  Currency vBC;
  Currency vAliq;
  Currency vISSQN;
  int cMunFG = 0;
  std::string cListServ;
  TISSQNcSitTrib cSitTrib = TISSQNcSitTrib::ISSQNcSitTribVazio;
  Currency vDeducao;
  Currency vOutro;
  Currency vDescIncond;
  Currency vDescCond;
  TindISSRet indISSRet = TindISSRet::iirSim;
  Currency vISSRet;
  TindISS indISS = TindISS::iiExigivel;
  std::string cServico;
  int cMun = 0;
  int cPais = 0;
  std::string nProcesso;
  TindIncentivo indIncentivo = TindIncentivo::iiSim;
};

class TICMSUFDest : public Copiavel<TICMSUFDest> {
 public:
  Currency vBCUFDest;
  Currency vBCFCPUFDest;
  Currency pFCPUFDest;
  Currency pICMSUFDest;
  Currency pICMSInter;
  Currency pICMSInterPart;
  Currency vFCPUFDest;
  Currency vICMSUFDest;
  Currency vICMSUFRemet;
};

class TImposto : public Copiavel<TImposto> {
 public:
  Currency vTotTrib;  // approximate total taxes of the item
  TICMS ICMS;
  TIPI IPI;
  TII II;
  TPIS PIS;
  TPISST PISST;
  TCOFINS COFINS;
  TCOFINSST COFINSST;
  TISSQN ISSQN;
  TICMSUFDest ICMSUFDest;
  TIBSCBS IBSCBS;
};

// Observations of one item (obsItem): one for the taxpayer, one for the
// authority, each a field name and a text.
class TobsItem : public Copiavel<TobsItem> {
 public:
  TObservacaoCampos obsCont;
  TObservacaoCampos obsFisco;
};

class TDetCollectionItem : public Copiavel<TDetCollectionItem> {
 public:
  TProd Prod;
  TImposto Imposto;
  Currency pDevol;
  Currency vIPIDevol;
  std::string infAdProd;
  TobsItem obsItem;
};
using TDetCollection = TColecao<TDetCollectionItem>;

}  // namespace balcao
