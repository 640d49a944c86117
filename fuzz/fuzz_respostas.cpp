// The readers of the authority's answers on any text: event answers, the
// authorization, receipt, consultation, status and voiding answers, and the
// protocol groups of an authorization answer read directly. Refusing is
// fine; crashing, overrunning or undefined behaviour is a finding.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "fiscal/webservices/NFeAutorizacao.h"
#include "fiscal/webservices/NFeConsulta.h"
#include "fiscal/webservices/NFeInutilizacao.h"
#include "fiscal/webservices/NFeStatusServico.h"
#include "fiscal/webservices/RetEventoNFe.h"
#include "fiscal/xml/Leitor.h"

namespace {

// Each reader on its own record; an exception is a refusal like false.
template <class Registro, class Leitura>
void Ler(const std::string& texto, Leitura ler) {
  try {
    Registro r;
    r.Leitor.Arquivo = texto;
    (void)ler(r);
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
  Ler<balcao::TRetEventoNFe>(texto, [](auto& r) { return r.LerXml(); });
  Ler<balcao::TretEnvNFe>(texto, [](auto& r) { return r.LerXml(); });
  Ler<balcao::TRetConsReciNFe>(texto, [](auto& r) { return r.LerXML(); });
  Ler<balcao::TRetConsSitNFe>(texto, [](auto& r) { return r.LerXml(); });
  Ler<balcao::TRetConsStatServ>(texto, [](auto& r) { return r.LerXml(); });
  Ler<balcao::TRetInutNFe>(texto, [](auto& r) { return r.LerXml(); });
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
