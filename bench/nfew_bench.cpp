// The XML of a 100-item NFC-e, as the till generates it for every sale
// (twice: before and after the QR code is known).
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/NFeW.h"
#include "tests/support/VendaExemplo.h"

namespace {

using namespace balcao;

void BM_XmlNFCe100Itens(benchmark::State& state) {
  TNFe nfe;
  teste::PreencherVenda(nfe, 123, 100);
  TNFeW escritor(nfe);
  escritor.Opcoes.TimeZone.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  for (auto _ : state) {
    escritor.GerarXml();
    benchmark::DoNotOptimize(escritor.Gerador.ArquivoFormatoXML.data());
  }
  state.counters["bytes"] = static_cast<double>(escritor.Gerador.ArquivoFormatoXML.size());
}
BENCHMARK(BM_XmlNFCe100Itens)->Unit(benchmark::kMillisecond);

}  // namespace
