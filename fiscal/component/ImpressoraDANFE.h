// What the fiscal component and its document set need of a receipt printer:
// the print entry points and the type of receipt. The printer itself lives
// with the receipt layer and derives from this class; the link to the
// component is two-way and cleared by whichever side goes away first.
#pragma once

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"

namespace balcao {

class TNFe;
class TComponenteNFe;

class ImpressoraDANFE {
 public:
  ImpressoraDANFE() = default;
  ImpressoraDANFE(const ImpressoraDANFE&) = delete;
  ImpressoraDANFE& operator=(const ImpressoraDANFE&) = delete;
  // Unlinks itself from the component it prints for.
  virtual ~ImpressoraDANFE();

  // The type of receipt given to new documents.
  virtual TTipoImpressao TipoDANFE() const = 0;

  // Without a document, every document of the linked component is printed.
  virtual void ImprimirDANFE(const TNFe* NFe = nullptr) = 0;
  virtual void ImprimirDANFECancelado(const TNFe* NFe = nullptr) = 0;
  virtual void ImprimirDANFEResumido(const TNFe* NFe = nullptr) = 0;
  virtual void ImprimirDANFEPDF(const TNFe* NFe = nullptr) = 0;
  virtual void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) = 0;
  // The events of the component's event set and its number-range voiding.
  // A printer without them raises the operation's name + " não implementado
  // em: " + its class name.
  virtual void ImprimirEVENTO(const TNFe* NFe = nullptr);
  virtual void ImprimirEVENTOPDF(const TNFe* NFe = nullptr);
  virtual void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr);
  virtual void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr);

  virtual std::string NomeClasse() const { return "ImpressoraDANFE"; }

  TComponenteNFe* ComponenteNFe() const { return FComponenteNFe; }

 private:
  friend class TComponenteNFe;
  TComponenteNFe* FComponenteNFe = nullptr;
};

}  // namespace balcao
