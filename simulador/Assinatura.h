#pragma once
// XML signatures as the authority handles them: the enveloped RSA-SHA1
// signature of a document's element with an Id, verified with the
// certificate the signature carries; and the server's own signature on the
// records it answers with (protNFe, retEvento, retInutNFe).

#include <libxml/tree.h>

#include <string>

#include "simulador/Recursos.h"

namespace balcao::sim {

// Starts and ends the XML security library (one per process).
class BibliotecaAssinatura {
 public:
  BibliotecaAssinatura();
  ~BibliotecaAssinatura();
  BibliotecaAssinatura(const BibliotecaAssinatura&) = delete;
  BibliotecaAssinatura& operator=(const BibliotecaAssinatura&) = delete;
};

struct ResultadoAssinatura {
  int cStat = 0;            // 0 when the signature holds; else 290, 291, 292, 297 or 298
  std::string detalhe;      // why, for the log
  std::string digestValue;  // DigestValue of the signed element
  std::string cnpj;         // CNPJ of the signing certificate
  std::string certificado;  // the signing certificate, DER
};

// Verifies the signature of a standalone document whose root (NFe, evento,
// inutNFe) holds the signed element (its first child, with an Id) and the
// Signature after it.
ResultadoAssinatura VerificarAssinatura(xmlDoc* doc);

// Whether `assinaturaBase64` is the RSA (PKCS#1 v1.5) SHA-1 signature of
// `dados` made with the key of the DER certificate.
bool AssinaturaSha1Confere(const std::string& certificadoDer, const std::string& dados,
                           const std::string& assinaturaBase64);

// Signs the first child of the root of `doc` (which carries an Id) with the
// server's key, appending the Signature to the root.
void Assinar(xmlDoc* doc, const std::string& chavePem, const std::string& certificadoPem);

}  // namespace balcao::sim
