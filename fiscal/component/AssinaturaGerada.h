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
// removed.
bool DescartarAssinaturaAlheia(TNFeW& escritor);

}  // namespace balcao
