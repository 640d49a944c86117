/*
 * Plain data holders with public fields and no checks of their own. The groups nest by value:
 * TTransp holds its carrier, vehicle, trailers and volumes, each volume holds its own Lacres, and
 * TCobr holds one TFat with its list of Dup. Repeated parts are TColecao lists of an item class,
 * and each item class derives from Copiavel of itself. Payments stand apart in TpagCollection,
 * which adds one amount to the list.
 */
#pragma once
// Transport (transp), billing (cobr) and payment (pag) groups.

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

class TTransporta : public Copiavel<TTransporta> {
 public:
  std::string CNPJCPF;
  std::string xNome;
  std::string IE;
  std::string xEnder;
  std::string xMun;
  std::string UF;
};

class TretTransp : public Copiavel<TretTransp> {
 public:
  Currency vServ;
  Currency vBCRet;
  Currency pICMSRet;
  Currency vICMSRet;
  std::string CFOP;
  int cMunFG = 0;
};

// Fields shared by the towing vehicle and each trailer.
struct TPlacaCampos {
  std::string placa;
  std::string UF;
  std::string RNTC;
};

// Copiavel is applied here and not in TPlacaCampos, so each class is bound to its own type while
// the fields are written once.
class TveicTransp : public TPlacaCampos, public Copiavel<TveicTransp> {};
class TreboqueCollectionItem : public TPlacaCampos, public Copiavel<TreboqueCollectionItem> {};
using TreboqueCollection = TColecao<TreboqueCollectionItem>;

class TLacresCollectionItem : public Copiavel<TLacresCollectionItem> {
 public:
  std::string nLacre;
};
using TLacresCollection = TColecao<TLacresCollectionItem>;

class TVolCollectionItem : public Copiavel<TVolCollectionItem> {
 public:
  int qVol = 0;
  std::string esp;
  std::string marca;
  std::string nVol;
  Currency pesoL;
  Currency pesoB;
  TLacresCollection Lacres;
};
using TVolCollection = TColecao<TVolCollectionItem>;

class TTransp : public Copiavel<TTransp> {
 public:
  TModalidadeFrete modFrete = TModalidadeFrete::mfContaEmitente;
  TTransporta Transporta;
  TretTransp retTransp;
  TveicTransp veicTransp;
  TVolCollection Vol;
  TreboqueCollection Reboque;
  std::string vagao;
  std::string balsa;
};

class TFat : public Copiavel<TFat> {
 public:
  std::string nFat;
  Currency vOrig;
  Currency vDesc;
  Currency vLiq;
};

class TDupCollectionItem : public Copiavel<TDupCollectionItem> {
 public:
  std::string nDup;
  TDateTime dVenc = 0;
  Currency vDup;
};
using TDupCollection = TColecao<TDupCollectionItem>;

class TCobr : public Copiavel<TCobr> {
 public:
  TFat Fat;
  TDupCollection Dup;
};

class TpagCollectionItem : public Copiavel<TpagCollectionItem> {
 public:
  TIndicadorPagamento indPag = TIndicadorPagamento::ipNenhum;
  TFormaPagamento tPag = TFormaPagamento::fpDinheiro;
  Currency vPag;
  TtpIntegra tpIntegra = TtpIntegra::tiNaoInformado;
  std::string CNPJ;  // card operator
  // A new item starts as fpDinheiro with this brand, so tBand says nothing about a card unless
  // tPag is read too.
  TBandeiraCartao tBand = TBandeiraCartao::bcVisa;
  std::string cAut;
  std::string xPag;  // description of the means when tPag is 99
  TDateTime dPag = 0;
  std::string CNPJPag;  // where the payment was received, when not the emitter
  std::string UFPag;
  std::string CNPJReceb;  // card: beneficiary of the payment
  std::string idTermPag;  // card: payment terminal
};

// The payments with the change given to the customer.
class TpagCollection : public TColecao<TpagCollectionItem> {
 public:
  // One amount for the whole list, kept outside the items, so a sum of vPag does not take it in.
  Currency vTroco;

  // Takes the whole derived object, so vTroco goes along with the items; a copy through the
  // TColecao base would leave it behind.
  void Assign(const TpagCollection& origem) { *this = origem; }
};

}  // namespace balcao
