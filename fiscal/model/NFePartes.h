#pragma once
// The parties of a document: emitter, issuing authority (avulsa),
// recipient, pick-up and delivery places and the parties allowed to
// download the XML.

#include <string>

#include "fiscal/model/ConversaoItens.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// Fields shared by the emitter's and the recipient's address.
struct TEnderecoCampos {
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;      // TNFe starts it at 1058
  std::string xPais;  // TNFe starts it at "BRASIL"
  std::string fone;
};

class TenderEmit : public TEnderecoCampos, public Copiavel<TenderEmit> {};
class TenderDest : public TEnderecoCampos, public Copiavel<TenderDest> {};

class TEmit : public Copiavel<TEmit> {
 public:
  std::string CNPJCPF;  // digits of a CNPJ or a CPF
  std::string xNome;
  std::string xFant;
  TenderEmit EnderEmit;
  std::string IE;
  std::string IEST;
  std::string IM;
  std::string CNAE;
  TCRT CRT = TCRT::crtRegimeNormal;
};

class TAvulsa : public Copiavel<TAvulsa> {
 public:
  std::string CNPJ;
  std::string xOrgao;
  std::string matr;
  std::string xAgente;
  std::string fone;
  std::string UF;
  std::string nDAR;
  TDateTime dEmi = 0;
  Currency vDAR;
  std::string repEmi;
  TDateTime dPag = 0;
};

class TDest : public Copiavel<TDest> {
 public:
  std::string CNPJCPF;
  std::string idEstrangeiro;
  std::string xNome;
  TenderDest EnderDest;
  TindIEDest indIEDest = TindIEDest::inContribuinte;
  std::string IE;
  std::string ISUF;
  std::string IM;
  std::string Email;
};

// Fields shared by the pick-up and the delivery place.
struct TLocalCampos {
  std::string CNPJCPF;
  std::string xNome;
  std::string xLgr;
  std::string nro;
  std::string xCpl;
  std::string xBairro;
  int cMun = 0;
  std::string xMun;
  std::string UF;
  int CEP = 0;
  int cPais = 0;  // 0: not informed
  std::string xPais;
  std::string fone;
  std::string Email;
  std::string IE;
};

class TRetirada : public TLocalCampos, public Copiavel<TRetirada> {};
class TEntrega : public TLocalCampos, public Copiavel<TEntrega> {};

class TautXMLCollectionItem : public Copiavel<TautXMLCollectionItem> {
 public:
  std::string CNPJCPF;
};

using TautXMLCollection = TColecao<TautXMLCollectionItem>;

}  // namespace balcao
