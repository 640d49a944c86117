#pragma once
// The infNFe attributes and the identification group (ide) with its
// referenced documents.

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

class TInfNFe : public Copiavel<TInfNFe> {
 public:
  // The Id attribute, "NFe" + the 44-digit access key; filled by the writer.
  std::string ID;

  // The layout version as stored; 0 until set.
  void SetVersao(double versao) { FVersao = versao; }
  // The layout version, 2.00 whenever the stored value is not positive.
  double Versao() const;
  // The attribute text: versao="4.00" (two decimals, point separator).
  std::string VersaoStr() const;

 private:
  double FVersao = 0;
};

class TRefNF : public Copiavel<TRefNF> {
 public:
  int cUF = 0;
  std::string AAMM;
  std::string CNPJ;
  int modelo = 0;
  int serie = 0;
  int nNF = 0;
};

class TRefNFP : public Copiavel<TRefNFP> {
 public:
  int cUF = 0;
  std::string AAMM;
  std::string CNPJCPF;
  std::string IE;
  std::string modelo;
  int serie = 0;
  int nNF = 0;
};

class TRefECF : public Copiavel<TRefECF> {
 public:
  TECFModRef modelo = TECFModRef::ECFModRefVazio;
  std::string nECF;
  std::string nCOO;
};

class TNFrefCollectionItem : public Copiavel<TNFrefCollectionItem> {
 public:
  std::string refNFe;
  std::string refNFeSig;  // key of the NF-e signed by the issuer of this one
  std::string refCTe;
  TRefNF RefNF;
  TRefNFP RefNFP;
  TRefECF RefECF;
};

using TNFrefCollection = TColecao<TNFrefCollectionItem>;

class TIde : public Copiavel<TIde> {
 public:
  int cUF = 0;
  int cNF = 0;
  std::string natOp;
  TIndicadorPagamento indPag = TIndicadorPagamento::ipVista;
  int modelo = 0;
  int serie = 0;
  int nNF = 0;
  TDateTime dEmi = 0;
  TDateTime dSaiEnt = 0;
  TDateTime hSaiEnt = 0;  // layout 2.00 only
  TTipoNFe tpNF = TTipoNFe::tnEntrada;
  TDestinoOperacao idDest = TDestinoOperacao::doInterna;
  int cMunFG = 0;
  TNFrefCollection NFref;
  TTipoImpressao tpImp = TTipoImpressao::tiSemGeracao;
  TTipoEmissao tpEmis = TTipoEmissao::teNormal;
  int cDV = 0;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  TFinalidadeNFe finNFe = TFinalidadeNFe::fnNormal;
  TConsumidorFinal indFinal = TConsumidorFinal::cfNao;
  TPresencaComprador indPres = TPresencaComprador::pcNao;
  // "0" without, "1" with an intermediary platform; empty when not informed.
  std::string indIntermed;
  TProcessoEmissao procEmi = TProcessoEmissao::peAplicativoContribuinte;
  std::string verProc;
  TDateTime dhCont = 0;
  std::string xJust;
};

}  // namespace balcao
