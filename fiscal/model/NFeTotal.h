/*
 * Groups the document's total amounts under TTotal, which the document holds by value, so its four
 * groups exist from construction and are copied with it. The classes have no link to the item
 * collection: adding, changing or deleting an item leaves the totals as they were, and the caller
 * must refresh them before they are used.
 */
#pragma once
// The document totals (total): ICMS, ISSQN and withheld taxes. The caller
// fills them; the model sums nothing.

#include "fiscal/model/ConversaoImpostos.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/NFeIBSCBS.h"

namespace balcao {

class TICMSTot : public Copiavel<TICMSTot> {
 public:
  Currency vBC;
  Currency vICMS;
  Currency vICMSDeson;
  Currency vFCPUFDest;
  Currency vICMSUFDest;
  Currency vICMSUFRemet;
  Currency vFCP;
  Currency vBCST;
  Currency vST;
  Currency vFCPST;
  Currency vFCPSTRet;
  Currency qBCMono;
  Currency vICMSMono;
  Currency qBCMonoReten;
  Currency vICMSMonoReten;
  Currency qBCMonoRet;
  Currency vICMSMonoRet;
  Currency vProd;
  Currency vFrete;
  Currency vSeg;
  Currency vDesc;
  Currency vII;
  Currency vIPI;
  Currency vIPIDevol;
  Currency vPIS;
  Currency vCOFINS;
  Currency vOutro;
  // Stored like the rest: raising vDesc from 0 to 10 beside a vProd of 100 does not lower it.
  Currency vNF;
  Currency vTotTrib;
};

class TISSQNtot : public Copiavel<TISSQNtot> {
 public:
  Currency vServ;
  Currency vBC;
  Currency vISS;
  // Distinct from the vPIS of TICMSTot, as vCOFINS is; neither feeds the other.
  Currency vPIS;
  Currency vCOFINS;
  // 0 until set, meaning not informed.
  TDateTime dCompet = 0;
  Currency vDeducao;
  Currency vOutro;
  Currency vDescIncond;
  Currency vDescCond;
  Currency vISSRet;
  // Starts at an actual regime, so the default alone does not show that the caller chose one.
  TRegTribISSQN cRegTrib = TRegTribISSQN::RTISSMicroempresaMunicipal;
};

class TretTrib : public Copiavel<TretTrib> {
 public:
  Currency vRetPIS;
  Currency vRetCOFINS;
  Currency vRetCSLL;
  Currency vBCIRRF;
  Currency vIRRF;
  Currency vBCRetPrev;
  Currency vRetPrev;
};

class TTotal : public Copiavel<TTotal> {
 public:
  TICMSTot ICMSTot;
  TISSQNtot ISSQNtot;
  TretTrib retTrib;
  TIBSCBSTot IBSCBSTot;
};

}  // namespace balcao
