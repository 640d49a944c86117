/*
 * Obtains the certificate and key the server uses, and reads the CNPJ and validity from a
 * certificate. CarregarIdentidade takes the identity from a PKCS#12 file, from the PEM pair saved
 * in the data folder, or from a new self-signed pair that it saves for the next start. Whichever
 * the source, the key and the lone certificate are then written out as PEM text from the loaded
 * objects. Failures while loading or making an identity are thrown as runtime_error, with
 * OpenSSL's reason added by ErroOpenSSL where there is one.
 */
#include "simulador/Certificados.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace balcao::sim {

namespace {

constexpr const char* kOidCnpj = "2.16.76.1.3.3";

// Reports the oldest error in the thread's OpenSSL queue and empties the rest, so that a later
// failure does not show a stale reason.
std::string ErroOpenSSL(const std::string& contexto) {
  std::string r = contexto;
  if (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    r += ": ";
    r += buf;
  }
  ERR_clear_error();
  return r;
}

std::string ParaPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  // The pointer leads into the BIO's own buffer, so the text is copied before the BIO is freed on
  // return.
  return std::string(dados, static_cast<std::size_t>(n));
}

std::string ChaveParaPem(EVP_PKEY* chave) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // With no cipher given, the key comes out unencrypted; whoever stores this text must restrict
  // access to it.
  PEM_write_bio_PrivateKey(bio.get(), chave, nullptr, nullptr, 0, nullptr, nullptr);
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &dados);
  return std::string(dados, static_cast<std::size_t>(n));
}

void Extensao(X509* cert, int nid, const char* valor) {
  X509V3_CTX ctx;
  // The certificate stands as both issuer and subject, which fits only a self-signed one.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  if (!ext) throw std::runtime_error(ErroOpenSSL("Extensão do certificado"));
  // X509_add_ext stores a copy, so the extension made here still has to be freed. The -1 appends
  // it at the end.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

IdentidadeServidor GerarAutoAssinado() {
  IdentidadeServidor id;
  id.chave.reset(EVP_RSA_gen(2048));
  if (!id.chave) throw std::runtime_error(ErroOpenSSL("Geração da chave do servidor"));
  id.certificado.reset(X509_new());
  X509* x = id.certificado.get();
  // Versions count from zero: 2 means X.509 v3, the one that allows extensions.
  X509_set_version(x, 2);
  unsigned char serial[16];
  std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(serial), 16);
  // Keeps the serial within 16 bytes when encoded. A leading 1 bit would need an extra zero byte
  // to stay positive; F3, for example, becomes 73.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
  BN_free(bn);
  X509_NAME* nome = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Balcao"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("sefaz-sim"), -1, -1, 0);
  X509_set_issuer_name(x, nome);
  // Validity starts an hour back, so a client whose clock runs slightly behind still accepts a
  // certificate made just now.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 60L * 60 * 24 * 3650);
  X509_set_pubkey(x, id.chave.get());
  Extensao(x, NID_basic_constraints, "critical,CA:TRUE");
  Extensao(x, NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign");
  Extensao(x, NID_ext_key_usage, "serverAuth");
  // "hash" is computed from the public key, so X509_set_pubkey must come before this.
  Extensao(x, NID_subject_key_identifier, "hash");
  // A client that checks names must connect by one of these three; any other host name or address
  // fails its check.
  Extensao(x, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
  // Signing comes last because the signature covers all the fields and extensions set above.
  if (!X509_sign(x, id.chave.get(), EVP_sha256()))
    throw std::runtime_error(ErroOpenSSL("Assinatura do certificado do servidor"));
  return id;
}

IdentidadeServidor LerPfx(const std::string& arquivo, const std::string& senha) {
  // Many PKCS#12 files in the field still use RC2/3DES.
  static const bool provedores = [] {
    // Loading any provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // both are named. The static initializer runs this once per process.
    OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER_load(nullptr, "legacy");
    return true;
  }();
  (void)provedores;
  const std::string bytes = LerArquivo(arquivo);
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  Handle<PKCS12, PKCS12_free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
  if (!p12) throw std::runtime_error(ErroOpenSSL("Certificado " + arquivo + " ilegível"));
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  if (!PKCS12_parse(p12.get(), senha.c_str(), &chave, &cert, &cadeia))
    throw std::runtime_error(ErroOpenSSL("Senha do certificado " + arquivo + " incorreta"));
  IdentidadeServidor id;
  // PKCS12_parse hands its results over to the caller: the smart pointers take the key and
  // certificate, and the chain is freed below once its PEM text is copied.
  id.chave.reset(chave);
  id.certificado.reset(cert);
  id.certificadoPem = ParaPem(cert);
  // The chain follows the server's own certificate, the order TLS expects. The null test covers a
  // file without extra certificates.
  for (int i = 0; cadeia && i < sk_X509_num(cadeia); ++i)
    id.certificadoPem += ParaPem(sk_X509_value(cadeia, i));
  sk_X509_pop_free(cadeia, X509_free);
  return id;
}

// Keeps the first 14 accepted characters: "12.345.678/0001-00" gives 12345678000100. Fewer than 14
// give an empty text, which CnpjDoCertificado takes as not found.
std::string DigitosFinais(const unsigned char* dados, int n) {
  // The value may come with a DER header or punctuation: keep the digits
  // and the capital letters of an alphanumeric CNPJ.
  std::string digitos;
  for (int i = 0; i < n; ++i)
    if (std::isdigit(dados[i]) || (dados[i] >= 'A' && dados[i] <= 'Z'))
      digitos += static_cast<char>(dados[i]);
  return digitos.size() >= 14 ? digitos.substr(0, 14) : std::string{};
}

}  // namespace

void GravarArquivo(const std::string& caminho, const std::string& bytes, bool privado) {
  const std::string temp = caminho + ".tmp";
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, privado ? 0600 : 0644);
  if (fd < 0) throw std::runtime_error("Não foi possível gravar " + caminho);
  std::size_t feito = 0;
  // write may accept fewer bytes than asked, so the loop resumes from what is already done.
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("Não foi possível gravar " + caminho);
    }
    feito += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  // Being in the same folder, the temporary file can replace the target in one step: a reader
  // finds the old content or the new, not a part of it.
  std::filesystem::rename(temp, caminho);
}

std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw std::runtime_error("Arquivo não encontrado: " + caminho);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

IdentidadeServidor CarregarIdentidade(const std::string& dados, const std::string& pfx,
                                      const std::string& senha) {
  IdentidadeServidor id;
  const std::string arquivoCert = dados + "/servidor.pem";
  const std::string arquivoChave = dados + "/servidor-chave.pem";
  // A given PKCS#12 file wins over a saved pair, which is left untouched and serves again once
  // `pfx` is empty.
  if (!pfx.empty()) {
    id = LerPfx(pfx, senha);
    id.arquivoCA = dados + "/servidor-ca.pem";
    GravarArquivo(id.arquivoCA, id.certificadoPem);
  } else if (std::filesystem::exists(arquivoCert) && std::filesystem::exists(arquivoChave)) {
    id.certificadoPem = LerArquivo(arquivoCert);
    const std::string chavePem = LerArquivo(arquivoChave);
    BioPtr bc(
        BIO_new_mem_buf(id.certificadoPem.data(), static_cast<int>(id.certificadoPem.size())));
    id.certificado.reset(PEM_read_bio_X509(bc.get(), nullptr, nullptr, nullptr));
    BioPtr bk(BIO_new_mem_buf(chavePem.data(), static_cast<int>(chavePem.size())));
    id.chave.reset(PEM_read_bio_PrivateKey(bk.get(), nullptr, nullptr, nullptr));
    if (!id.certificado || !id.chave)
      throw std::runtime_error(ErroOpenSSL("Certificado do servidor em " + dados + " ilegível"));
    id.arquivoCA = arquivoCert;
  } else {
    id = GerarAutoAssinado();
    id.certificadoPem = ParaPem(id.certificado.get());
    // The key goes first: if a first start stops between the two writes, the certificate is
    // missing, and the next start makes a new pair instead of loading half of one.
    GravarArquivo(arquivoChave, ChaveParaPem(id.chave.get()), true);
    GravarArquivo(arquivoCert, id.certificadoPem);
    id.arquivoCA = arquivoCert;
  }
  id.chavePem = ChaveParaPem(id.chave.get());
  // Differs from certificadoPem when a PKCS#12 file brought a chain, which is left out here.
  id.folhaPem = ParaPem(id.certificado.get());
  return id;
}

std::string CnpjDoCertificado(X509* cert) {
  if (!cert) return {};
  Handle<GENERAL_NAMES, GENERAL_NAMES_free> nomes(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr)));
  // The 1 accepts only the dotted numeric form, so the lookup does not depend on OpenSSL knowing a
  // name for this OID.
  Handle<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj(kOidCnpj, 1));
  for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
    const GENERAL_NAME* gn = sk_GENERAL_NAME_value(nomes.get(), i);
    if (gn->type != GEN_OTHERNAME || OBJ_cmp(gn->d.otherName->type_id, oid.get()) != 0) continue;
    const ASN1_TYPE* valor = gn->d.otherName->value;
    // These four string types share the asn1_string member of the union; other types are passed
    // over.
    if (valor->type == V_ASN1_OCTET_STRING || valor->type == V_ASN1_PRINTABLESTRING ||
        valor->type == V_ASN1_UTF8STRING || valor->type == V_ASN1_IA5STRING) {
      const ASN1_STRING* s = valor->value.asn1_string;
      std::string cnpj = DigitosFinais(ASN1_STRING_get0_data(s), ASN1_STRING_length(s));
      // A value with too few characters does not end the search: later names, and then the
      // extension, are still tried.
      if (!cnpj.empty()) return cnpj;
    }
  }
  // Some test certificates carry the same OID as an extension of its own.
  const int pos = X509_get_ext_by_OBJ(cert, oid.get(), -1);
  if (pos >= 0) {
    // An extension's data is itself DER, so type and length bytes may precede the text;
    // DigitosFinais drops those that are not digits or capital letters.
    const ASN1_OCTET_STRING* dados = X509_EXTENSION_get_data(X509_get_ext(cert, pos));
    std::string cnpj = DigitosFinais(ASN1_STRING_get0_data(dados), ASN1_STRING_length(dados));
    if (!cnpj.empty()) return cnpj;
  }
  return {};
}

bool ValidoAgora(X509* cert) {
  // X509_cmp_current_time returns 0 on a date it cannot read, so the strict comparisons count such
  // a certificate as not valid.
  return cert && X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 &&
         X509_cmp_current_time(X509_get0_notAfter(cert)) > 0;
}

}  // namespace balcao::sim
