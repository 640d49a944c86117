#pragma once
// Text steps of the NF-e reader that do not depend on the document model.

#include <string>
#include <string_view>
#include <vector>

namespace balcao {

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
