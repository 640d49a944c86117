// The protocol consultation: consSitNFe asks the authority of the key's
// state for the situation of one document (authorized, denied, cancelled,
// unknown) with its events; retConsSitNFe answers. Its answer record also
// reads the synchronous authorization answer.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/NFeColecao.h"
#include "fiscal/webservices/DFeWebService.h"
#include "fiscal/webservices/ProtocoloNFe.h"
#include "fiscal/webservices/RetEventoNFe.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

class TNotasFiscais;

class TConsSitNFe {
 public:
  TGerador Gerador;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string chNFe;
  std::string Versao;
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

// The legacy cancellation answer of older layouts.
class TRetCancNFe {
 public:
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  TDateTime dhRecbto = 0;
  std::int32_t cStat = 0;
  std::int32_t cUF = 0;
  std::string chNFE;
  std::string verAplic;
  std::string nProt;
  std::string xMotivo;
};

class TRetConsSitNFe {
 public:
  TLeitor Leitor;
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::int32_t cUF = 0;
  TDateTime dhRecbto = 0;
  std::string chNFe;
  // The protocol's values; its complete element is XMLprotNFe.
  TProtNFeCollectionItem protNFe;
  std::string protNFeVersao;
  TRetCancNFe retCancNFe;
  TColecao<TRetEventoNFe> procEventoNFe;
  std::string nRec;
  std::string XMLprotNFe;
  bool LerXml();
};

class TNFeConsulta : public TNFeWebService {
 public:
  TNFeConsulta(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais);
  std::string ClassName() const override { return "TNFeConsulta"; }

  const std::string& NFeChave() const { return FNFeChave; }
  // Digits of a valid access key, else "Chave "<value>" inválida.".
  void SetNFeChave(const std::string& valor);

  std::string Protocolo;
  TDateTime DhRecbto = 0;
  std::string XMotivo;
  std::string versao;
  TTipoAmbiente TpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::int32_t cUF = 0;
  std::string RetNFeDFe;
  TProtNFeCollectionItem protNFe;
  TRetCancNFe retCancNFe;
  TColecao<TRetEventoNFe> procEventoNFe;

  void Clear() override;

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarUFSoap() override;
  std::string GerarPrefixoArquivo() override { return FNFeChave; }

 private:
  TNotasFiscais& FNotasFiscais;
  std::string FNFeChave;
};

}  // namespace balcao
