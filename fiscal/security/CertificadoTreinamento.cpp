/*
 * Creates a throwaway certificate authority and a client certificate signed by it, for training
 * use, and returns the authority as PEM and the client key, certificate and chain as a
 * password-protected PKCS#12. The authority is finished first because the client certificate takes
 * its issuer name, key identifier and signature from it. The helpers fill in a certificate that
 * their caller owns, and the failures they check for end in Falhar, which throws EDFeException.
 */
#include "fiscal/security/CertificadoTreinamento.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include "fiscal/model/DFeException.h"
#include "fiscal/security/OpenSSLUtil.h"

namespace balcao {

namespace {

// X509_ptr, BIO_ptr and EVP_PKEY_ptr come from OpenSSLUtil.h.
using PKCS12_ptr = RecursoC<PKCS12, PKCS12_free>;
using GENERAL_NAMES_ptr = RecursoC<GENERAL_NAMES, GENERAL_NAMES_free>;

// Reports the oldest queued OpenSSL error, if there is one, and then empties the queue so that a
// later failure does not show a stale reason.
[[noreturn]] void Falhar(const std::string& passo) {
  std::string msg = "Certificado de treinamento: " + passo;
  if (const unsigned long e = ERR_get_error()) {
    char motivo[256];
    ERR_error_string_n(e, motivo, sizeof motivo);
    msg += " (" + std::string(motivo) + ")";
  }
  ERR_clear_error();
  throw EDFeException(msg);
}

EVP_PKEY_ptr NovaChave() {
  EVP_PKEY_ptr chave(EVP_RSA_gen(2048));
  if (!chave) Falhar("geração da chave RSA");
  return chave;
}

// The context gives OpenSSL both certificates: "hash" is computed from the public key of cert, and
// "keyid" is copied from emissor. The key must therefore be set before this is called.
void Extensao(X509* cert, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  if (!ext) Falhar("extensão");
  // X509_add_ext stores a copy, so the extension made here is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// The CNPJ as other-name 2.16.76.1.3.3, an octet string of its digits.
void OtherNameCnpj(X509* cert, const std::string& cnpj) {
  GENERAL_NAMES_ptr nomes(sk_GENERAL_NAME_new_null());
  GENERAL_NAME* gn = GENERAL_NAME_new();
  ASN1_OCTET_STRING* valor = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(valor, reinterpret_cast<const unsigned char*>(cnpj.data()),
                        static_cast<int>(cnpj.size()));
  ASN1_TYPE* tipo = ASN1_TYPE_new();
  // From here ownership moves inward: tipo takes valor, gn takes tipo, and nomes takes gn, so
  // releasing nomes frees them all. The certificate receives an encoded copy.
  ASN1_TYPE_set(tipo, V_ASN1_OCTET_STRING, valor);
  GENERAL_NAME_set0_othername(gn, OBJ_txt2obj("2.16.76.1.3.3", 1), tipo);
  sk_GENERAL_NAME_push(nomes.get(), gn);
  if (X509_add1_ext_i2d(cert, NID_subject_alt_name, nomes.get(), 0, X509V3_ADD_DEFAULT) != 1)
    Falhar("nomes alternativos");
}

// Sets version, serial, validity and public key; the names, the extensions and the signature are
// left to the caller.
X509_ptr NovoCertificado(EVP_PKEY* chave, int dias) {
  X509_ptr x(X509_new());
  if (!x) Falhar("certificado");
  // Versions count from zero, so 2 means X.509 v3, the one that allows extensions.
  X509_set_version(x.get(), 2);
  unsigned char serie[16];
  if (RAND_bytes(serie, sizeof serie) != 1) Falhar("número de série");
  // With the top bit clear, the serial fits in 16 octets without a leading zero octet.
  serie[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serie, sizeof serie, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
  BN_free(bn);
  // Validity begins an hour ago, so a machine whose clock runs slightly behind does not find the
  // certificate not yet valid.
  X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 60L * 60 * 24 * dias);
  X509_set_pubkey(x.get(), chave);
  return x;
}

void Nome(X509_NAME* nome, const char* campo, const std::string& valor) {
  X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(valor.c_str()), -1, -1, 0);
}

std::string Pem(X509* cert) {
  BIO_ptr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) Falhar("PEM");
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  return std::string(dados, static_cast<std::size_t>(n));
}

}  // namespace

TCertificadoTreinamento GerarCertificadoTreinamento(const std::string& razaoSocial,
                                                    const std::string& cnpj,
                                                    const std::string& senha, int dias) {
  GarantirProvedoresOpenSSL();
  EVP_PKEY_ptr chaveAC = NovaChave();
  // One day more than the client certificate, so the authority does not expire before it.
  X509_ptr ac = NovoCertificado(chaveAC.get(), dias + 1);
  X509_NAME* nomeAC = X509_get_subject_name(ac.get());
  Nome(nomeAC, "C", "BR");
  Nome(nomeAC, "O", "Balcao Treinamento");
  Nome(nomeAC, "CN", "AC Balcao Treinamento");
  // Copies the name as it stands, so its entries must be complete by now. Subject and issuer are
  // equal because the authority signs itself.
  X509_set_issuer_name(ac.get(), nomeAC);
  Extensao(ac.get(), ac.get(), NID_basic_constraints, "critical,CA:TRUE");
  Extensao(ac.get(), ac.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  Extensao(ac.get(), ac.get(), NID_subject_key_identifier, "hash");
  // Signing comes last, since a later change to the certificate would invalidate the signature.
  if (!X509_sign(ac.get(), chaveAC.get(), EVP_sha256())) Falhar("assinatura da AC");

  EVP_PKEY_ptr chave = NovaChave();
  X509_ptr cert = NovoCertificado(chave.get(), dias);
  X509_NAME* nome = X509_get_subject_name(cert.get());
  Nome(nome, "C", "BR");
  Nome(nome, "O", "ICP-Brasil");
  Nome(nome, "OU", "Treinamento");
  Nome(nome, "CN", razaoSocial + ":" + cnpj);
  X509_set_issuer_name(cert.get(), nomeAC);
  Extensao(cert.get(), ac.get(), NID_basic_constraints, "critical,CA:FALSE");
  Extensao(cert.get(), ac.get(), NID_key_usage,
           "critical,digitalSignature,nonRepudiation,keyEncipherment");
  Extensao(cert.get(), ac.get(), NID_ext_key_usage, "clientAuth,emailProtection");
  Extensao(cert.get(), ac.get(), NID_subject_key_identifier, "hash");
  // Needs the subject key identifier already added to the authority; with "always", its absence is
  // an error.
  Extensao(cert.get(), ac.get(), NID_authority_key_identifier, "keyid:always");
  OtherNameCnpj(cert.get(), cnpj);
  if (!X509_sign(cert.get(), chaveAC.get(), EVP_sha256())) Falhar("assinatura do certificado");

  // The stack only borrows the authority certificate. It is released with sk_X509_free, which
  // leaves the elements alone; freeing them too would release the certificate twice.
  STACK_OF(X509)* cadeia = sk_X509_new_null();
  sk_X509_push(cadeia, ac.get());
  // AES-256 for key and certificates, SHA-256 for the integrity check.
  PKCS12_ptr p12(PKCS12_create(senha.c_str(), (razaoSocial + " (treinamento)").c_str(), chave.get(),
                               cert.get(), cadeia, NID_aes_256_cbc, NID_aes_256_cbc,
                               PKCS12_DEFAULT_ITER, -1, 0));
  sk_X509_free(cadeia);
  if (!p12) Falhar("PKCS#12");
  // PKCS12_create received -1 as its MAC iteration count, which leaves the MAC out, so it is added
  // here with the same password.
  if (PKCS12_set_mac(p12.get(), senha.c_str(), -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256()) !=
      1)
    Falhar("PKCS#12 (MAC)");
  BIO_ptr bio(BIO_new(BIO_s_mem()));
  if (!bio || i2d_PKCS12_bio(bio.get(), p12.get()) != 1) Falhar("PKCS#12 (gravação)");
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);

  TCertificadoTreinamento r;
  r.caPem = Pem(ac.get());
  // The bytes belong to the BIO and are copied before it is released. The authority's private key
  // is in neither result, so no further certificate can be issued under it after the return.
  r.pfx.assign(dados, static_cast<std::size_t>(n));
  return r;
}

}  // namespace balcao
