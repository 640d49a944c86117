#pragma once
// Small OpenSSL helpers shared by the certificate and HTTPS backends.

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace balcao {

// Loads the "default" and "legacy" providers once per process, so that
// PKCS#12 files encrypted with RC2-40 or 3DES and the old digests load.
void GarantirProvedoresOpenSSL();

// Base64 of bytes, one line without line breaks.
std::string EncodeBase64(const std::string& bytes);
// Decodes Base64, ignoring blanks and line breaks; false for bad input.
bool DecodeBase64(const std::string& texto, std::string& bytes);

// The library's text for its version ("OpenSSL 3.0.x ...").
std::string VersaoOpenSSL();

// Owning handles for the OpenSSL objects we keep.
struct LiberaEVP_PKEY {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct LiberaEVP_MD_CTX {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
using EVP_PKEY_ptr = std::unique_ptr<EVP_PKEY, LiberaEVP_PKEY>;
using EVP_MD_CTX_ptr = std::unique_ptr<EVP_MD_CTX, LiberaEVP_MD_CTX>;

}  // namespace balcao
