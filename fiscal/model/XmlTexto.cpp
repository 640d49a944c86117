/*
 * Escapes and unescapes XML text, normalizes line breaks, and adds, finds or removes the XML
 * declaration. The encoding conversions rest on XmlEhUTF8, which goes by the declared encoding and
 * does not examine the bytes of the content.
 */
#include "fiscal/model/XmlTexto.h"

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

std::string ParseText(const std::string& texto, bool decode, bool isUTF8) {
  if (!decode) {
    std::string r = AnsiToNativeString(texto);
    // "&" must go first; later it would escape the entities just written, turning "&lt;" into
    // "&amp;lt;".
    r = ReplaceAll(r, "&", "&amp;");
    r = ReplaceAll(r, "<", "&lt;");
    r = ReplaceAll(r, ">", "&gt;");
    r = ReplaceAll(r, "\"", "&quot;");
    r = ReplaceAll(r, "'", "&#39;");
    return r;
  }
  // Only these references are replaced; others, such as "&nbsp;" or "&#233;", stay as written.
  static const char* const kTrocas[][2] = {
      {"&amp;", "&"},    {"&lt;", "<"},     {"&gt;", ">"},     {"&quot;", "\""},  {"&#39;", "'"},
      {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
      {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
      {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
      {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
      {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
      {"&Ccedil;", "Ç"}, {"&apos;", "'"}};
  std::string r = DecodeToString(texto, isUTF8);
  for (const auto& troca : kTrocas) r = ReplaceAll(r, troca[0], troca[1]);
  return r;
}

std::string ChangeLineBreak(const std::string& texto, const std::string& quebraLinha) {
  if (Trim(texto).empty()) return texto;
  // The pair goes before the single "\r", otherwise one Windows line end would count as two
  // breaks.
  std::string r = ReplaceAll(texto, kCRLF, "\n");
  r = ReplaceAll(r, "\r", "\n");
  if (quebraLinha != "\n") r = ReplaceAll(r, "\n", quebraLinha);
  return r;
}

// Looks at the first 50 bytes only and needs double quotes around the encoding; letter case does
// not matter.
bool XmlEhUTF8(const std::string& xml) {
  return LowerCase(xml.substr(0, 50)).find("encoding=\"utf-8\"") != std::string::npos;
}

std::string ConverteXMLtoUTF8(const std::string& xml) {
  if (XmlEhUTF8(xml)) return xml;
  // Our text is already UTF-8: its bytes are what goes out.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + xml;
}

std::string ConverteXMLtoNativeString(const std::string& xml) {
  if (!XmlEhUTF8(xml)) return xml;
  return RemoverDeclaracaoXML(UTF8ToNativeString(xml));
}

std::string ObtemDeclaracaoXML(const std::string& xml) {
  const size_t inicio = xml.find("<?");
  if (inicio == std::string::npos) return "";
  const size_t fim = xml.find("?>", inicio);
  if (fim == std::string::npos) return "";
  return xml.substr(inicio, fim + 2 - inicio);
}

std::string RemoverDeclaracaoXML(const std::string& xml) {
  const std::string declaracao = ObtemDeclaracaoXML(xml);
  if (declaracao.empty()) return xml;
  std::string r = xml;
  // The declaration was cut from this same text, so find cannot fail and erase gets a valid
  // position.
  r.erase(r.find(declaracao), declaracao.size());
  return r;
}

// Tells only that such an opening tag is present; the signature itself is not verified.
bool XmlEstaAssinado(const std::string& xml) {
  return PosSemCaixa(xml, "<signature") != std::string::npos;
}

}  // namespace balcao
