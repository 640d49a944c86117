#pragma once
// Additional information, export, purchase, sugar-cane and supplement
// (infNFeSupl) groups.

#include <string>

#include "fiscal/model/ConversaoPagamento.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// Fields shared by the taxpayer's and the authority's observations.
struct TObservacaoCampos {
  std::string xCampo;
  std::string xTexto;
};

class TobsContCollectionItem : public TObservacaoCampos, public Copiavel<TobsContCollectionItem> {};
using TobsContCollection = TColecao<TobsContCollectionItem>;

class TobsFiscoCollectionItem : public TObservacaoCampos,
                                public Copiavel<TobsFiscoCollectionItem> {};
using TobsFiscoCollection = TColecao<TobsFiscoCollectionItem>;

class TprocRefCollectionItem : public Copiavel<TprocRefCollectionItem> {
 public:
  std::string nProc;
  TIndicadorProcesso indProc = TIndicadorProcesso::ipSEFAZ;
  std::string tpAto;  // type of the concession act ("08", "10", ...)
};
using TprocRefCollection = TColecao<TprocRefCollectionItem>;

class TInfAdic : public Copiavel<TInfAdic> {
 public:
  std::string infAdFisco;
  std::string infCpl;
  TobsContCollection obsCont;
  TobsFiscoCollection obsFisco;
  TprocRefCollection procRef;
};

class TExporta : public Copiavel<TExporta> {
 public:
  std::string UFembarq;
  std::string xLocEmbarq;
  std::string UFSaidaPais;
  std::string xLocExporta;
  std::string xLocDespacho;
};

class TCompra : public Copiavel<TCompra> {
 public:
  std::string xNEmp;
  std::string xPed;
  std::string xCont;
};

class TForDiaCollectionItem : public Copiavel<TForDiaCollectionItem> {
 public:
  int dia = 0;
  Currency qtde;
};
using TForDiaCollection = TColecao<TForDiaCollectionItem>;

class TDeducCollectionItem : public Copiavel<TDeducCollectionItem> {
 public:
  std::string xDed;
  Currency vDed;
};
using TDeducCollection = TColecao<TDeducCollectionItem>;

class TCana : public Copiavel<TCana> {
 public:
  std::string safra;
  std::string ref;
  TForDiaCollection fordia;
  double qTotMes = 0;
  double qTotAnt = 0;
  double qTotGer = 0;
  TDeducCollection deduc;
  Currency vFor;
  Currency vTotDed;
  Currency vLiqFor;
};

// The intermediary platform of a sale (infIntermed).
class TinfIntermed : public Copiavel<TinfIntermed> {
 public:
  std::string CNPJ;
  std::string idCadIntTran;  // the seller's identifier on the platform
};

// The responsible for the issuing program (infRespTec); the hash is
// Base64(SHA-1(CSRT + access key)), filled at generation.
class TinfRespTec : public Copiavel<TinfRespTec> {
 public:
  std::string CNPJ;
  std::string xContato;
  std::string email;
  std::string fone;
  std::string idCSRT;
  std::string hashCSRT;
};

// Request of a fiscal-model issue (infSolicNFF).
class TinfSolicNFF : public Copiavel<TinfSolicNFF> {
 public:
  std::string xSolic;
};

class TinfNFeSupl : public Copiavel<TinfNFeSupl> {
 public:
  std::string qrCode;    // the whole QR-code text
  std::string urlChave;  // consultation address printed on the receipt
};

}  // namespace balcao
