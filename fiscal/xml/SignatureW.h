#pragma once
// Writes the Signature element of a document from its stored signature
// values (TSignature), into a generator of its own.

#include "fiscal/model/Signature.h"
#include "fiscal/xml/Gerador.h"

namespace balcao {

class TSignatureW {
 public:
  TSignatureW();

  TGerador Gerador;

  // Writes the Signature element of `assinatura` into Gerador; true when it
  // raised no alert.
  bool GerarXML(const TSignature& assinatura);
  // Writes it as part of another document: with that document's indentation
  // option, appended to `destino`. Its alerts stay in Gerador.
  bool GerarXMLEm(const TSignature& assinatura, TGerador& destino);
};

}  // namespace balcao
