// The readers of the authority's answers on any text: event answers and the
// protocol groups of an authorization answer. Refusing is fine; crashing,
// overrunning or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fiscal/webservices/RetEventoNFe.h"
#include "fiscal/xml/Leitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
  {
    balcao::TRetEventoNFe ret;
    ret.Leitor.Arquivo = texto;
    (void)ret.LerXml();
  }
  try {
    balcao::TLeitor l;
    l.Arquivo = texto;
    (void)l.rExtrai(1, "retEnviNFe");
    (void)l.rCampo(balcao::TTipoCampo::tcInt, "cStat");
    for (int i = 1; i <= 4 && !l.rExtrai(2, "protNFe", "", i).empty(); ++i) {
      (void)l.rAtributo("versao=", "protNFe");
      if (l.rExtrai(3, "infProt").empty()) continue;
      (void)l.rCampo(balcao::TTipoCampo::tcStr, "chNFe");
      (void)l.rCampo(balcao::TTipoCampo::tcDatHor, "dhRecbto");
      (void)l.rCampo(balcao::TTipoCampo::tcInt, "cStat");
    }
  } catch (const std::exception&) {
  }
  return 0;
}
