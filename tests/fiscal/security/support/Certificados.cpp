/*
 * Makes throwaway certificates, PFX containers and temporary folders for the TLS tests.
 * GerarCertificado() builds an X.509 v3 certificate signed by a given issuer or by itself; its
 * result can then serve as issuer for another, be packed with its key by GerarPFX(), or be written
 * out by ParaPEM() and ParaDER(). Keys come from a small pool shared by all certificates.
 * PastaTemporaria holds files on disk for as long as the object lives.
 */
#include "Certificados.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace balcao::teste {

namespace {

// Key generation is the slow part; the tests share a few keys.
EVP_PKEY* NovaChave() {
  // The first four calls each add a key and return it; later calls go round the pool. The fifth
  // has proxima = 4, and 4 % 4 = 0 gives the first key again, so different certificates may share
  // a key pair.
  static std::vector<EVP_PKEY_ptr> chaves;
  static std::size_t proxima = 0;
  if (chaves.size() < 4) {
    chaves.emplace_back(EVP_RSA_gen(2048));
    if (!chaves.back()) throw std::runtime_error("EVP_RSA_gen");
  }
  EVP_PKEY* k = chaves[proxima++ % chaves.size()].get();
  // The caller frees its own reference while the pool keeps another, so a key outlives any single
  // certificate.
  EVP_PKEY_up_ref(k);
  return k;
}

// Ownership moves inward at each step: the string into tipo, tipo and the OID into gn, gn into the
// list. Freeing the list frees them all, so nothing is released here.
void AdicionarOtherName(GENERAL_NAMES* nomes, const char* oid, const std::string& valor) {
  GENERAL_NAME* gn = GENERAL_NAME_new();
  ASN1_OCTET_STRING* os = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(os, reinterpret_cast<const unsigned char*>(valor.data()),
                        static_cast<int>(valor.size()));
  ASN1_TYPE* tipo = ASN1_TYPE_new();
  ASN1_TYPE_set(tipo, V_ASN1_OCTET_STRING, os);
  GENERAL_NAME_set0_othername(gn, OBJ_txt2obj(oid, 1), tipo);
  sk_GENERAL_NAME_push(nomes, gn);
}

void AdicionarExtensao(X509* cert, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  // The context gives the extension code both certificates; "hash", for example, reads the public
  // key of the subject.
  X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
  const RecursoC<X509_EXTENSION, X509_EXTENSION_free> ext(
      X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor));
  if (!ext) throw std::runtime_error("extensão");
  // X509_add_ext stores a copy, so ext can still free its own. Position -1 appends.
  X509_add_ext(cert, ext.get(), -1);
}

}  // namespace

// The order matters: the public key has to be set before the subject key identifier is hashed from
// it, and the signature comes last because it covers every other field.
Certificado GerarCertificado(const OpcoesCertificado& o, const Certificado* emissor) {
  Certificado c;
  c.chave.reset(NovaChave());
  c.cert.reset(X509_new());
  X509* x = c.cert.get();
  // The field counts from zero, so 2 means version 3, which extensions require.
  X509_set_version(x, 2);

  BIGNUM* bn = nullptr;
  // Allocates the number because bn is null. The text is hexadecimal, so "10" is serial 16.
  BN_hex2bn(&bn, o.serialHexa.c_str());
  const RecursoC<BIGNUM, BN_free> serial(bn);
  BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x));

  const RecursoC<X509_NAME, X509_NAME_free> nome(X509_NAME_new());
  for (const auto& [tipo, valor] : o.subject) {
    X509_NAME_add_entry_by_txt(nome.get(), tipo.c_str(), MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(valor.c_str()), -1, -1, 0);
  }
  X509_set_subject_name(x, nome.get());
  // Without an issuer the certificate names itself, matching the choice of signing key further
  // down.
  X509_set_issuer_name(x, emissor ? X509_get_subject_name(emissor->cert.get()) : nome.get());

  // Starting an hour in the past keeps the certificate valid at once, even if clocks differ
  // slightly.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  const RecursoC<ASN1_TIME, ASN1_TIME_free> fim(ASN1_TIME_new());
  if (!ASN1_TIME_set_string(fim.get(), o.notAfter.c_str())) throw std::runtime_error("notAfter");
  X509_set1_notAfter(x, fim.get());
  X509_set_pubkey(x, c.chave.get());

  X509* certEmissor = emissor ? emissor->cert.get() : x;
  AdicionarExtensao(x, certEmissor, NID_basic_constraints,
                    o.autoridade ? "critical,CA:TRUE" : "CA:FALSE");
  AdicionarExtensao(x, certEmissor, NID_subject_key_identifier, "hash");
  if (o.autoridade)
    AdicionarExtensao(x, certEmissor, NID_key_usage, "critical,keyCertSign,cRLSign");

  if (!o.otherNameCNPJ.empty() || !o.otherNameTitular.empty() || !o.ipSAN.empty()) {
    const RecursoC<GENERAL_NAMES, GENERAL_NAMES_free> nomes(sk_GENERAL_NAME_new_null());
    // Holder data first, as ICP-Brasil certificates list it.
    if (!o.otherNameTitular.empty())
      AdicionarOtherName(nomes.get(), "2.16.76.1.3.1", o.otherNameTitular);
    if (!o.otherNameCNPJ.empty()) AdicionarOtherName(nomes.get(), "2.16.76.1.3.3", o.otherNameCNPJ);
    if (!o.ipSAN.empty()) {
      GENERAL_NAME* gn = a2i_GENERAL_NAME(nullptr, nullptr, nullptr, GEN_IPADD,
                                          const_cast<char*>(o.ipSAN.c_str()), 0);
      sk_GENERAL_NAME_push(nomes.get(), gn);
    }
    // Encodes the list into the certificate, so the list stays ours and is freed at the end of the
    // block.
    X509_add1_ext_i2d(x, NID_subject_alt_name, nomes.get(), 0, X509V3_ADD_DEFAULT);
  }

  EVP_PKEY* chaveEmissor = emissor ? emissor->chave.get() : c.chave.get();
  if (!X509_sign(x, chaveEmissor, EVP_sha256())) throw std::runtime_error("X509_sign");
  return c;
}

std::string GerarPFX(const Certificado& c, const std::string& senha, CifraPFX cifra) {
  // The old ciphers come from a library context of our own, so that the
  // code under test has to load the legacy provider by itself.
  static OSSL_LIB_CTX* contexto = [] {
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    // Loading a provider explicitly turns off the automatic default one, so both are named: RC2
    // comes from legacy, the rest from default.
    OSSL_PROVIDER_load(ctx, "default");
    if (!OSSL_PROVIDER_load(ctx, "legacy")) throw std::runtime_error("legacy provider");
    return ctx;
  }();
  // Zero lets PKCS12_create_ex choose its own default ciphers, for any value not handled below.
  int nidChave = 0, nidCert = 0;
  if (cifra == CifraPFX::RC2_40) {
    // Only the certificate gets RC2-40; the private key is still encrypted with triple DES.
    nidChave = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    nidCert = NID_pbe_WithSHA1And40BitRC2_CBC;
  } else if (cifra == CifraPFX::TripleDES) {
    nidChave = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    nidCert = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
  }
  const RecursoC<PKCS12, PKCS12_free> p12(PKCS12_create_ex(senha.c_str(), "teste", c.chave.get(),
                                                           c.cert.get(), nullptr, nidChave, nidCert,
                                                           0, 0, 0, contexto, nullptr));
  if (!p12) throw std::runtime_error("PKCS12_create");
  unsigned char* der = nullptr;
  const int n = i2d_PKCS12(p12.get(), &der);
  const BytesOpenSSL bytes(der);
  // DER may contain zero bytes, so the length is passed explicitly. The copy is made before bytes
  // frees the buffer.
  return std::string(reinterpret_cast<char*>(bytes.get()), static_cast<std::size_t>(n));
}

std::string ParaPEM(X509* cert) {
  const BIO_ptr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  // The memory belongs to the BIO, so it is copied before the BIO goes away.
  return std::string(dados, static_cast<std::size_t>(n));
}

std::string ParaDER(X509* cert) {
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  const BytesOpenSSL bytes(der);
  return std::string(reinterpret_cast<char*>(bytes.get()), static_cast<std::size_t>(n));
}

PastaTemporaria::PastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "balcao-sec-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the path is stored
  // only afterwards.
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
  FCaminho = modelo;
}

PastaTemporaria::~PastaTemporaria() {
  std::error_code ec;
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(FCaminho, ec);
}

std::string PastaTemporaria::Gravar(const std::string& nome, const std::string& bytes) const {
  std::string caminho = FCaminho + "/" + nome;
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // path is returned. An existing file of that name is replaced.
  std::ofstream(caminho, std::ios::binary) << bytes;
  return caminho;
}

}  // namespace balcao::teste
