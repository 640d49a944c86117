#pragma once
// Small OpenSSL helpers shared by the certificate and HTTPS backends.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "fiscal/model/RecursoC.h"

namespace balcao {

// Loads the "default" and "legacy" providers once per process, so that
// PKCS#12 files encrypted with RC2-40 or 3DES and the old digests load.
void GarantirProvedoresOpenSSL();

// Base64 of bytes, one line without line breaks.
std::string EncodeBase64(const std::string& bytes);
// Decodes Base64, ignoring blanks and line breaks; false for bad input.
bool DecodeBase64(const std::string& texto, std::string& bytes);

// OpenSSL's error queue of this thread as text ("error:...:reason; ..."),
// emptied on the way; empty when the library reported nothing.
std::string ErrosOpenSSL();

// The library's text for its version ("OpenSSL 3.0.x ...").
std::string VersaoOpenSSL();

// Owning handles for the OpenSSL objects we keep.
using EVP_PKEY_ptr = RecursoC<EVP_PKEY, EVP_PKEY_free>;
using EVP_MD_CTX_ptr = RecursoC<EVP_MD_CTX, EVP_MD_CTX_free>;
using X509_ptr = RecursoC<X509, X509_free>;
using BIO_ptr = RecursoC<BIO, BIO_free>;
// Release functions OpenSSL offers only as macros.
inline void LiberarOpenSSL(void* p) {
  OPENSSL_free(p);
}
inline void LiberarCadeiaX509(STACK_OF(X509) * cadeia) {
  sk_X509_pop_free(cadeia, X509_free);
}
// Bytes OpenSSL allocated for us (i2d_X509 output, ...).
using BytesOpenSSL = RecursoC<unsigned char, LiberarOpenSSL>;
using CadeiaX509 = RecursoC<STACK_OF(X509), LiberarCadeiaX509>;

}  // namespace balcao
