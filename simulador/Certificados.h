#pragma once
// The simulator's own identity (the certificate it shows in TLS and signs its
// answers with) and what it reads from the certificates of its clients.

#include <string>

#include "simulador/Recursos.h"

namespace balcao::sim {

struct IdentidadeServidor {
  X509Ptr certificado;
  PKeyPtr chave;
  std::string certificadoPem;  // the certificate (and chain) in PEM
  std::string folhaPem;        // the certificate alone, for the signatures
  std::string chavePem;        // the private key in PEM, kept in memory only
  std::string arquivoCA;       // file a client trusts to reach this server
};

// With `pfx` empty: the self-signed identity kept in `dados` (made on the
// first start). Otherwise the PKCS#12 file opened with `senha`; its
// certificates are written to `dados` for clients to trust.
IdentidadeServidor CarregarIdentidade(const std::string& dados, const std::string& pfx,
                                      const std::string& senha);

// The 14 CNPJ digits an ICP-Brasil certificate carries (other-name
// 2.16.76.1.3.3 of its alternative names, or an extension with that OID as
// some test certificates have it), empty when none.
std::string CnpjDoCertificado(X509* cert);

// True when now lies within the certificate's validity.
bool ValidoAgora(X509* cert);

// Atomic write: a temporary file beside `caminho`, flushed, then renamed.
void GravarArquivo(const std::string& caminho, const std::string& bytes, bool privado = false);
std::string LerArquivo(const std::string& caminho);

}  // namespace balcao::sim
