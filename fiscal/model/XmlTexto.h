#pragma once
// XML text: escaping, line breaks, declarations and encodings.

#include <string>

namespace balcao {

// decode=false escapes a Windows-1252 byte string (result UTF-8 text);
// decode=true unescapes bytes decoded as UTF-8 (or Windows-1252 without
// the flag).
std::string ParseText(const std::string& texto, bool decode = true, bool isUTF8 = true);
std::string ChangeLineBreak(const std::string& texto, const std::string& quebraLinha = ";");
bool XmlEhUTF8(const std::string& xml);
std::string ConverteXMLtoUTF8(const std::string& xml);
std::string ConverteXMLtoNativeString(const std::string& xml);
std::string ObtemDeclaracaoXML(const std::string& xml);
std::string RemoverDeclaracaoXML(const std::string& xml);
bool XmlEstaAssinado(const std::string& xml);

}  // namespace balcao
