#pragma once
// The tax reform's IBS and CBS: the item group (imposto/IBSCBS) and the
// document total (total/IBSCBSTot), named as the layout names them. The
// caller fills them; the model sums nothing.
//
// The item group is one CST and class code followed by one choice of
// groups; only the ordinary one (gIBSCBS) is here. Each further choice
// (fuel monophase, credit transfer, the Simples Nacional group gTribSN of
// later layouts) is one more member beside gIBSCBS, with its own "is it
// filled" rule in the writer.

#include <string>

#include "fiscal/model/Currency.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// Deferral of part of a rate (gDif).
class TgDif : public Copiavel<TgDif> {
 public:
  Currency pDif;
  Currency vDif;
};

// Tax returned to the buyer (gDevTrib).
class TgDevTrib : public Copiavel<TgDevTrib> {
 public:
  Currency vDevTrib;
};

// Rate reduction (gRed).
class TgRed : public Copiavel<TgRed> {
 public:
  Currency pRedAliq;
  Currency pAliqEfet;
};

// The state part of IBS.
class TgIBSUF : public Copiavel<TgIBSUF> {
 public:
  Currency pIBSUF;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  Currency vIBSUF;
};

// The municipal part of IBS.
class TgIBSMun : public Copiavel<TgIBSMun> {
 public:
  Currency pIBSMun;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  Currency vIBSMun;
};

class TgCBS : public Copiavel<TgCBS> {
 public:
  Currency pCBS;
  TgDif gDif;
  TgDevTrib gDevTrib;
  TgRed gRed;
  Currency vCBS;
};

// The ordinary taxation: the base, IBS (state and municipal parts, their
// sum vIBS) and CBS. Written when the base or a rate is above zero.
class TgIBSCBS : public Copiavel<TgIBSCBS> {
 public:
  Currency vBC;
  TgIBSUF gIBSUF;
  TgIBSMun gIBSMun;
  Currency vIBS;
  TgCBS gCBS;
};

// imposto/IBSCBS; written when CST is filled.
class TIBSCBS : public Copiavel<TIBSCBS> {
 public:
  std::string CST;         // 3 digits ("000": fully taxed)
  std::string cClassTrib;  // 6 digits ("000001")
  std::string indDoacao;   // "1": a donation; empty: not written
  TgIBSCBS gIBSCBS;
};

class TgIBSUFTot : public Copiavel<TgIBSUFTot> {
 public:
  Currency vDif;
  Currency vDevTrib;
  Currency vIBSUF;
};

class TgIBSMunTot : public Copiavel<TgIBSMunTot> {
 public:
  Currency vDif;
  Currency vDevTrib;
  Currency vIBSMun;
};

class TgIBSTot : public Copiavel<TgIBSTot> {
 public:
  TgIBSUFTot gIBSUF;
  TgIBSMunTot gIBSMun;
  Currency vIBS;
  Currency vCredPres;
  Currency vCredPresCondSus;
};

class TgCBSTot : public Copiavel<TgCBSTot> {
 public:
  Currency vDif;
  Currency vDevTrib;
  Currency vCBS;
  Currency vCredPres;
  Currency vCredPresCondSus;
};

// total/IBSCBSTot; written when an item has its IBSCBS group, with gIBS and
// gCBS when the base or one of their amounts is above zero.
class TIBSCBSTot : public Copiavel<TIBSCBSTot> {
 public:
  Currency vBCIBSCBS;
  TgIBSTot gIBS;
  TgCBSTot gCBS;
};

}  // namespace balcao
