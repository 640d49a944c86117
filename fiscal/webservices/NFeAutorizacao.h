// Authorization: the batch of signed documents (enviNFe) sent to the
// authorization service, answered at once with the protocol (synchronous)
// or with a receipt that is polled (consReciNFe) until the batch is
// processed; each protocol is attached to its document and the nfeProc
// stored. TNFeRecibo is a stand-alone receipt query.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/NFeColecao.h"
#include "fiscal/webservices/DFeWebService.h"
#include "fiscal/webservices/NFeConsulta.h"
#include "fiscal/webservices/ProtocoloNFe.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {

class TNotasFiscais;

// A batch (its UTF-8 text, or the Base64 text when compressed) above this
// size is refused.
inline constexpr std::size_t kTamanhoMaximoLote = 512000;

class TInfREC {
 public:
  std::string nRec;
  TDateTime dhRecbto = 0;
  std::int32_t tMed = 0;
};

class TretEnvNFe {
 public:
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::int32_t cStat = 0;
  TLeitor Leitor;
  std::int32_t cUF = 0;
  std::string verAplic;
  std::string xMotivo;
  TInfREC infRec;
  bool LerXml();
};

class TConsReciNFe {
 public:
  TGerador Gerador;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string nRec;
  std::string Versao;
  bool GerarXML();
  std::string ObterNomeArquivo() const;
};

class TRetConsReciNFe {
 public:
  TLeitor Leitor;
  std::string versao;
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::string nRec;
  std::int32_t cStat = 0;
  std::string xMotivo;
  std::int32_t cUF = 0;
  std::int32_t cMsg = 0;
  std::string xMsg;
  TColecao<TProtNFeCollectionItem> ProtNFe;
  bool LerXML();
};

// The send (the container's Enviar).
class TNFeRecepcao : public TNFeWebService {
 public:
  TNFeRecepcao(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais);
  std::string ClassName() const override { return "TNFeRecepcao"; }

  std::string Lote() const;
  void SetLote(const std::string& valor) { FLote = valor; }
  std::string Recibo() const;
  std::string versao;
  TTipoAmbiente TpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::int32_t cUF = 0;
  std::string xMotivo;
  TDateTime dhRecbto = 0;
  std::int32_t TMed = 0;
  bool Sincrono = false;
  bool Zipado = false;
  TVersaoDF VersaoDF = TVersaoDF::ve400;
  // The synchronous answer as the consultation record reads it.
  TRetConsSitNFe RetornoSincrono;
  TretEnvNFe NFeRetorno;

  // True once the request has been handed to the transport: from then on a
  // failure may have reached the authority.
  bool EnvioIniciado() const { return FEnvioIniciado; }

  void Clear() override;

 protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void EnviarDados() override;
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override;

 private:
  // A refusal of the whole batch (no protocol) is each document's outcome:
  // its code and reason go to the documents not confirmed.
  void RecusarLote(int codigo, const std::string& motivo);

  TNotasFiscais& FNotasFiscais;
  std::string FLote;
  std::string FRecibo;
  bool FEnvioIniciado = false;
  std::string FModelo;
  std::string FUF;
};

// What the receipt polling and the stand-alone receipt query share: the
// consReciNFe request and the retConsReciNFe answer.
class TNFeReciboBase : public TNFeWebService {
 public:
  TNFeReciboBase(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais);

  std::string Recibo;
  std::string versao;
  TTipoAmbiente TpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::int32_t cStat = 0;
  std::int32_t cUF = 0;
  std::string xMotivo;
  std::int32_t cMsg = 0;
  std::string xMsg;
  TVersaoDF VersaoDF = TVersaoDF::ve400;
  TRetConsReciNFe NFeRetorno;

  void Clear() override;

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  std::string GerarPrefixoArquivo() override;
  // Unwraps and reads the answer and copies its values.
  void LerResposta();

  TNotasFiscais& FNotasFiscais;
};

// The receipt polling that attaches the protocols (the container's Retorno).
class TNFeRetRecepcao : public TNFeReciboBase {
 public:
  TNFeRetRecepcao(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais);
  std::string ClassName() const override { return "TNFeRetRecepcao"; }

  std::string Protocolo;
  std::string ChaveNFe;

  // Waits, polls while the batch is in processing, attaches the protocols.
  bool Executar() override;
  void Clear() override;

 protected:
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
  void FinalizarServico() override;

 private:
  bool TratarProcessamento();
  // One poll through the common sequence.
  bool Consultar() { return TNFeWebService::Executar(); }
};

// A stand-alone receipt query (the container's Recibo); touches no document.
class TNFeRecibo : public TNFeReciboBase {
 public:
  TNFeRecibo(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais);
  std::string ClassName() const override { return "TNFeRecibo"; }
  void Clear() override;

 protected:
  bool TratarResposta() override;
  std::string GerarMsgLog() override;
};

}  // namespace balcao
