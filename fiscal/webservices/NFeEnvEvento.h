// Events, above all the cancellation: the event set (envEvento with one
// signed evento per event), the event service that signs, sends and reads
// the answer (retEnvEvento), and the processed event file procEventoNFe
// stored for every registered event.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/NFeColecao.h"
#include "fiscal/model/Signature.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/webservices/DFeWebService.h"
#include "fiscal/webservices/InfEvento.h"
#include "fiscal/webservices/RetEventoNFe.h"
#include "fiscal/xml/Gerador.h"
#include "fiscal/xml/SignatureW.h"

namespace balcao {

class TEventoCollectionItem {
 public:
  TInfEvento InfEvento;
  TSignature signature;
  TRetInfEvento RetInfEvento;
};

class TEventoNFe {
 public:
  TGerador Gerador;
  std::int64_t idLote = 0;
  TColecao<TEventoCollectionItem> Evento;
  std::string Versao;
  // How dhEvento gets its UTC offset (the sending service copies the web
  // services' setting).
  TTimeZoneConf TimeZone;
  // Writes the unsigned envEvento; true when no alert was recorded.
  bool GerarXML();
};

class TNFeEnvEvento : public TNFeWebService {
 public:
  TNFeEnvEvento(TComponenteNFe& AOwner, TEventoNFe& AEvento);
  std::string ClassName() const override { return "TNFeEnvEvento"; }

  std::int64_t idLote = 0;
  std::int32_t cStat = 0;
  std::string xMotivo;
  TTipoAmbiente TpAmb = TTipoAmbiente::taProducao;
  std::string CNPJ;
  TRetEventoNFe EventoRetorno;

  void Clear() override;

 protected:
  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  void SalvarEnvio() override;
  void SalvarResposta() override;
  std::string GerarMsgLog() override;
  std::string GerarPrefixoArquivo() override { return std::to_string(idLote); }

 private:
  std::string PastaEvento();
  // The processed event of the i-th event of the request and the j-th
  // infEvento of the answer (both from 0).
  std::string MontarProcEvento(int i, int j, const std::string& resposta) const;

  TEventoNFe& FEvento;
};

}  // namespace balcao
