#pragma once
// A certificate for the training mode: a certificate authority of its own
// and a client certificate issued by it, made the way ICP-Brasil
// certificates carry the holder (the CN "name:CNPJ" and the CNPJ as
// other-name 2.16.76.1.3.3 of the alternative names), so the program and
// the local simulator treat it as a shop's certificate. Never valid for a
// real authority.

#include <string>

namespace balcao {

struct TCertificadoTreinamento {
  std::string caPem;  // the authority's certificate (PEM), for the simulator to trust
  std::string pfx;    // PKCS#12 bytes: key, client certificate and the authority
};

// RSA-2048 keys, SHA-256 signatures, valid from one hour ago for `dias`
// days; the PKCS#12 is encrypted with `senha` (AES-256). The authority's key
// is not kept. Raises EDFeException with OpenSSL's reason on failure.
TCertificadoTreinamento GerarCertificadoTreinamento(const std::string& razaoSocial,
                                                    const std::string& cnpj,
                                                    const std::string& senha, int dias);

}  // namespace balcao
