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
};

}  // namespace balcao
