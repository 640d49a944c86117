/*
 * Scans raw XML as plain text, without parsing it: one function finds a group's start tag, the
 * other turns raw qrCode content into usable text.
 */
#include "fiscal/xml/NFeRTexto.h"

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace {

constexpr const char* kAberturaCDATA = "<![CDATA[";
constexpr const char* kFechamentoCDATA = "]]>";

}  // namespace

bool ContemGrupo(const std::string& texto, const std::string& nome) {
  const std::string inicio = '<' + nome;
  for (std::size_t p = texto.find(inicio); p != std::string::npos; p = texto.find(inicio, p + 1)) {
    // The character after the name must end it, so a search for "det" skips "<detExport" and
    // continues.
    const std::size_t q = p + inicio.size();
    if (q < texto.size() && (texto[q] == '>' || texto[q] == ' ' || texto[q] == '/')) return true;
  }
  return false;
}

std::string ConteudoQrCode(const std::string& bruto) {
  if (bruto.find(kAberturaCDATA) == std::string::npos) return ReverterFiltroTextoXML(bruto);
  return Trim(ReplaceAll(ReplaceAll(bruto, kAberturaCDATA, ""), kFechamentoCDATA, ""));
}

}  // namespace balcao
