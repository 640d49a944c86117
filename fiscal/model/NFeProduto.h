/*
 * Holds the product data of one document item as a tree rooted in TProd, which each det item
 * carries by value. Single groups are plain members and exist even when unused, while repeated
 * groups are collections that start empty and grow through Add. A copy of the root runs down the
 * whole tree, nested collections included. The fields are independent: setting one updates no
 * other, so the caller keeps quantities, prices and amounts consistent.
 */
#pragma once
// The product of an item (prod) with its import, export, tracking,
// vehicle, medicine, weapon and fuel details.

#include <string>

#include "fiscal/model/ConversaoItens.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// A class around a single string, so that this repeated element gets the same Add, Items and
// Assign as the larger groups.
class TNVECollectionItem : public Copiavel<TNVECollectionItem> {
 public:
  std::string NVE;
};
using TNVECollection = TColecao<TNVECollectionItem>;

class TAdiCollectionItem : public Copiavel<TAdiCollectionItem> {
 public:
  int nAdicao = 0;
  int nSeqAdi = 0;
  std::string cFabricante;
  Currency vDescDI;
  std::string nDraw;
};
using TAdiCollection = TColecao<TAdiCollectionItem>;

// Collections nest here: copying a product with 2 of these items, each holding 3 adi entries,
// creates 2 + 6 new objects.
class TDICollectionItem : public Copiavel<TDICollectionItem> {
 public:
  std::string nDi;
  TDateTime dDi = 0;
  std::string xLocDesemb;
  std::string UFDesemb;
  TDateTime dDesemb = 0;
  // Starts at a real choice, as tpIntermedio does, so a forgotten assignment cannot be told from a
  // deliberate one.
  TTipoViaTransp tpViaTransp = TTipoViaTransp::tvMaritima;
  Currency vAFRMM;
  TTipoIntermedio tpIntermedio = TTipoIntermedio::tiContaPropria;
  std::string CNPJ;
  std::string UFTerceiro;
  std::string cExportador;
  TAdiCollection adi;
};
using TDICollection = TColecao<TDICollectionItem>;

class TdetExportCollectionItem : public Copiavel<TdetExportCollectionItem> {
 public:
  std::string nDraw;
  std::string nRE;
  std::string chNFe;
  Currency qExport;
};
using TdetExportCollection = TColecao<TdetExportCollectionItem>;

class TrastroCollectionItem : public Copiavel<TrastroCollectionItem> {
 public:
  std::string nLote;
  Currency qLote;
  // The explicit 0 matters: TDateTime is a plain double, which would be indeterminate in a local
  // object without it, and 0 is the model's mark for a date not informed.
  TDateTime dFab = 0;
  TDateTime dVal = 0;
  std::string cAgreg;
};
using TrastroCollection = TColecao<TrastroCollectionItem>;

class TveicProd : public Copiavel<TveicProd> {
 public:
  TTipoOperacao tpOP = TTipoOperacao::toVendaConcessionaria;
  std::string chassi;
  std::string cCor;
  std::string xCor;
  std::string pot;
  std::string Cilin;
  std::string pesoL;
  std::string pesoB;
  std::string nSerie;
  // Text rather than a number, so a code keeps its leading zero; CombDescricao converts it when
  // called.
  std::string tpComb;
  std::string nMotor;
  std::string CMT;
  std::string dist;
  int anoMod = 0;
  int anoFab = 0;
  std::string tpPint;
  int tpVeic = 0;
  int espVeic = 0;
  std::string VIN;
  TCondicaoVeiculo condVeic = TCondicaoVeiculo::cvAcabado;
  std::string cMod;
  std::string cCorDENATRAN;
  int lota = 0;
  int tpRest = 0;

  // The fuel description of tpComb ("02 - GASOLINA" for "02"); tpComb
  // itself when it is not a known fuel code.
  std::string CombDescricao() const;
};

// Repeats the lot and date fields of TrastroCollectionItem, but the two are stored apart: filling
// med leaves rastro empty.
class TmedCollectionItem : public Copiavel<TmedCollectionItem> {
 public:
  std::string cProdANVISA;
  std::string xMotivoIsencao;
  std::string nLote;
  Currency qLote;
  TDateTime dFab = 0;
  TDateTime dVal = 0;
  Currency vPMC;
};
using TmedCollection = TColecao<TmedCollectionItem>;

class TarmaCollectionItem : public Copiavel<TarmaCollectionItem> {
 public:
  TTipoArma tpArma = TTipoArma::taUsoPermitido;
  std::string nSerie;
  std::string nCano;
  std::string descr;
};
using TarmaCollection = TColecao<TarmaCollectionItem>;

class TCIDE : public Copiavel<TCIDE> {
 public:
  // Base, rate and amount are stored separately; changing the base or the rate does not
  // recalculate vCIDE.
  Currency qBCProd;
  Currency vAliqProd;
  Currency vCIDE;
};

// Separate from the TICMS object in the item's Imposto, although TComb also names its member ICMS;
// a value set in one does not reach the other.
class TICMSComb : public Copiavel<TICMSComb> {
 public:
  Currency vBCICMS;
  Currency vICMS;
  Currency vBCICMSST;
  Currency vICMSST;
};

class TICMSInter : public Copiavel<TICMSInter> {
 public:
  Currency vBCICMSSTDest;
  Currency vICMSSTDest;
};

class TICMSCons : public Copiavel<TICMSCons> {
 public:
  Currency vBCICMSSTCons;
  Currency vICMSSTCons;
  std::string UFcons;
};

class Tencerrante : public Copiavel<Tencerrante> {
 public:
  int nBico = 0;
  int nBomba = 0;
  int nTanque = 0;
  // Meter readings before and after the supply: 1500 and 1540 mean 40 units dispensed. The
  // difference is not kept in this class.
  Currency vEncIni;
  Currency vEncFin;
};

// Origin of the fuel (origComb).
class TorigCombCollectionItem : public Copiavel<TorigCombCollectionItem> {
 public:
  std::string indImport;  // "0" national, "1" imported
  int cUFOrig = 0;
  Currency pOrig;
};
using TorigCombCollection = TColecao<TorigCombCollectionItem>;

class TComb : public Copiavel<TComb> {
 public:
  int cProdANP = 0;
  Currency pMixGN;
  std::string descANP;
  Currency pGLP;
  Currency pGNn;
  Currency pGNi;
  Currency vPart;
  std::string CODIF;
  Currency qTemp;
  std::string UFcons;
  TCIDE CIDE;
  TICMSComb ICMS;
  TICMSInter ICMSInter;
  TICMSCons ICMSCons;
  Tencerrante encerrante;
  Currency pBio;
  TorigCombCollection origComb;
};

// Presumed ICMS credit of an item (gCred).
class TgCredCollectionItem : public Copiavel<TgCredCollectionItem> {
 public:
  std::string cCredPresumido;
  Currency pCredPresumido;
  Currency vCredPresumido;
};
using TgCredCollection = TColecao<TgCredCollectionItem>;

// Product of a fiscal-model sale (infProdNFF).
class TinfProdNFF : public Copiavel<TinfProdNFF> {
 public:
  std::string cProdFisco;
  std::string cOperNFF;
};

// Packaging of the product (infProdEmb).
class TinfProdEmb : public Copiavel<TinfProdEmb> {
 public:
  std::string xEmb;
  Currency qVolEmb;
  std::string uEmb;
};

class TProd : public Copiavel<TProd> {
 public:
  std::string cProd;
  // The collection does not number its items: Add leaves this at 0, and Delete does not renumber
  // those that follow.
  int nItem = 0;  // written as the det attribute nItem
  std::string cEAN;
  std::string xProd;
  std::string NCM;
  TNVECollection NVE;
  std::string EXTIPI;
  std::string CFOP;
  std::string uCom;
  Currency qCom;
  // A double, like vUnTrib, unlike the Currency amounts around it: the layout admits up to ten
  // decimals in a unit price, so a narrower type could lose digits.
  double vUnCom = 0;
  Currency vProd;
  std::string cEANTrib;
  std::string uTrib;
  Currency qTrib;
  double vUnTrib = 0;
  Currency vFrete;
  Currency vSeg;
  Currency vDesc;
  Currency vOutro;
  // A new product starts as counted in the document total; the caller must change this for one
  // that is not.
  TIndicadorTotal IndTot = TIndicadorTotal::itSomaTotalNFe;
  TDICollection DI;
  std::string xPed;
  std::string nItemPed;
  TdetExportCollection detExport;
  TrastroCollection rastro;
  // Present for every product, as comb is, so its existence does not show that the item is a
  // vehicle; for med and arma, Count() tells whether there are entries.
  TveicProd veicProd;
  TmedCollection med;
  TarmaCollection arma;
  TComb comb;
  std::string nRECOPI;
  std::string nFCI;
  std::string CEST;
  TIndEscala indEscala = TIndEscala::ieNenhum;
  std::string CNPJFab;
  std::string cBenef;
  std::string cBarra;      // bar code other than GTIN
  std::string cBarraTrib;  // the same for the taxable unit
  TgCredCollection gCred;
  TinfProdNFF infProdNFF;
  TinfProdEmb infProdEmb;
};

}  // namespace balcao
