#include "fiscal/xml/NFeRTexto.h"

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace {

constexpr const char* kInicioItem = "<det nItem=";
constexpr const char* kFimItem = "</det>";
constexpr const char* kAberturaCDATA = "<![CDATA[";
constexpr const char* kFechamentoCDATA = "]]>";

}  // namespace

char AspasDoTexto(const std::string& xml) {
  return xml.find("versao=\"") != std::string::npos ? '"' : '\'';
}

std::string TextoEm8Bits(const std::string& texto) {
  return CP1252ToUTF8(UTF8ToCP1252(texto));
}

std::vector<std::string> CortarItens(const std::string& xml) {
  std::vector<std::string> itens;
  const std::size_t inicio = xml.find(kInicioItem);
  if (inicio == std::string::npos) return itens;
  const std::size_t fim = xml.find("<total", inicio);
  std::string resto =
      ReplaceAll(xml.substr(inicio, fim == std::string::npos ? fim : fim - inicio), "\r\n", "");
  std::size_t p = resto.find(kInicioItem);
  while (p != std::string::npos) {
    const std::size_t q = resto.find(kFimItem, p);
    // An item without its end tag is not an item: nothing more to cut.
    if (q == std::string::npos) break;
    const std::size_t fimItem = q + std::char_traits<char>::length(kFimItem);
    itens.push_back(resto.substr(p, fimItem - p));
    p = resto.find(kInicioItem, fimItem);
  }
  return itens;
}

std::string NumeroDoItem(const std::string& item, char aspas) {
  const std::string atributo = "nItem=";
  const std::size_t p = item.find(atributo);
  if (p == std::string::npos) return {};
  std::size_t ini = p + atributo.size();
  if (ini < item.size() && item[ini] == aspas) ++ini;
  const std::size_t fim = item.find(aspas, ini);
  if (fim == std::string::npos) return {};
  return item.substr(ini, fim - ini);
}

bool ContemGrupo(const std::string& texto, const std::string& nome) {
  const std::string inicio = '<' + nome;
  for (std::size_t p = texto.find(inicio); p != std::string::npos; p = texto.find(inicio, p + 1)) {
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
