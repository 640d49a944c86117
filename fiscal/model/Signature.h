#pragma once
// The values of a document's XML signature, kept so that a signed document
// can be regenerated with its Signature element (written by TSignatureW in
// fiscal/xml/SignatureW.h).

#include <string>

#include "fiscal/model/NFeColecao.h"

namespace balcao {

class TSignature : public Copiavel<TSignature> {
 public:
  // The key digits of the signed document; the reference is written as
  // "#NFe" + URI. A value that already starts with "#" (as read back from a
  // signed file) is written as it stands.
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;
  // The algorithms as signed (the Algorithm of SignatureMethod and of
  // DigestMethod); empty means RSA-SHA1 and SHA-1.
  std::string SignatureMethod;
  std::string DigestMethod;

  void Clear() { *this = TSignature(); }
};

}  // namespace balcao
