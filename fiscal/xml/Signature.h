#pragma once
// The values of a document's XML signature, kept so that a signed document
// can be regenerated with its Signature element.

#include <string>

#include "fiscal/xml/Gerador.h"

namespace balcao {

class TSignature {
 public:
  TSignature();

  // The key digits of the signed document; the reference is written as
  // "#NFe" + URI. A value that already starts with "#" (as read back from a
  // signed file) is written as it stands.
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;

  TGerador Gerador;

  void Clear();
  void Assign(const TSignature& origem);
  // Writes the Signature element into Gerador; true when it raised no alert.
  bool GerarXML();
};

}  // namespace balcao
