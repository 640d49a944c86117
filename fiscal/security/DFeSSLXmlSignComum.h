#pragma once
// Text steps shared by the XML-signing backends: the signature template,
// the identifier of the signed element, inserting the template before the
// close tag of the document element, the clean-up of a signed text, the
// UTF-8 declaration and the document type declaration that makes the
// identifier attribute an ID for the signature library.

#include <string>

#include "fiscal/security/DFeSSLTipos.h"

namespace balcao {

inline constexpr const char* kDSigNamespace = "http://www.w3.org/2000/09/xmldsig#";
inline constexpr const char* kDeclaracaoUTF8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Algorithm identifiers of the template for a digest choice, and the
// digest actually computed (SHA-1 for anything but SHA-256 and SHA-512, so
// the value always matches the algorithm the template names).
struct TAlgoritmosAssinatura {
  std::string SignatureMethod;
  std::string DigestMethod;
  TSSLDgst Digest;
};
TAlgoritmosAssinatura AlgoritmosAssinatura(TSSLDgst Digest);

// The template, one line: "#"+URI in the Reference (empty URI when URI is
// empty), an X509Data with an empty X509Certificate when AddX509Data.
std::string SignatureElement(const std::string& URI, bool AddX509Data,
                             const std::string& IdSignature, TSSLDgst Digest);

// The value of the first IdAttr="..." of the text (IdAttr empty: "Id").
std::string ExtraiURI(const std::string& ConteudoXML, const std::string& IdAttr);

// Inserts the template before the last close tag of docElement; whatever
// followed that close tag is dropped.
std::string AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                      const std::string& IdAttr, const std::string& IdSignature,
                                      const std::string& docElement, TSSLDgst Digest);

// Clean-up after a signature library wrote the signature: drops a
// declaration that is not UTF-8, all line breaks, keeps exactly the given
// certificate (or only the last one when X509DER is empty) and joins the
// Base64 lines of the signature value and key info.
std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER);

// A text that announces UTF-8 is kept; any other declaration is replaced
// by the UTF-8 one (also put in front of a text without one).
std::string GarantirDeclaracaoUTF8(const std::string& ConteudoXML);
bool TemDeclaracaoXML(const std::string& ConteudoXML);
std::string RemoverQuebrasDeLinha(const std::string& texto);

// The name without a prefix ("ds:Signature" -> "Signature").
std::string NomeLocal(const std::string& nome);

// "<!DOCTYPE test [<!ATTLIST infElement IdAttr ID #IMPLIED>]>".
std::string DocTypeId(const std::string& infElement, const std::string& IdAttr);
// Puts the document type declaration right after the XML declaration (at
// the very start when there is none).
std::string InserirDocTypeId(const std::string& ConteudoXML, const std::string& DocType);

}  // namespace balcao
