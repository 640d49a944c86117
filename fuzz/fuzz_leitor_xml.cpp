// The NF-e reader on any text: it may refuse the text with an error, it must
// never crash, overrun or rely on undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fiscal/xml/Leitor.h"
#include "fiscal/xml/NFeR.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
  try {
    balcao::TNFe nfe;
    balcao::SetXMLString(nfe, texto);
  } catch (const std::exception&) {
  }
  // The primitives on their own, level by level and item by item.
  try {
    balcao::TLeitor l;
    l.Arquivo = texto;
    for (int i = 1; i <= 3 && !l.rExtrai(1, "det", "", i).empty(); ++i) {
      (void)l.rExtrai(2, "prod");
      (void)l.rCampo(balcao::TTipoCampo::tcStr, "xProd");
      (void)l.rValor("vProd");
      (void)l.rAtributo("nItem=", "det");
    }
    (void)balcao::TextoCanonicoXml(texto);
  } catch (const std::exception&) {
  }
  return 0;
}
