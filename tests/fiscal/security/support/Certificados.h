#pragma once
// Test certificates made with the OpenSSL API: ICP-Brasil style subjects and
// other-names, roots and leaves for the TLS tests, and PKCS#12 files with
// modern or legacy encryption.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>
#include <utility>
#include <vector>

#include "fiscal/security/OpenSSLUtil.h"

namespace balcao::teste {

struct Certificado {
  X509_ptr cert;
  EVP_PKEY_ptr chave;
};

struct OpcoesCertificado {
  // Subject components in order, e.g. {{"C","BR"},{"O","ICP-Brasil"},{"CN","X:123"}}.
  std::vector<std::pair<std::string, std::string>> subject;
  std::string serialHexa = "01A2B3";
  // ASN.1 time text: "YYMMDDhhmmssZ" (UTCTime) or "YYYYMMDDhhmmssZ" (GeneralizedTime).
  std::string notAfter = "20991231235959Z";
  std::string otherNameCNPJ;     // value of 2.16.76.1.3.3, empty: none
  std::string otherNameTitular;  // value of 2.16.76.1.3.1, empty: none
  std::string ipSAN;             // e.g. "127.0.0.1" for a server
  bool autoridade = false;       // CA:TRUE
};

// Signed by emissor, or self-signed when emissor is null.
Certificado GerarCertificado(const OpcoesCertificado& opcoes, const Certificado* emissor = nullptr);

enum class CifraPFX { Moderna, RC2_40, TripleDES };
std::string GerarPFX(const Certificado& c, const std::string& senha,
                     CifraPFX cifra = CifraPFX::Moderna);

std::string ParaPEM(X509* cert);
std::string ParaDER(X509* cert);

// A temporary folder removed at destruction.
class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  const std::string& Caminho() const { return FCaminho; }
  std::string Gravar(const std::string& nome, const std::string& bytes) const;

 private:
  std::string FCaminho;
};

}  // namespace balcao::teste
