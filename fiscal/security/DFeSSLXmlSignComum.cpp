/*
 * Prepares and tidies signed XML by plain string searches, without building a tree. Before
 * signing, AdicionarSignatureElement reads the identifier with ExtraiURI, has SignatureElement
 * build an unfilled template and places it in the document. After signing, AjustarXMLAssinado
 * normalises the text and its last signature. The functions share no state and return new strings,
 * so the order of calls lies with the backend.
 */
#include "fiscal/security/DFeSSLXmlSignComum.h"

#include <algorithm>
#include <cstring>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/XmlTexto.h"

namespace balcao {

namespace {

const char* const kC14N = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
const char* const kEnveloped = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";

// Replaces what lies between the first `abre` at or after `desde` and the
// last `fecha` of the text; false when either is missing.
bool TrocarConteudo(std::string& texto, std::size_t desde, const std::string& abre,
                    const std::string& fecha, const std::string& novo) {
  // With "<a>xy</a>", abre "<a>" and fecha "</a>", inicio is 0 and fim is 5, so two characters
  // from position 3 are replaced and both tags stay.
  const std::size_t inicio = texto.find(abre, desde);
  const std::size_t fim = texto.rfind(fecha);
  // The last test rejects a close tag that starts before the open tag ends, which would make the
  // length below wrap around.
  if (inicio == std::string::npos || fim == std::string::npos || fim < inicio + abre.size()) {
    return false;
  }
  texto.replace(inicio + abre.size(), fim - inicio - abre.size(), novo);
  return true;
}

}  // namespace

TAlgoritmosAssinatura AlgoritmosAssinatura(TSSLDgst Digest) {
  switch (Digest) {
    case TSSLDgst::dgstSHA256:
      return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256",
              "http://www.w3.org/2001/04/xmlenc#sha256", TSSLDgst::dgstSHA256};
    case TSSLDgst::dgstSHA512:
      return {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512",
              "http://www.w3.org/2001/04/xmlenc#sha512", TSSLDgst::dgstSHA512};
    // dgstMD5, for instance, gets SHA-1 in all three fields, so the digest has to be computed with
    // the returned Digest, not with the one passed in.
    default:
      return {"http://www.w3.org/2000/09/xmldsig#rsa-sha1",
              "http://www.w3.org/2000/09/xmldsig#sha1", TSSLDgst::dgstSHA1};
  }
}

std::string SignatureElement(const std::string& URI, bool AddX509Data,
                             const std::string& IdSignature, TSSLDgst Digest) {
  const TAlgoritmosAssinatura alg = AlgoritmosAssinatura(Digest);
  std::string s;
  s.reserve(1024);
  s += "<Signature xmlns=\"";
  s += kDSigNamespace;
  // IdSignature is pasted raw after the closing quote, so it must bring its own leading space and
  // attribute syntax, as in ` Id="S1"`.
  s += "\"" + IdSignature + ">";
  s += "<SignedInfo>";
  s += std::string("<CanonicalizationMethod Algorithm=\"") + kC14N + "\" />";
  s += "<SignatureMethod Algorithm=\"" + alg.SignatureMethod + "\" />";
  s += "<Reference URI=\"" + (URI.empty() ? std::string() : "#" + URI) + "\">";
  s += "<Transforms>";
  // The enveloped transform comes first: it takes the signature out of the signed content before
  // canonicalization, otherwise the digest would cover the element that holds it.
  s += std::string("<Transform Algorithm=\"") + kEnveloped + "\" />";
  s += std::string("<Transform Algorithm=\"") + kC14N + "\" />";
  s += "</Transforms>";
  s += "<DigestMethod Algorithm=\"" + alg.DigestMethod + "\" />";
  s += "<DigestValue></DigestValue>";
  s += "</Reference>";
  s += "</SignedInfo>";
  s += "<SignatureValue></SignatureValue>";
  s += "<KeyInfo>";
  if (AddX509Data) s += "<X509Data><X509Certificate></X509Certificate></X509Data>";
  s += "</KeyInfo>";
  s += "</Signature>";
  return s;
}

std::string ExtraiURI(const std::string& ConteudoXML, const std::string& IdAttr) {
  const std::string atributo = (IdAttr.empty() ? std::string("Id") : IdAttr) + "=";
  const std::size_t p = ConteudoXML.find(atributo);
  // No identifier is not an error: the empty result becomes URI="" in the template, which in XML
  // signatures refers to the whole document.
  if (p == std::string::npos) return "";
  const std::size_t abre = ConteudoXML.find('"', p + atributo.size());
  if (abre == std::string::npos) throw EDFeException("Não encontrei inicio do URI: aspas inicial");
  const std::size_t fecha = ConteudoXML.find('"', abre + 1);
  if (fecha == std::string::npos) throw EDFeException("Não encontrei inicio do URI: aspas final");
  return ConteudoXML.substr(abre + 1, fecha - abre - 1);
}

std::string AdicionarSignatureElement(const std::string& ConteudoXML, bool AddX509Data,
                                      const std::string& IdAttr, const std::string& IdSignature,
                                      const std::string& docElement, TSSLDgst Digest) {
  const std::string URI = ExtraiURI(ConteudoXML, IdAttr);
  // The tag is matched as text, so docElement must carry any prefix exactly as the document writes
  // it.
  const std::string fecha = "</" + docElement + ">";
  const std::size_t p = ConteudoXML.rfind(fecha);
  if (p == std::string::npos) throw EDFeException("Não encontrei final do elemento: " + fecha);
  return ConteudoXML.substr(0, p) + SignatureElement(URI, AddX509Data, IdSignature, Digest) + fecha;
}

std::string AjustarXMLAssinado(const std::string& ConteudoXML, const std::string& X509DER) {
  std::string xml = ConteudoXML;
  if (!XmlEhUTF8(xml)) xml = RemoverDeclaracaoXML(xml);
  xml = RemoverQuebrasDeLinha(xml);

  // Starting from the last SignatureValue keeps the edits below away from earlier signatures in
  // the same text.
  const std::size_t valor = xml.rfind("<SignatureValue>");
  if (valor == std::string::npos) return xml;

  if (!X509DER.empty()) {
    // Replacing the whole content of X509Data drops any further certificates the library wrote.
    // Without an X509Data, the content of KeyInfo is replaced and the wrapper is added.
    if (!TrocarConteudo(xml, valor, "<X509Data>", "</X509Data>",
                        "<X509Certificate>" + X509DER + "</X509Certificate>")) {
      TrocarConteudo(xml, valor, "<KeyInfo>", "</KeyInfo>",
                     "<X509Data><X509Certificate>" + X509DER + "</X509Certificate></X509Data>");
    }
  } else {
    const std::string tag = "<X509Certificate>";
    const std::size_t primeiro = xml.find(tag, valor);
    const std::size_t ultimo = xml.rfind(tag);
    // Erasing from the first open tag up to the last one leaves only the final certificate: A, B,
    // C becomes C. With a single certificate both positions are equal and nothing is cut.
    if (primeiro != std::string::npos && ultimo > primeiro) {
      xml.erase(primeiro, ultimo - primeiro);
    }
  }

  const std::size_t inicio = xml.rfind("<SignatureValue>");
  std::size_t fim = xml.find("</KeyInfo>", inicio);
  // Without a KeyInfo close tag after the value, the stretch to join runs to the end of the text.
  if (fim == std::string::npos) fim = xml.size();
  std::string trecho;
  trecho.reserve(fim - inicio);
  for (std::size_t i = inicio; i < fim; ++i) {
    if (xml[i] != ' ' && xml[i] != '\t') trecho += xml[i];
  }
  xml.replace(inicio, fim - inicio, trecho);
  return xml;
}

std::string GarantirDeclaracaoUTF8(const std::string& ConteudoXML) {
  if (XmlEhUTF8(ConteudoXML)) return ConteudoXML;
  // The old declaration goes first, since XML allows only one and only at the very start.
  return kDeclaracaoUTF8 + RemoverDeclaracaoXML(ConteudoXML);
}

bool TemDeclaracaoXML(const std::string& ConteudoXML) {
  // Leading blanks are tolerated; an empty or all-blank text gives npos and counts as having no
  // declaration.
  const std::size_t i = ConteudoXML.find_first_not_of(" \t\r\n");
  return i != std::string::npos && ConteudoXML.compare(i, 5, "<?xml") == 0;
}

std::string RemoverQuebrasDeLinha(const std::string& texto) {
  // Each kind of break is found with memchr, which scans far faster than a
  // test of every character against both.
  const char* inicio = texto.data();
  const char* const fim = inicio + texto.size();
  auto proxima = [fim](const char* desde, char c) {
    const void* p = std::memchr(desde, c, static_cast<std::size_t>(fim - desde));
    return p ? static_cast<const char*>(p) : fim;
  };
  // lf and cr each point to the next break of their kind, or to fim when none is left, so the
  // smaller one is the next break.
  const char* lf = proxima(inicio, '\n');
  const char* cr = proxima(inicio, '\r');
  std::string r;
  r.reserve(texto.size());
  while (true) {
    const char* quebra = std::min(lf, cr);
    r.append(inicio, quebra);
    if (quebra == fim) return r;
    inicio = quebra + 1;
    // Only the pointer just used moves on, so each kind is scanned once over the text. For
    // "a\r\nb", cr is hit first, then lf with nothing between them, and the result is "ab".
    if (quebra == lf) lf = proxima(inicio, '\n');
    if (quebra == cr) cr = proxima(inicio, '\r');
  }
}

std::string NomeLocal(const std::string& nome) {
  const std::size_t p = nome.find(':');
  return p == std::string::npos ? nome : nome.substr(p + 1);
}

std::string DocTypeId(const std::string& infElement, const std::string& IdAttr) {
  return "<!DOCTYPE test [<!ATTLIST " + infElement + " " + IdAttr + " ID #IMPLIED>]>";
}

std::string InserirDocTypeId(const std::string& ConteudoXML, const std::string& DocType) {
  if (!TemDeclaracaoXML(ConteudoXML)) return DocType + ConteudoXML;
  // The + 2 steps over the "?>" itself: in `<?xml version="1.0"?><a/>` it is found at 19, so the
  // insertion point is 21.
  const std::size_t p = ConteudoXML.find("?>") + 2;
  return ConteudoXML.substr(0, p) + DocType + ConteudoXML.substr(p);
}

}  // namespace balcao
