#pragma once
// Text steps of the NF-e reader that do not depend on the document model.

#include <string>
#include <string_view>
#include <vector>

namespace balcao {

// The quote character of the document's attributes: the double quote when
// the text carries versao=" , the apostrophe otherwise.
char AspasDoTexto(const std::string& xml);

// The text reduced to what the 8-bit code page (Windows-1252) can hold,
// back in UTF-8: a character the code page lacks becomes its closest
// letter or "?".
std::string TextoEm8Bits(const std::string& texto);

// The items of a document, in document order: each "<det nItem=...>...</det>"
// text cut from the part between the first "<det nItem=" and the first
// "<total", with every CR LF removed.
std::vector<std::string> CortarItens(const std::string& xml);

// The item number written in the nItem attribute of an item text.
std::string NumeroDoItem(const std::string& item, char aspas);

// Whether the text holds a start tag of the group `nome` (with or without
// attributes).
bool ContemGrupo(const std::string& texto, const std::string& nome);

// The qrCode element's raw content as the QR-code text: a CDATA section is
// taken as it stands, without its markers; escaped text is unescaped.
std::string ConteudoQrCode(const std::string& bruto);

// Enumeration text read with its code table: an unknown or missing code
// gives the table's fallback member.
template <typename E>
E CodigoLido(E (*conversao)(std::string_view, bool&), const std::string& texto) {
  bool ok = false;
  return conversao(texto, ok);
}

}  // namespace balcao
