// The container of the web-service objects of one fiscal component: one
// object per service, the event set and the two compound operations, the
// send of the document set (Envia) and the number-range voiding
// (Inutiliza).
#pragma once

#include <memory>
#include <string>

#include "fiscal/webservices/NFeAutorizacao.h"
#include "fiscal/webservices/NFeConsulta.h"
#include "fiscal/webservices/NFeEnvEvento.h"
#include "fiscal/webservices/NFeInutilizacao.h"
#include "fiscal/webservices/NFeStatusServico.h"

namespace balcao {

class TWebServices {
 public:
  explicit TWebServices(TComponenteNFe& AComponenteNFe);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TComponenteNFe& ComponenteNFe() const { return FComponente; }

  // The events the event service sends (the component's event set).
  TEventoNFe EventoNFe;

  TNFeStatusServico& StatusServico() { return *FStatusServico; }
  TNFeRecepcao& Enviar() { return *FEnviar; }
  TNFeRetRecepcao& Retorno() { return *FRetorno; }
  TNFeRecibo& Recibo() { return *FRecibo; }
  TNFeConsulta& Consulta() { return *FConsulta; }
  TNFeInutilizacao& Inutilizacao() { return *FInutilizacao; }
  TNFeEnvEvento& EnvEvento() { return *FEnvEvento; }
  // The registry query, recipient query, download, CSC administration,
  // distribution and generic send are not built yet; their slots stay here.

  // Sends the document set as batch ALote and attaches the protocols. True
  // or raises. When the send fails after the request may have reached the
  // authority, or the authority answers 204 (duplicate), each document is
  // consulted first and an authorization of ours found there is attached
  // and stored as if the answer had arrived.
  bool Envia(const std::string& ALote, bool ASincrono = false, bool AZipado = false);
  bool Envia(std::int64_t ALote, bool ASincrono = false, bool AZipado = false) {
    return Envia(std::to_string(ALote), ASincrono, AZipado);
  }

  bool Inutiliza(const std::string& CNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                 int Serie, int NumeroInicial, int NumeroFinal);

 private:
  // Consults every document not yet confirmed; true when afterwards at least
  // one of the set is confirmed. Failures of the consultation are kept
  // quiet: the caller reports its own.
  bool RecuperarPorConsulta();

  TComponenteNFe& FComponente;
  std::unique_ptr<TNFeStatusServico> FStatusServico;
  std::unique_ptr<TNFeRecepcao> FEnviar;
  std::unique_ptr<TNFeRetRecepcao> FRetorno;
  std::unique_ptr<TNFeRecibo> FRecibo;
  std::unique_ptr<TNFeConsulta> FConsulta;
  std::unique_ptr<TNFeInutilizacao> FInutilizacao;
  std::unique_ptr<TNFeEnvEvento> FEnvEvento;
};

}  // namespace balcao
