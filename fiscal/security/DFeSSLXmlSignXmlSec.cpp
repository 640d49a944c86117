#include "fiscal/security/DFeSSLXmlSignXmlSec.h"

#include <libxml/parser.h>
#include <openssl/crypto.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <cstring>
#include <memory>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/ErroComCausa.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "fiscal/security/SenhaProtegida.h"

namespace balcao {

namespace {

const char* const kMotor = "openssl";
const char* const kMsgContexto = "Erro: Falha ao criar Ctx \"xmlSecDSigCtxCreate\"";

// The library's errors of the current call on this thread, for the
// signing message.
thread_local std::string ultimoErroXmlSec;

void GuardarErroXmlSec(const char*, int, const char* func, const char* objeto, const char* sujeito,
                       int motivo, const char* msg) {
  std::string texto;
  if (func) texto += std::string(func) + ": ";
  if (objeto && *objeto) texto += std::string(objeto) + ": ";
  if (sujeito && *sujeito) texto += std::string(sujeito) + ": ";
  if (msg) texto += msg;
  texto += " (" + std::to_string(motivo) + ")";
  if (!ultimoErroXmlSec.empty()) ultimoErroXmlSec += "; ";
  ultimoErroXmlSec += texto;
}

// Initialises xmlsec1 and its OpenSSL engine once, and shuts them down when
// the program ends. A failed start is reported on every use.
class TBibliotecaXmlSec {
 public:
  TBibliotecaXmlSec() {
    GarantirLibXml2();
    GarantirProvedoresOpenSSL();
    if (xmlSecInit() < 0) {
      FErro = "Falha ao inicializar Biblioteca XMLSec.";
      return;
    }
    FNucleo = true;
    if (xmlSecCheckVersionExt(1, 2, 20, xmlSecCheckVersionABICompatible) != 1) {
      FErro = "Essa version da Biblioteca XMLSec não é compatível com este programa.";
      return;
    }
    if (xmlSecCryptoAppInit(nullptr) < 0) {
      FErro =
          std::string("Falha ao carregar biblioteca de Criptografia do XMLSec [") + kMotor + "]";
      return;
    }
    FApp = true;
    if (xmlSecCryptoInit() < 0) {
      FErro = std::string("Falha ao inicializar a Biblioteca de Criptografia do XMLSec [") +
              kMotor + "]";
      return;
    }
    FCrypto = true;
    xmlSecErrorsSetCallback(&GuardarErroXmlSec);
    // Base64 values in one line (the library wants a positive width): a
    // line break inside DigestValue would be signed and then removed from
    // the text.
    xmlSecBase64SetDefaultLineSize(1 << 20);
  }
  ~TBibliotecaXmlSec() {
    if (FCrypto) xmlSecCryptoShutdown();
    if (FApp) xmlSecCryptoAppShutdown();
    if (FNucleo) xmlSecShutdown();
  }
  void Garantir() const {
    if (!FErro.empty()) throw EDFeException(FErro);
  }

 private:
  std::string FErro;
  bool FNucleo = false;
  bool FApp = false;
  bool FCrypto = false;
};

void GarantirXmlSec() {
  static TBibliotecaXmlSec biblioteca;
  biblioteca.Garantir();
}

using KeyPtr = RecursoC<xmlSecKey, xmlSecKeyDestroy>;
using CtxPtr = RecursoC<xmlSecDSigCtx, xmlSecDSigCtxDestroy>;
using MngrPtr = RecursoC<xmlSecKeysMngr, xmlSecKeysMngrDestroy>;

const xmlSecByte* Bytes(const std::string& s) {
  return reinterpret_cast<const xmlSecByte*>(s.data());
}
xmlSecSize Tamanho(const std::string& s) {
  return static_cast<xmlSecSize>(s.size());
}

// A reference may point only into the document itself: the text being
// checked may come from outside and must not make us open files or URLs.
void LimitarReferencias(xmlSecDSigCtx* ctx) {
  ctx->enabledReferenceUris = static_cast<xmlSecTransformUriType>(
      xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument);
}

std::string NomeIdAttr(const std::string& IdAttr) {
  return IdAttr.empty() ? std::string("Id") : IdAttr;
}

// The first X509Certificate of the text, whatever its letter case.
std::string PrimeiroCertificado(const std::string& xml) {
  const std::string abre = "<x509certificate>";
  const std::size_t p = PosSemCaixa(xml, abre);
  if (p == std::string::npos) return {};
  const std::size_t q = PosSemCaixa(xml, "</x509certificate>", p);
  if (q == std::string::npos) return {};
  return xml.substr(p + abre.size(), q - p - abre.size());
}

std::unique_ptr<TSchemaCompilado> CarregarSchemaComoDocumento(const std::string& arquivo,
                                                              std::string& msg) {
  TSilencioLibXml2 silencio;
  XmlDocPtr documento(xmlReadFile(arquivo.c_str(), nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!documento) {
    msg = "Erro: Schema não pode ser carregado ou está corrompido";
    return nullptr;
  }
  const RecursoC<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> ctx(
      xmlSchemaNewDocParserCtxt(documento.get()));
  if (!ctx) {
    msg = "Erro: unable to create a parser context for the schema";
    return nullptr;
  }
  SilenciarParserSchema(ctx.get());
  xmlSchemaPtr schema = xmlSchemaParse(ctx.get());
  if (!schema) {
    msg = "Error: the schema itself is not valid";
    return nullptr;
  }
  return std::make_unique<TSchemaCompilado>(schema, std::move(documento));
}

}  // namespace

struct TDFeSSLXmlSignXmlSec::TChaveDecodificada {
  KeyPtr chave;
  std::string dadosPFX;     // the PKCS#12 bytes it came from
  std::string certificado;  // the facade's certificate then (DER64base)
  TSenhaProtegida senha;    // scrambled, as the facade keeps it
};

TDFeSSLXmlSignXmlSec::TDFeSSLXmlSignXmlSec(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL) {}

TDFeSSLXmlSignXmlSec::~TDFeSSLXmlSignXmlSec() = default;

TDFeSSLXmlSignXmlSec::TChaveDecodificada& TDFeSSLXmlSignXmlSec::ChaveDeAssinatura() {
  // An unloaded certificate drops the key at once: what is loaded next may
  // be another one.
  if (!FpDFeSSL.CertificadoLido()) FChave.reset();
  FpDFeSSL.CarregarCertificadoSeNecessario();
  const std::string pfx = FpDFeSSL.SSLCryptClass().GetCertPFXData();
  if (pfx.empty()) {
    FChave.reset();
    throw EDFeException("Erro: Falha ao ler DadosPFX");
  }
  const std::string& certificado = FpDFeSSL.DadosCertificado().DER64base;
  std::string senha = FpDFeSSL.Senha();
  bool valida = false;
  if (FChave && FChave->dadosPFX == pfx && FChave->certificado == certificado) {
    std::string guardada = FChave->senha.Get();
    valida = guardada == senha;
    OPENSSL_cleanse(guardada.data(), guardada.size());
  }
  if (!valida) {
    FChave.reset();
    ultimoErroXmlSec.clear();
    KeyPtr chave(
        xmlSecCryptoAppPkcs12LoadMemory(Bytes(pfx), Tamanho(pfx), senha.c_str(), nullptr, nullptr));
    if (chave) {
      FChave = std::make_unique<TChaveDecodificada>();
      FChave->chave = std::move(chave);
      FChave->dadosPFX = pfx;
      FChave->certificado = certificado;
      FChave->senha.Set(senha);
    }
  }
  OPENSSL_cleanse(senha.data(), senha.size());
  if (!FChave) {
    throw EDFeException(
        ComCausa("Erro: Falha ao ler a Chave Privada de DadosPFX", ultimoErroXmlSec));
  }
  return *FChave;
}

std::string TDFeSSLXmlSignXmlSec::Assinar(
    const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
    const std::string& SignatureNode, const std::string& SelectionNamespaces,
    const std::string& IdSignature, const std::string& IdAttr) {
  GarantirXmlSec();
  const bool tinhaDeclaracao = TemDeclaracaoXML(ConteudoXML);
  // Line breaks go before signing: the returned text has none, and it must
  // be the text that was signed.
  std::string xml = GarantirDeclaracaoUTF8(RemoverQuebrasDeLinha(ConteudoXML));
  // A text the serializer would write back unchanged, and which has no
  // signature yet, gets the signature put into it instead of the whole
  // tree written out again (see below).
  // The template goes before the end tag of docElement: here that is the
  // root's.
  std::string naForma;
  if (xml.ends_with("</" + docElement + ">") && TextoNaFormaDoSerializador(xml)) naForma = xml;

  std::string docType;
  if (!infElement.empty()) {
    docType = DocTypeId(NomeLocal(infElement), NomeIdAttr(IdAttr));
    xml = InserirDocTypeId(xml, docType);
  }

  // The certificate goes into KeyInfo after signing (AjustarXMLAssinado):
  // the template leaves X509Data out so that the library does not encode it
  // there first, unless there is no certificate text to put in.
  const bool comX509Data = FpDFeSSL.DadosCertificado().DER64base.empty();
  XmlDocPtr doc;
  const std::string nomeAssinatura =
      SignatureNode.empty() ? std::string("Signature") : NomeLocal(SignatureNode);
  if (xml.find(nomeAssinatura) == std::string::npos) {
    // A text without the name holds no signature element: the template goes
    // in without parsing the text once more just to look for one. A failure
    // to insert it is reported as that search would have reported it.
    try {
      xml = AdicionarSignatureElement(xml, comX509Data, IdAttr, IdSignature, docElement,
                                      FpDFeSSL.SSLDgst);
    } catch (const EDFeException&) {
      XmlDocPtr original = LerXml(xml);
      if (!original) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));
      LibXmlFindSignatureNode(original.get(), infElement, SignatureNode, SelectionNamespaces,
                              false);
      throw;
    }
  } else {
    naForma.clear();
    doc = LerXml(xml);
    if (!doc) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));
    if (!LibXmlFindSignatureNode(doc.get(), infElement, SignatureNode, SelectionNamespaces,
                                 false)) {
      xml = AdicionarSignatureElement(xml, comX509Data, IdAttr, IdSignature, docElement,
                                      FpDFeSSL.SSLDgst);
      doc.reset();
    }
  }
  if (!doc) doc = LerXml(xml);
  if (!doc) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));

  // The key, from the PKCS#12 data of the loaded certificate.
  TChaveDecodificada& chave = ChaveDeAssinatura();
  xmlNode* assinatura =
      LibXmlFindSignatureNode(doc.get(), infElement, SignatureNode, SelectionNamespaces);

  CtxPtr ctx(xmlSecDSigCtxCreate(nullptr));
  if (!ctx) throw EDFeException(kMsgContexto);
  LimitarReferencias(ctx.get());
  // The context only borrows the kept key: it must not destroy it.
  ctx->signKey = chave.chave.get();
  struct Devolver {
    xmlSecDSigCtx* ctx;
    ~Devolver() { ctx->signKey = nullptr; }
  } devolver{ctx.get()};
  ultimoErroXmlSec.clear();
  const int status = xmlSecDSigCtxSign(ctx.get(), assinatura);
  if (status < 0) {
    throw EDFeException("Erro " + std::to_string(status) + ": Falha ao assinar o Documento" +
                        kCRLF + ultimoErroXmlSec);
  }

  if (!naForma.empty()) {
    // The text as it came, with the signature as the serializer writes it
    // before the root's end tag: the bytes the whole tree would give, with
    // no document type to take out again.
    // The clean-up touches only what follows SignatureValue (and line
    // breaks, which the text before has none of), so it is done on the
    // signature and the end tag alone.
    const std::size_t fim = naForma.rfind("</");
    const std::size_t inicio = tinhaDeclaracao ? 0 : std::strlen(kDeclaracaoUTF8);
    const std::string texto = AjustarXMLAssinado(SalvarNo(assinatura) + naForma.substr(fim),
                                                 FpDFeSSL.DadosCertificado().DER64base);
    std::string resultado;
    resultado.reserve(naForma.size() + texto.size());
    resultado.append(naForma, inicio, fim - inicio);
    resultado += texto;
    return resultado;
  }
  std::string resultado = SalvarXml(doc.get());
  if (!tinhaDeclaracao) resultado = RemoverDeclaracaoXML(resultado);
  resultado = AjustarXMLAssinado(resultado, FpDFeSSL.DadosCertificado().DER64base);
  if (!docType.empty()) resultado = ReplaceAll(resultado, docType, "");
  return resultado;
}

bool TDFeSSLXmlSignXmlSec::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                   std::string& MsgErro) {
  static const TMensagensValidacao mensagens{
      "Erro: unable to parse", false, "Error: unable to create a validation context for the schema",
      "Erro indefinido, ao validar o Documento com o Schema"};
  return ValidarTexto(ConteudoXML, ArqSchema, &CarregarSchemaComoDocumento, mensagens, MsgErro);
}

bool TDFeSSLXmlSignXmlSec::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                               const std::string& infElement,
                                               const std::string& SignatureNode,
                                               const std::string& SelectionNamespaces,
                                               const std::string&, const std::string& IdAttr) {
  GarantirXmlSec();
  std::string der;
  DecodeBase64(PrimeiroCertificado(ConteudoXML), der);

  std::string xml = ConteudoXML;
  if (!infElement.empty()) {
    xml = InserirDocTypeId(xml, DocTypeId(NomeLocal(infElement), NomeIdAttr(IdAttr)));
  }

  MngrPtr gerenciador(xmlSecKeysMngrCreate());
  if (!gerenciador) {
    MsgErro = "Erro: Falha ao criar Gerenciador de Chaves \"xmlSecKeysMngrCreate\"";
    return false;
  }
  if (xmlSecCryptoAppDefaultKeysMngrInit(gerenciador.get()) < 0) {
    MsgErro =
        "Erro: Falha ao inicializar o Gerenciador de Chaves \"xmlSecCryptoAppDefaultKeysMngrInit\"";
    return false;
  }
  if (der.empty() ||
      xmlSecCryptoAppKeysMngrCertLoadMemory(gerenciador.get(), Bytes(der), Tamanho(der),
                                            xmlSecKeyDataFormatDer, xmlSecKeyDataTypeTrusted) < 0) {
    MsgErro = "Erro: Falha ao ler informação do Certificado no Gerenciador de Chaves";
    return false;
  }

  XmlDocPtr doc = LerXml(xml);
  if (!doc) {
    MsgErro = ComCausa(kMsgParseXml, ErroLibXml());
    return false;
  }
  xmlNode* assinatura = nullptr;
  try {
    assinatura = LibXmlFindSignatureNode(doc.get(), infElement, SignatureNode, SelectionNamespaces);
  } catch (const EDFeException& e) {
    MsgErro = e.what();
    return false;
  }

  CtxPtr ctx(xmlSecDSigCtxCreate(gerenciador.get()));
  if (!ctx) {
    MsgErro = kMsgContexto;
    return false;
  }
  LimitarReferencias(ctx.get());
  ctx->signKey = xmlSecCryptoAppKeyLoadMemory(Bytes(der), Tamanho(der), xmlSecKeyDataFormatCertDer,
                                              nullptr, nullptr, nullptr);
  if (!ctx->signKey) {
    MsgErro = "Erro: Falha ao ler a Chave Publica do Certificado";
    return false;
  }
  if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0) {
    MsgErro = "Erro: Falha na verificação da Assinatura";
    return false;
  }
  if (ctx->status != xmlSecDSigStatusSucceeded) {
    MsgErro = "Erro: Assinatura é inválida";
    return false;
  }
  MsgErro.clear();
  return true;
}

}  // namespace balcao
