#pragma once
// A signature or QR code kept in the model (read from a signed document or
// given in the JSON form) is written back only while it belongs to the text
// the writer generates.

#include "fiscal/xml/NFeW.h"

namespace balcao {

// To be called after TNFeW::GerarXml. When the generated text carries a
// Signature whose DigestValue is not the digest of the generated infNFe, or
// a QR code that does not carry the generated access key (or, offline,
// whose signature went), they are removed from the model, the document is
// generated again without them and an alert says so. True when nothing was
// removed. `recemAssinado`, when given, is a text the signer has just
// returned for this document: a generated infNFe byte for byte the same as
// its infNFe carries its signature without the digest being taken again.
bool DescartarAssinaturaAlheia(TNFeW& escritor, const std::string& recemAssinado = "");

}  // namespace balcao
