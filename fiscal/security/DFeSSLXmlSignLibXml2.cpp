/*
 * Signs, validates and verifies XML through libxml2, leaving hashes, keys and certificates to the
 * TDFeSSL facade. Signing goes either from the text alone or through a parsed tree; both routes
 * fill the signature in a small separate document and then place it inside the root of the result.
 * Verification recomputes the content digest, then checks the signature over SignedInfo with the
 * certificate found in the document. Validation only supplies a schema loader and messages to the
 * shared validator.
 */
#include "fiscal/security/DFeSSLXmlSignLibXml2.h"

#include <libxml/tree.h>

#include <cstring>
#include <optional>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/ErroComCausa.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/security/DFeSSL.h"
#include "fiscal/security/DFeSSLXmlSignComum.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "fiscal/security/OpenSSLUtil.h"

namespace balcao {

namespace {

// The pointer borrows the string's buffer, so it is good only while s lives and is not modified.
const xmlChar* X(const std::string& s) {
  return reinterpret_cast<const xmlChar*>(s.c_str());
}

// A missing node and an empty one both read as an empty string, so callers need no null test of
// their own. The copy libxml2 allocates is freed on return.
std::string Conteudo(const xmlNode* no) {
  if (!no) return {};
  const XmlTexto c(xmlNodeGetContent(no));
  return c ? reinterpret_cast<const char*>(c.get()) : "";
}

std::string Atributo(xmlNode* no, const char* nome) {
  if (!no) return {};
  const XmlTexto v(xmlGetProp(no, reinterpret_cast<const xmlChar*>(nome)));
  return v ? reinterpret_cast<const char*>(v.get()) : "";
}

// Fills an element the template must already contain; msgFalta is raised when it is absent.
void DefinirConteudo(xmlNode* assinatura, const char* elemento, const std::string& valor,
                     const char* msgFalta) {
  xmlNode* no = AcharElemento(assinatura, elemento);
  if (!no) throw EDFeException(msgFalta);
  // xmlNodeSetContent takes its text as already escaped XML, so a value must hold no bare
  // ampersand or less-than sign. Base64 text has neither.
  xmlNodeSetContent(no, X(valor));
}

// The digest named by SignatureMethod (rsa-sha1, rsa-sha256, rsa-sha512).
TSSLDgst DigestDoAlgoritmo(const std::string& algoritmo) {
  static const char* const prefixos[] = {"http://www.w3.org/2000/09/xmldsig#",
                                         "http://www.w3.org/2001/04/xmldsig-more#"};
  for (const char* prefixo : prefixos) {
    const std::string p = prefixo;
    // A bare prefix with no name after it is skipped too, and so ends in the last error below
    // instead of the one that quotes a name.
    if (!algoritmo.starts_with(p) || algoritmo.size() == p.size()) continue;
    // Only what follows the prefix is compared, in lower case: an identifier ending in RSA-SHA256
    // gives rsa-sha256 and so dgstSHA256.
    const std::string nome = LowerCase(algoritmo.substr(p.size()));
    if (nome == "rsa-sha1") return TSSLDgst::dgstSHA1;
    if (nome == "rsa-sha256") return TSSLDgst::dgstSHA256;
    if (nome == "rsa-sha512") return TSSLDgst::dgstSHA512;
    throw EDFeException("Digest Algorithm, \"" + nome + "\" não suportado");
  }
  // An absent Algorithm attribute arrives here as an empty string.
  throw EDFeException("Não foi possivel recuperar o \"Digest Algorithm\" do XML");
}

// Unloads the facade's certificate when verification ends, however it ends.
struct DescarregarAoSair {
  TDFeSSL& dfe;
  ~DescarregarAoSair() { dfe.DescarregarCertificado(); }
};

std::unique_ptr<TSchemaCompilado> CarregarSchema(const std::string& arquivo, std::string& msg) {
  // Must live through the whole parse, since it covers the parsers opened for included files,
  // which SilenciarParserSchema does not reach.
  TSilencioLibXml2 silencio;
  const RecursoC<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> ctx(
      xmlSchemaNewParserCtxt(arquivo.c_str()));
  if (!ctx) {
    msg = "Error: não foi possivel criar um contexto de validação para o Schema";
    return nullptr;
  }
  SilenciarParserSchema(ctx.get());
  xmlSchemaPtr schema = xmlSchemaParse(ctx.get());
  if (!schema) {
    msg = "Erro: Schema inválido";
    return nullptr;
  }
  // The schema outlives its parser context, which is freed on return; from here the wrapper owns
  // it.
  return std::make_unique<TSchemaCompilado>(schema);
}

}  // namespace

TDFeSSLXmlSignLibXml2::TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL) : TDFeSSLXmlSignClass(ADFeSSL) {
  // The parser has to be initialised before the first document is read, and every other method
  // here goes through it.
  GarantirLibXml2();
}

std::string TDFeSSLXmlSignLibXml2::Assinar(
    const std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
    const std::string& SignatureNode, const std::string& SelectionNamespaces,
    const std::string& IdSignature, const std::string& IdAttr) {
  // Remembered because the working text is given a declaration; the result carries one only if the
  // caller's text did.
  const bool tinhaDeclaracao = TemDeclaracaoXML(ConteudoXML);
  // Line breaks go before the digest is taken: the returned text has none,
  // and it must be the text that was signed.
  const std::string xml = GarantirDeclaracaoUTF8(RemoverQuebrasDeLinha(ConteudoXML));

  const TAlgoritmosAssinatura alg = AlgoritmosAssinatura(FpDFeSSL.SSLDgst);
  const std::string nomeAssinatura =
      SignatureNode.empty() ? std::string("Signature") : NomeLocal(SignatureNode);
  // A text in the serializer's form, with no signature element (its name
  // is nowhere in it) and an identifier to sign, is signed without its
  // tree: the parse only checks it, the signed element is canonicalised
  // from the text, and the signature is put into the text.
  const bool naForma = xml.find(nomeAssinatura) == std::string::npos &&
                       TextoNaFormaDoSerializador(xml) && BemFormadoSemArvore(xml);
  std::optional<std::string> doTexto;
  std::string URI;
  if (naForma) {
    // Gives nothing unless infElement appears exactly once; the tree route below then takes over.
    doTexto = CanonicoDoTexto(xml, infElement);
    if (doTexto) URI = ExtraiURI(xml, IdAttr);
    // Without a URI the docElement element is signed instead of infElement, and only the tree
    // route does that. This also covers the case where no canonical text was produced.
    if (URI.empty()) doTexto.reset();
  }

  XmlDocPtr doc;
  bool tinhaAssinatura = false;
  if (!doTexto) {
    doc = LerXml(xml);
    if (!doc) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));
    // The final false makes a missing signature acceptable, as a first signing has none.
    xmlNode* antiga =
        LibXmlFindSignatureNode(doc.get(), infElement, SignatureNode, SelectionNamespaces, false);
    tinhaAssinatura = antiga != nullptr;
    if (antiga) {
      // The old signature leaves the tree before the digest is taken, so it is neither hashed nor
      // kept beside the new one. xmlFreeNode does not unlink a node, so unlinking must come first.
      xmlUnlinkNode(antiga);
      const RecursoC<xmlNode, xmlFreeNode> liberar(antiga);
    }
    URI = ExtraiURI(xml, IdAttr);
  }
  const std::string assinado =
      doTexto ? *doTexto : CanonC14n(doc.get(), URI.empty() ? docElement : infElement);
  const std::string digest = FpDFeSSL.CalcHash(assinado, alg.Digest, TSSLHashOutput::outBase64);

  // The signature is built under the root element alone (its attributes
  // and namespace declarations, which are all SignedInfo inherits there),
  // so that canonicalising SignedInfo does not walk the whole document
  // again: the root's start tag read again with the template in it, or a
  // copy of the parsed root.
  const std::string modelo = SignatureElement(URI, true, IdSignature, FpDFeSSL.SSLDgst);
  XmlDocPtr pequeno;
  xmlNode* assinatura = nullptr;
  if (doTexto) {
    // In this form the root element follows the declaration directly, so this is the offset of its
    // opening bracket.
    const std::size_t inicio = std::strlen(kDeclaracaoUTF8);
    // The serializer escapes a greater-than sign inside attribute values, so the first one found
    // closes the start tag.
    const std::size_t fimDaTag = xml.find('>', inicio);
    const std::size_t fimDoNome = xml.find_first_of(" >", inicio);
    pequeno = LerXml(xml.substr(0, fimDaTag + 1) + modelo + "</" +
                     xml.substr(inicio + 1, fimDoNome - inicio - 1) + ">");
    if (!pequeno) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));
    assinatura = xmlLastElementChild(xmlDocGetRootElement(pequeno.get()));
  } else {
    XmlDocPtr doModelo = LerXml(modelo);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!doModelo || !raiz) throw EDFeException(kMsgNoRaiz);
    pequeno.reset(xmlNewDoc(doc->version));
    if (!pequeno) throw EDFeException(kMsgNoRaiz);
    // Each document frees its own encoding string, hence the duplicate instead of a shared
    // pointer.
    if (doc->encoding) pequeno->encoding = xmlStrdup(doc->encoding);
    // The value 2 copies attributes and namespaces but no children, which keeps this document
    // small.
    xmlNode* copiaDaRaiz = xmlDocCopyNode(raiz, pequeno.get(), 2);
    if (!copiaDaRaiz) throw EDFeException(kMsgNoRaiz);
    xmlDocSetRootElement(pequeno.get(), copiaDaRaiz);
    // The value 1 copies the whole subtree. The template's own nodes stay with doModelo and are
    // freed with it.
    assinatura = xmlDocCopyNode(xmlDocGetRootElement(doModelo.get()), pequeno.get(), 1);
    xmlAddChild(copiaDaRaiz, assinatura);
  }
  // One check serves both branches: the copy may have failed, or the small root may have no
  // element child.
  if (!assinatura) throw EDFeException(kMsgNoRaiz);

  // DigestValue lies inside SignedInfo, so it must be filled before SignedInfo is canonicalised
  // and signed. SignatureValue and X509Certificate lie outside it and can follow.
  DefinirConteudo(assinatura, "DigestValue", digest, "Node DigestValue não encontrado");
  const std::string signedInfo = CanonC14n(pequeno.get(), "SignedInfo");
  const std::string valor =
      FpDFeSSL.CalcHash(signedInfo, alg.Digest, TSSLHashOutput::outBase64, true);
  DefinirConteudo(assinatura, "SignatureValue", valor, "Node SignatureValue não encontrado");
  DefinirConteudo(assinatura, "X509Certificate", FpDFeSSL.DadosCertificado().DER64base,
                  "X509Certificate não encontrado");

  // A text the serializer would write back unchanged gets the signature
  // put in before the root's end tag, as the serializer writes it there.
  if (doTexto || (!tinhaAssinatura && TextoNaFormaDoSerializador(xml))) {
    // The last closing tag in the text is the root's. For example, with 500 bytes, that tag at 494
    // and a 38-byte declaration to drop, bytes 38 to 493 are copied, then the signature, then the
    // final 6 bytes.
    const std::size_t fim = xml.rfind("</");
    const std::size_t inicio = tinhaDeclaracao ? 0 : std::strlen(kDeclaracaoUTF8);
    std::string resultado;
    const std::string texto = RemoverQuebrasDeLinha(SalvarNo(assinatura));
    resultado.reserve(xml.size() + texto.size());
    resultado.append(xml, inicio, fim - inicio);
    resultado += texto;
    resultado.append(xml, fim, std::string::npos);
    return resultado;
  }

  // A copy is added because the original belongs to the small document, which frees it when it
  // goes out of scope.
  xmlAddChild(xmlDocGetRootElement(doc.get()), xmlDocCopyNode(assinatura, doc.get(), 1));
  std::string resultado = SalvarXml(doc.get());
  if (!tinhaDeclaracao) resultado = RemoverDeclaracaoXML(resultado);
  // The serializer puts a line break after the declaration and another at the end of the document.
  return RemoverQuebrasDeLinha(resultado);
}

bool TDFeSSLXmlSignLibXml2::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                                    std::string& MsgErro) {
  // Built once and shared by later calls. The true makes a malformed text's message carry the
  // parser's own explanation.
  static const TMensagensValidacao mensagens{
      kMsgParseXml, true, "Erro: Não foi possivel criar um contexto para o Schema",
      "Erro indefinido, ao validar o Documento com o Schema"};
  return ValidarTexto(ConteudoXML, ArqSchema, &CarregarSchema, mensagens, MsgErro);
}

bool TDFeSSLXmlSignLibXml2::VerificarAssinatura(const std::string& ConteudoXML,
                                                std::string& MsgErro, const std::string& infElement,
                                                const std::string& SignatureNode,
                                                const std::string& SelectionNamespaces,
                                                const std::string&, const std::string&) {
  // Declared outside the try block so that the certificate is unloaded on each way out, including
  // the return from the handler.
  DescarregarAoSair descarregar{FpDFeSSL};
  try {
    XmlDocPtr doc = LerXml(ConteudoXML);
    if (!doc) throw EDFeException(ComCausa(kMsgParseXml, ErroLibXml()));
    // A missing signature raises here, so the pointer is not null in the steps below.
    xmlNode* assinatura =
        LibXmlFindSignatureNode(doc.get(), infElement, SignatureNode, SelectionNamespaces);

    const std::string URI = Atributo(AcharElemento(assinatura, "Reference"), "URI");
    std::string digestInformado;
    // Decoded to raw bytes because the digest it is compared with is requested as outBinary.
    DecodeBase64(Conteudo(AcharElemento(assinatura, "DigestValue")), digestInformado);
    const TSSLDgst digest =
        DigestDoAlgoritmo(Atributo(AcharElemento(assinatura, "SignatureMethod"), "Algorithm"));

    std::string canonico;
    if (!URI.empty()) {
      canonico = CanonC14n(doc.get(), infElement);
    } else {
      // The whole document without its signature, then put it back.
      xmlNode* pai = assinatura->parent;
      // Unlinking clears the node's parent and sibling pointers, so its place must be noted
      // beforehand.
      xmlNode* seguinte = assinatura->next;
      xmlUnlinkNode(assinatura);
      // Owned here while it is out of the tree.
      RecursoC<xmlNode, xmlFreeNode> solta(assinatura);
      const xmlNode* raiz = xmlDocGetRootElement(doc.get());
      canonico = CanonC14n(doc.get(), raiz ? reinterpret_cast<const char*>(raiz->name) : "");
      // Ownership returns to the tree; without this release the node would be freed here and again
      // with the document.
      solta.release();
      // With no following sibling the signature was the last child, so appending restores its
      // place. It must be back in the tree before SignedInfo is canonicalised, since SignedInfo
      // inherits namespaces from its ancestors.
      if (seguinte) {
        xmlAddPrevSibling(seguinte, assinatura);
      } else {
        xmlAddChild(pai, assinatura);
      }
    }

    if (FpDFeSSL.CalcHash(canonico, digest, TSSLHashOutput::outBinary) != digestInformado) {
      MsgErro = "DigestValue não confere. Conteúdo de \"" + infElement + "\" foi alterado";
      return false;
    }

    // The public key must be loaded before ValidarHash can use it. Coming after the digest check,
    // it leaves altered content to be reported first.
    if (!FpDFeSSL.CarregarCertificadoPublico(
            Conteudo(AcharElemento(assinatura, "X509Certificate")))) {
      MsgErro = "Erro: Falha ao ler a Chave Publica do Certificado";
      return false;
    }
    std::string valor;
    DecodeBase64(Conteudo(AcharElemento(assinatura, "SignatureValue")), valor);
    // An absent or empty SignatureValue is refused without calling ValidarHash.
    if (valor.empty() ||
        !FpDFeSSL.ValidarHash(CanonC14n(doc.get(), "SignedInfo"), digest, valor, true)) {
      MsgErro = "Erro: Assinatura é inválida";
      return false;
    }
    MsgErro.clear();
    return true;
  } catch (const EDFeException& e) {
    // Only EDFeException becomes a false result with its message; exceptions of unrelated types
    // reach the caller.
    MsgErro = e.what();
    return false;
  }
}

}  // namespace balcao
