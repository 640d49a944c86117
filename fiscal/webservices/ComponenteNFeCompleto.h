// The whole fiscal component as the program uses it: the component core
// (configuration, document set, printer link) plus the members that hold the
// events, the number-range voiding and the web-service objects, and the
// operations on the authority — send for authorization (printing what was
// authorized), cancel, consult, send events, void a number range and print
// events and voidings. Each operation prepares its input, calls one service
// object and reports a failure through the core's GerarException.
//
// It lives with the web services because the services take the core as
// their owner: the core cannot own them without depending on this layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/webservices/WebServices.h"

namespace balcao {

class TComponenteNFeCompleto : public TComponenteNFe {
 public:
  TComponenteNFeCompleto();
  ~TComponenteNFeCompleto() override;

  TWebServices& WebServices() const { return *FWebServices; }
  // The events to send (the web services' event set).
  TEventoNFe& EventoNFe() const { return FWebServices->EventoNFe; }
  // The voiding request record read by the voiding print.
  TinutNFe& InutNFe() const { return *FInutNFe; }

  // Signs and validates every document, sends them as batch ALote and, when
  // a printer is linked and Imprimir is true, prints each authorized one.
  // The send's result, or raises.
  bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false,
              bool Zipado = false);
  bool Enviar(std::int64_t ALote, bool Imprimir = true, bool Sincrono = false,
              bool Zipado = false) {
    return Enviar(std::to_string(ALote), Imprimir, Sincrono, Zipado);
  }
  // Cancels every document of the set: its protocol is consulted, then one
  // cancellation event is sent per document.
  bool Cancelamento(const std::string& AJustificativa, std::int64_t ALote = 0);
  // Consults AChave (emptying the set first) or else every document's key.
  // The consultation's own outcome is in WebServices().Consulta().
  bool Consultar(const std::string& AChave = "");
  // Completes the events from the loaded documents and sends them as batch
  // idLote.
  bool EnviarEvento(std::int64_t idLote);
  bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                  int ANumInicial, int ANumFinal);

  void ImprimirEvento();
  void ImprimirEventoPDF();
  void ImprimirInutilizacao();
  void ImprimirInutilizacaoPDF();

  // Retired by the authority: always fail with the message that says so.
  bool ConsultaNFeDest();
  bool Download();

 private:
  // The linked printer, or the "not linked" report.
  ImpressoraDANFE* Impressora();

  std::unique_ptr<TinutNFe> FInutNFe;
  std::unique_ptr<TWebServices> FWebServices;
};

}  // namespace balcao
