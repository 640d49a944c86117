/*
 * Loads a client certificate and its private key from a PKCS#12, or a bare public certificate from
 * base64, and uses them through OpenSSL to hash, sign and verify streams. Loading goes from the
 * facade's file or bytes through LerPFX, which parses them and has PreencherDados copy the
 * certificate's identity into plain fields. The key and certificate held by the object are shared
 * state: signing loads them when there is no key, checking a signature when there is no
 * certificate. Hashing and checking feed the stream through the same helper, so both cover the
 * whole content.
 */
#include "fiscal/security/DFeOpenSSL.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/ErroComCausa.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// Bytes read from a stream per step when hashing; the digest does not depend on this size.
constexpr std::size_t kBloco = 32768;

// Prints the name into a memory BIO. The BIO owns the buffer, so the text is copied out before the
// BIO is freed; a null name gives an empty string.
std::string TextoDoNome(X509_NAME* nome) {
  BIO_ptr bio(BIO_new(BIO_s_mem()));
  if (!bio || !nome) return {};
  // 0x20000 alone: short names, "=" without blanks, ", " between
  // components, values as stored.
  X509_NAME_print_ex(bio.get(), nome, 0, XN_FLAG_SEP_CPLUS_SPC);
  char* dados = nullptr;
  long n = BIO_get_mem_data(bio.get(), &dados);
  return n > 0 ? std::string(dados, static_cast<std::size_t>(n)) : std::string();
}

// UTCTime years follow RFC 5280 (50-99 are 19xx); the time is kept as
// written in the certificate (UTC).
TDateTime DataVencimento(X509* certificado) {
  const ASN1_TIME* t = X509_get0_notAfter(certificado);
  std::tm tm{};
  // A missing or unreadable date gives 0, as does one that TryEncodeDateTime refuses below.
  if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return 0;
  TDateTime resultado = 0;
  // The tm structure counts years from 1900 and months from 0: March 2025 arrives as 125 and 2 and
  // is passed on as 2025 and 3.
  if (!TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                         tm.tm_sec, 0, resultado)) {
    return 0;
  }
  return resultado;
}

// Strips spaces and control bytes, NUL included, from both ends. The cast to unsigned matters:
// where char is signed, accented bytes from 0x80 up would compare as negative and be stripped too.
std::string TrimBytes(const std::string& valor) {
  std::size_t i = 0, f = valor.size();
  while (i < f && static_cast<unsigned char>(valor[i]) <= 32) ++i;
  while (f > i && static_cast<unsigned char>(valor[f - 1]) <= 32) --f;
  return valor.substr(i, f - i);
}

// The text of a string value (trimmed); empty for any other kind of value.
std::string TextoDoValor(const ASN1_TYPE* valor) {
  if (!valor) return {};
  switch (ASN1_TYPE_get(valor)) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_T61STRING:
    case V_ASN1_VISIBLESTRING: {
      // The string types listed above share this one member of the union, so a single read serves
      // them all.
      const ASN1_STRING* s = valor->value.asn1_string;
      return TrimBytes(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                   static_cast<std::size_t>(ASN1_STRING_length(s))));
    }
    default:
      return {};
  }
}

// The value of the first other-name with the given identifier, trimmed.
std::string ValorOtherName(GENERAL_NAMES* nomes, const char* oid) {
  for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
    GENERAL_NAME* gn = sk_GENERAL_NAME_value(nomes, i);
    if (gn->type != GEN_OTHERNAME || !gn->d.otherName) continue;
    char texto[80];
    // The final 1 asks for the dotted number even when OpenSSL knows a name for the identifier,
    // since the comparison below is against dotted text.
    if (OBJ_obj2txt(texto, sizeof texto, gn->d.otherName->type_id, 1) <= 0) continue;
    if (std::string(texto) != oid) continue;
    // The first match ends the search, even when its value turns out empty.
    return TextoDoValor(gn->d.otherName->value);
  }
  return {};
}

// The CNPJ written as an extension of its own (2.16.76.1.3.3) rather than as
// an other-name of the alternative name, as some issuers and test
// certificates do: a DER string holding the 14 characters (digits, or the
// letters of an alphanumeric CNPJ).
std::string CNPJDaExtensaoAvulsa(X509* certificado) {
  const RecursoC<ASN1_OBJECT, ASN1_OBJECT_free> oid(OBJ_txt2obj("2.16.76.1.3.3", 1));
  if (!oid) return {};
  const int i = X509_get_ext_by_OBJ(certificado, oid.get(), -1);
  if (i < 0) return {};
  // The extension's content is itself a DER value, so it is decoded once more to reach the string.
  // The decoder advances the pointer it gets, hence the separate p.
  const ASN1_OCTET_STRING* dados = X509_EXTENSION_get_data(X509_get_ext(certificado, i));
  const unsigned char* p = ASN1_STRING_get0_data(dados);
  const RecursoC<ASN1_TYPE, ASN1_TYPE_free> valor(
      d2i_ASN1_TYPE(nullptr, &p, ASN1_STRING_length(dados)));
  const std::string texto = TextoDoValor(valor.get());
  // Longer text is cut to its first 14 characters; shorter text, or text that FormaDeCNPJ refuses,
  // counts as no CNPJ.
  return texto.size() >= 14 && FormaDeCNPJ(texto.substr(0, 14)) ? texto.substr(0, 14)
                                                                : std::string();
}

}  // namespace

// Tries three sources in order: the CNPJ other-name, the stand-alone extension, then 11 characters
// of the 2.16.76.1.3.1 other-name after skipping its first 8. For example, "0101198012345678909"
// gives "12345678909". The size test keeps substr from starting beyond the end of a short value.
std::string TaxNumberDasExtensoes(X509* certificado) {
  std::string cnpj, titular;
  if (const RecursoC<GENERAL_NAMES, GENERAL_NAMES_free> nomes(static_cast<GENERAL_NAMES*>(
          X509_get_ext_d2i(certificado, NID_subject_alt_name, nullptr, nullptr)));
      nomes) {
    cnpj = ValorOtherName(nomes.get(), "2.16.76.1.3.3").substr(0, 14);
    titular = ValorOtherName(nomes.get(), "2.16.76.1.3.1");
  }
  if (cnpj.empty()) cnpj = CNPJDaExtensaoAvulsa(certificado);
  if (cnpj.empty() && titular.size() > 8) return titular.substr(8, 11);
  return cnpj;
}

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) {
  GarantirProvedoresOpenSSL();
  Clear();
}

TDFeOpenSSL::~TDFeOpenSSL() {
  DescarregarCertificado();
}

// Called for its loading step; the result is nullptr in every case.
void* TDFeOpenSSL::GetCertContextWinApi() {
  CarregarCertificadoSeNecessario();
  return nullptr;
}

// Clears the target first, so a null certificate leaves it empty rather than holding data of an
// earlier one.
void TDFeOpenSSL::PreencherDados(X509* certificado, TDadosCertificado& dados) {
  dados.Clear();
  if (!certificado) return;

  const ASN1_INTEGER* serial = X509_get_serialNumber(certificado);
  dados.NumeroSerie =
      AsciiToHex(std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                             static_cast<std::size_t>(ASN1_STRING_length(serial))));

  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (X509_digest(certificado, EVP_get_digestbyname("sha1"), md, &n) == 1) {
    dados.ThumbPrint = AsciiToHex(std::string(reinterpret_cast<const char*>(md), n));
  }

  dados.SetSubjectName(TextoDoNome(X509_get_subject_name(certificado)));
  // Must come after SetSubjectName: the extensions are consulted when the CNPJ is still empty at
  // this point.
  if (dados.CNPJ.empty()) dados.CNPJ = TaxNumberDasExtensoes(certificado);
  dados.DataVenc = DataVencimento(certificado);
  dados.SetIssuerName(TextoDoNome(X509_get_issuer_name(certificado)));

  // With a null pointer passed in, i2d_X509 allocates the buffer itself; bytesDer takes ownership
  // so that it is freed on return.
  unsigned char* der = nullptr;
  const int tamanho = i2d_X509(certificado, &der);
  const BytesOpenSSL bytesDer(der);
  if (tamanho > 0) {
    dados.DER64base = EncodeBase64(std::string(reinterpret_cast<const char*>(bytesDer.get()),
                                               static_cast<std::size_t>(tamanho)));
  }
  dados.Tipo = TSSLTipoCertificado::tpcDesconhecido;
}

// Returns an empty string on success and the reason on failure; the caller turns that reason into
// the exception. The error queue is emptied first so that the reason does not come from an earlier
// operation.
std::string TDFeOpenSSL::LerPFX(const std::string& dadosPFX) {
  FPrivKey.reset();
  ERR_clear_error();
  BIO_ptr bio(BIO_new_mem_buf(dadosPFX.data(), static_cast<int>(dadosPFX.size())));
  if (!bio) return ErrosOpenSSL();
  const RecursoC<PKCS12, PKCS12_free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
  // Not a PKCS#12 at all (a damaged or wrong file): OpenSSL says why.
  if (!p12) return IfEmptyThen(ErrosOpenSSL(), "dados não são um PKCS#12");
  FCertificado.reset();
  std::string senha = FpDFeSSL.Senha();
  EVP_PKEY* chave = nullptr;
  X509* certificado = nullptr;
  STACK_OF(X509)* cadeia = nullptr;
  // The key, certificate and chain come back as owned pointers. The first two move into the
  // members, while the chain is released on return. The password copy is wiped as soon as the
  // parse is over.
  bool ok = PKCS12_parse(p12.get(), senha.c_str(), &chave, &certificado, &cadeia) == 1;
  OPENSSL_cleanse(senha.data(), senha.size());
  const CadeiaX509 liberarCadeia(cadeia);
  const std::string causa = ErrosOpenSSL();
  FPrivKey.reset(chave);
  FCertificado.reset(certificado);
  // A PKCS#12 can parse well and still hold no certificate; that is a failure too, and the key is
  // dropped with it.
  if (!ok || !FCertificado) {
    FPrivKey.reset();
    FCertificado.reset();
    return IfEmptyThen(causa, "o PKCS#12 não tem certificado");
  }
  PreencherDados(FCertificado.get(), FDadosCertificado);
  return {};
}

// An existing file takes precedence over bytes already given, and its content replaces them in the
// facade. When the path is not a regular file, the given bytes are used if there are any.
void TDFeOpenSSL::CarregarCertificado() {
  DescarregarCertificado();

  const std::string arquivo = FpDFeSSL.ArquivoPFX();
  const std::string segundaLinha = std::string(kCRLF) + "Utilize \"ArquivoPFX\" ou \"DadosPFX\"";
  if (arquivo.empty() && FpDFeSSL.DadosPFX().empty()) {
    if (!FpDFeSSL.NumeroSerie().empty()) {
      throw EDFeException("TDFeOpenSSL não suporta carga de Certificado pelo número de série." +
                          segundaLinha);
    }
    throw EDFeException("Certificado não informado." + segundaLinha);
  }

  if (!arquivo.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(arquivo, ec)) {
      std::ifstream in(arquivo, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      FpDFeSSL.SetDadosPFX(bytes);
    } else if (FpDFeSSL.DadosPFX().empty()) {
      throw EDFeException("Arquivo: " + arquivo + " não encontrado, e DadosPFX não informado");
    }
  }

  // Reached with no bytes when the file exists but is empty or could not be read.
  if (FpDFeSSL.DadosPFX().empty()) throw EDFeException("Erro ao Carregar Certificado");

  if (const std::string causa = LerPFX(FpDFeSSL.DadosPFX()); !causa.empty()) {
    FDadosCertificado.Clear();
    throw EDFeException(ComCausa(std::string("Erro ao ler informações do Certificado.") + kCRLF +
                                     "Provavelmente a senha está errada",
                                 causa));
  }
  // Set last, so a load that threw does not get marked as done here.
  FCertificadoLido = true;
}

void TDFeOpenSSL::DescarregarCertificado() {
  FPrivKey.reset();
  FCertificado.reset();
  TDFeSSLCryptClass::DescarregarCertificado();
}

// Leaves the object with a certificate but no private key: ValidarHash can use it directly, while
// signing through CalcHash finds no key and calls CarregarCertificado. Bad input returns false
// with the previous certificate already unloaded.
bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  std::string der;
  if (DadosX509Base64.empty() || !DecodeBase64(DadosX509Base64, der) || der.empty()) {
    return false;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509* certificado = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  if (!certificado) {
    ERR_clear_error();
    return false;
  }
  FCertificado.reset(certificado);
  PreencherDados(FCertificado.get(), FDadosCertificado);
  return true;
}

const EVP_MD* TDFeOpenSSL::ObterDigest(TSSLDgst Digest) const {
  const std::string nome = DigestNome(Digest);
  const EVP_MD* md = EVP_get_digestbyname(nome.c_str());
  if (!md) throw EDFeException("Erro ao carregar Digest: " + nome);
  return md;
}

void TDFeOpenSSL::AlimentarDigest(EVP_MD_CTX* ctx, std::istream& AStream) {
  // An end-of-file or fail flag left by an earlier read could make the seek fail, so the flags go
  // first. Hashing starts at the beginning wherever the caller left the stream.
  AStream.clear();
  AStream.seekg(0, std::ios::beg);
  std::vector<char> bloco(kBloco);
  while (AStream) {
    AStream.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    // The last, short read sets the fail flag but still delivers bytes, so the count decides, not
    // the stream state. A stream of 70000 bytes is fed as 32768, 32768 and 4464.
    std::streamsize lidos = AStream.gcount();
    if (lidos <= 0) break;
    EVP_DigestUpdate(ctx, bloco.data(), static_cast<std::size_t>(lidos));
  }
  AStream.clear();
}

// Returns raw bytes, not hex or base64: the digest itself, or its signature when Assina is set.
std::string TDFeOpenSSL::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  if (Assina && !FPrivKey) CarregarCertificado();
  const EVP_MD* md = ObterDigest(Digest);
  EVP_MD_CTX_ptr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) {
    throw EDFeException(ComCausa("Erro ao carregar Digest: " + DigestNome(Digest), ErrosOpenSSL()));
  }
  AlimentarDigest(ctx.get(), AStream);

  if (Assina) {
    // The key size is an upper limit for the signature, 256 bytes for RSA-2048; the string is cut
    // to the length really written.
    std::string assinatura(static_cast<std::size_t>(EVP_PKEY_get_size(FPrivKey.get())), '\0');
    unsigned int n = 0;
    if (EVP_SignFinal(ctx.get(), reinterpret_cast<unsigned char*>(assinatura.data()), &n,
                      FPrivKey.get()) != 1) {
      throw EDFeException(
          ComCausa("Erro ao assinar com a chave privada do Certificado", ErrosOpenSSL()));
    }
    assinatura.resize(n);
    return assinatura;
  }
  unsigned char resumo[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), resumo, &n);
  return std::string(reinterpret_cast<const char*>(resumo), n);
}

bool TDFeOpenSSL::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                              bool Assinado) {
  // A certificate loaded by CarregarCertificadoPublico is enough here, since checking needs just
  // the public key.
  if (Assinado && !FCertificado) CarregarCertificado();
  if (!Assinado) return Hash.find(CalcHash(AStream, Digest, false)) != std::string::npos;

  const EVP_MD* md = ObterDigest(Digest);
  EVP_MD_CTX_ptr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) {
    throw EDFeException(ComCausa("Erro ao carregar Digest: " + DigestNome(Digest), ErrosOpenSSL()));
  }
  AlimentarDigest(ctx.get(), AStream);
  // The result is 1 for a match, 0 for a mismatch and negative for an error; the last two both
  // return false. The queue is cleared afterwards so that a failed check does not leave its
  // reasons for the next error message.
  int r =
      EVP_VerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(Hash.data()),
                      static_cast<unsigned int>(Hash.size()), X509_get0_pubkey(FCertificado.get()));
  ERR_clear_error();
  return r == 1;
}

}  // namespace balcao
