/*
 * Checks and creates XML signatures with xmlsec, and checks plain SHA-1 signatures over bytes with
 * OpenSSL alone. Verification goes from layout to certificate to cryptography, and the first check
 * that fails decides the status code. Signing appends an empty template to the document and lets
 * xmlsec fill it in, in the same layout that verification demands. A BibliotecaAssinatura must be
 * alive while the XML functions run; its error callback leaves xmlsec's reason in a thread-local
 * text, which both functions clear just before the cryptographic step.
 */
#include "simulador/Assinatura.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <stdexcept>

#include "simulador/Certificados.h"
#include "simulador/Codificacao.h"
#include "simulador/Xml.h"

namespace balcao::sim {

namespace {

using DSigCtx = Handle<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;
using ChaveXmlSec = Handle<xmlSecKey, xmlSecKeyDestroy>;

// Compared as exact text in ForaDoPadrao. Assinar names the same algorithms through xmlsec's
// transform ids, so a change here must be made there too.
constexpr const char* kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
constexpr const char* kRsaSha1 = "http://www.w3.org/2000/09/xmldsig#rsa-sha1";
constexpr const char* kSha1 = "http://www.w3.org/2000/09/xmldsig#sha1";
constexpr const char* kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// xmlsec's reason of the current failure on this thread.
thread_local std::string ultimoErro;

// Keeps one report until someone clears `ultimoErro`; without that clearing, an old cause would be
// shown for a new failure. The text pointers may be null.
void GuardarErro(const char* arquivo, int linha, const char* funcao, const char* objeto,
                 const char* sujeito, int, const char* mensagem) {
  (void)arquivo;
  (void)linha;
  // The first report is the innermost cause.
  if (!ultimoErro.empty()) return;
  ultimoErro = std::string(funcao ? funcao : "") + ": " + (objeto ? objeto : "") + " " +
               (sujeito ? sujeito : "") + " " + (mensagem ? mensagem : "");
}

ResultadoAssinatura Falha(int cStat, std::string detalhe) {
  ResultadoAssinatura r;
  r.cStat = cStat;
  r.detalhe = std::move(detalhe);
  return r;
}

// Base64 in XML may be wrapped or indented; without the blanks, equal digests are equal strings.
std::string SemEspacos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') r += c;
  return r;
}

// The layout the authority accepts: one reference to the signed element,
// enveloped + C14N transforms, SHA-1 digest, RSA-SHA1, and the certificate.
std::string ForaDoPadrao(xmlNode* assinatura, const std::string& id) {
  // Returns the name of the first part that deviates, or empty text when the layout fits.
  xmlNode* signedInfo = Filho(assinatura, "SignedInfo", kNsDsig);
  if (!signedInfo) return "sem SignedInfo";
  if (Atributo(Filho(signedInfo, "CanonicalizationMethod", kNsDsig), "Algorithm") != kC14N)
    return "CanonicalizationMethod";
  if (Atributo(Filho(signedInfo, "SignatureMethod", kNsDsig), "Algorithm") != kRsaSha1)
    return "SignatureMethod";
  const auto referencias = Filhos(signedInfo, "Reference", kNsDsig);
  if (referencias.size() != 1) return "Reference";
  xmlNode* ref = referencias.front();
  // Ties the signature to the element the caller picked: for Id "NFe35" just "#NFe35" passes, and
  // an empty URI, meaning the whole document, does not.
  if (Atributo(ref, "URI") != "#" + id) return "URI da Reference difere do Id";
  const auto transforms = Filhos(Filho(ref, "Transforms", kNsDsig), "Transform", kNsDsig);
  // The order counts as well as the set. The size is tested first, which keeps the two index
  // accesses within range.
  if (transforms.size() != 2 || Atributo(transforms[0], "Algorithm") != kEnveloped ||
      Atributo(transforms[1], "Algorithm") != kC14N)
    return "Transforms";
  if (Atributo(Filho(ref, "DigestMethod", kNsDsig), "Algorithm") != kSha1) return "DigestMethod";
  if (!Filho(ref, "DigestValue", kNsDsig)) return "DigestValue";
  if (!Filho(assinatura, "SignatureValue", kNsDsig)) return "SignatureValue";
  if (!Filho(assinatura, "KeyInfo", kNsDsig)) return "KeyInfo";
  return {};
}

}  // namespace

BibliotecaAssinatura::BibliotecaAssinatura() {
  // Answers travel without formatting between tags.
  xmlSecSetDefaultLineFeed(TextoXml(""));
  // 1 << 20 is 1,048,576 characters a line, so signature and certificate values come out unbroken.
  xmlSecBase64SetDefaultLineSize(1 << 20);
  if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 ||
      xmlSecCryptoInit() < 0)
    throw std::runtime_error("Falha ao iniciar a biblioteca xmlsec");
  // Failures of the start itself come before this line, so they are not recorded in `ultimoErro`.
  xmlSecErrorsSetCallback(GuardarErro);
}

// Shuts down in the reverse order of the start.
BibliotecaAssinatura::~BibliotecaAssinatura() {
  xmlSecCryptoShutdown();
  xmlSecCryptoAppShutdown();
  xmlSecShutdown();
}

// Codes follow the order of the checks: 298 layout, 290 unreadable certificate, 291 validity, 292
// no CNPJ, 297 signature. An expired certificate on an altered document thus gives 291, not 297.
ResultadoAssinatura VerificarAssinatura(xmlDoc* doc) {
  xmlNode* raiz = xmlDocGetRootElement(doc);
  xmlNode* assinado = PrimeiroElemento(raiz);
  xmlNode* assinatura = Filho(raiz, "Signature", kNsDsig);
  if (!assinado || !assinatura) return Falha(298, "sem Signature");
  const std::string id = Atributo(assinado, "Id");
  if (id.empty()) return Falha(298, "elemento assinado sem Id");
  if (std::string motivo = ForaDoPadrao(assinatura, id); !motivo.empty()) return Falha(298, motivo);

  xmlNode* x509 = Filho(Filho(Filho(assinatura, "KeyInfo", kNsDsig), "X509Data", kNsDsig),
                        "X509Certificate", kNsDsig);
  if (!x509) return Falha(298, "sem X509Certificate");
  // Bad Base64 becomes an empty string and ends as 290 below. d2i_X509 moves the pointer it is
  // given, so it gets `p`, and `der` stays whole for the key load and the result.
  const std::string der = DeBase64(Texto(x509)).value_or(std::string{});
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Ptr cert(der.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!cert) return Falha(290, "certificado ilegível");
  if (!ValidoAgora(cert.get())) return Falha(291, "certificado fora da validade");
  const std::string cnpj = CnpjDoCertificado(cert.get());
  if (cnpj.empty()) return Falha(292, "certificado sem CNPJ");

  // The Id must be known as an ID for the same-document reference.
  xmlAttr* atributoId = xmlHasProp(assinado, TextoXml("Id"));
  // libxml2 refuses to register an ID twice, so it is looked up first.
  if (!xmlGetID(doc, TextoXml(id.c_str())))
    xmlAddID(nullptr, doc, TextoXml(id.c_str()), atributoId);

  DSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
  if (!ctx) throw std::bad_alloc();
  // Limits references to this document; xmlsec will not open a file or network address for one.
  ctx->enabledReferenceUris =
      static_cast<xmlSecTransformUriType>(xmlSecTransformUriTypeSameDocument);
  // With the key set beforehand, xmlsec does not search KeyInfo for another, so the certificate
  // checked above is the one that verifies. The context owns the key and frees it.
  ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
      reinterpret_cast<const xmlSecByte*>(der.data()), static_cast<xmlSecSize>(der.size()),
      xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr);
  if (!ctx->signKey) return Falha(290, "chave pública ilegível");
  ultimoErro.clear();
  // A negative return means the processing broke off; a completed run with a wrong digest or
  // signature shows only in `status`.
  if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0 || ctx->status != xmlSecDSigStatusSucceeded)
    return Falha(297, "assinatura não confere " + ultimoErro);

  ResultadoAssinatura r;
  r.digestValue =
      SemEspacos(Texto(Filho(Filho(Filho(assinatura, "SignedInfo", kNsDsig), "Reference", kNsDsig),
                             "DigestValue", kNsDsig)));
  r.cnpj = cnpj;
  r.certificado = der;
  return r;
}

bool AssinaturaSha1Confere(const std::string& certificadoDer, const std::string& dados,
                           const std::string& assinaturaBase64) {
  // Standard Base64 only: no blanks, no line breaks, no URL alphabet.
  if (assinaturaBase64.empty() ||
      assinaturaBase64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                         "0123456789+/=") != std::string::npos)
    return false;
  const auto assinatura = DeBase64(assinaturaBase64);
  if (!assinatura || assinatura->empty()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(certificadoDer.data());
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(certificadoDer.size())));
  // An unreadable certificate counts as no match, not as an error. Its validity dates are not
  // looked at here.
  if (!cert) return false;
  Handle<EVP_MD_CTX, EVP_MD_CTX_free> ctx(EVP_MD_CTX_new());
  if (!ctx) throw std::bad_alloc();
  // Must compare with 1: OpenSSL returns 0 for a mismatch but may return a negative number for an
  // error, which would count as true. The public key is borrowed from `cert`, and no padding is
  // set, so RSA keys use the PKCS#1 v1.5 default.
  const bool confere =
      EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, X509_get0_pubkey(cert.get())) ==
          1 &&
      EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura->data()),
                       assinatura->size(), reinterpret_cast<const unsigned char*>(dados.data()),
                       dados.size()) == 1;
  // Failed calls leave entries in this thread's OpenSSL error queue, where later code could take
  // them for its own.
  ERR_clear_error();
  return confere;
}

void Assinar(xmlDoc* doc, const std::string& chavePem, const std::string& certificadoPem) {
  xmlNode* raiz = xmlDocGetRootElement(doc);
  xmlNode* assinado = PrimeiroElemento(raiz);
  const std::string id = Atributo(assinado, "Id");
  xmlAttr* atributoId = xmlHasProp(assinado, TextoXml("Id"));
  if (!xmlGetID(doc, TextoXml(id.c_str())))
    xmlAddID(nullptr, doc, TextoXml(id.c_str()), atributoId);

  xmlNode* assinatura =
      xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  // Must come before signing: the enveloped transform removes the Signature from the document it
  // stands in.
  xmlAddChild(raiz, assinatura);
  const std::string uri = "#" + id;
  xmlNode* ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                 TextoXml(uri.c_str()), nullptr);
  // Enveloped first, then C14N, the order ForaDoPadrao requires.
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
  xmlNode* keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
  xmlNode* x509 = xmlSecTmplKeyInfoAddX509Data(keyInfo);
  // Leaves an empty certificate node, filled while signing from the certificate attached to the
  // key below.
  xmlSecTmplX509DataAddCertificate(x509);

  DSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
  if (!ctx) throw std::bad_alloc();
  ctx->signKey = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(chavePem.data()),
                                              static_cast<xmlSecSize>(chavePem.size()),
                                              xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
  if (!ctx->signKey ||
      xmlSecCryptoAppKeyCertLoadMemory(
          ctx->signKey, reinterpret_cast<const xmlSecByte*>(certificadoPem.data()),
          static_cast<xmlSecSize>(certificadoPem.size()), xmlSecKeyDataFormatPem) < 0)
    throw std::runtime_error("Chave do servidor ilegível para a assinatura");
  ultimoErro.clear();
  // On failure the unfinished Signature stays in the document, which is then not fit to send.
  if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
    throw std::runtime_error("Falha ao assinar a resposta: " + ultimoErro);
}

}  // namespace balcao::sim
