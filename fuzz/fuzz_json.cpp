// The JSON form on any text; what it accepts is then written as XML, so the
// writer meets every value the reader lets through.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fiscal/xml/NFeJson.h"
#include "fiscal/xml/NFeW.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
  balcao::TNFe nfe;
  try {
    balcao::JsonTextoParaNFe(texto, nfe);
  } catch (const std::exception&) {
    return 0;
  }
  try {
    balcao::TNFeW escritor(nfe);
    (void)escritor.GerarXml();
    (void)balcao::NFeParaJsonTexto(nfe);
  } catch (const std::exception&) {
  }
  return 0;
}
