// Writing a document of 10,000 fields through the typed generator: the time
// must grow linearly with the number of fields.

#include <benchmark/benchmark.h>

#include "fiscal/model/Currency.h"
#include "fiscal/xml/Gerador.h"

namespace {

using balcao::Currency;
using balcao::TGerador;
using balcao::TTipoCampo;

// Ten fields per item group, of the kinds an NF-e item carries.
void GerarDocumento(TGerador& g, int campos) {
  g.wGrupo("NFe");
  for (int i = 0; i < campos / 10; ++i) {
    g.wGrupo("det nItem=\"" + std::to_string(i + 1) + "\"");
    g.wCampo(TTipoCampo::tcStr, "I02", "cProd", 1, 60, 1, "PRODUTO-" + std::to_string(i));
    g.wCampo(TTipoCampo::tcStr, "I03", "cEAN", 0, 14, 1, "7891234567895");
    g.wCampo(TTipoCampo::tcStr, "I04", "xProd", 1, 120, 1, "Café torrado & moído 500g");
    g.wCampo(TTipoCampo::tcStr, "I05", "NCM", 2, 8, 1, "09012100");
    g.wCampo(TTipoCampo::tcInt, "I08", "CFOP", 4, 4, 1, 5102);
    g.wCampo(TTipoCampo::tcStr, "I09", "uCom", 1, 6, 1, "UN");
    g.wCampo(TTipoCampo::tcDe4, "I10", "qCom", 1, 11, 1, Currency::FromRaw(20000));
    g.wCampo(TTipoCampo::tcDe10, "I10a", "vUnCom", 1, 11, 1, 12.5);
    g.wCampo(TTipoCampo::tcDe2, "I11", "vProd", 1, 13, 1, Currency::FromRaw(250000));
    g.wCampo(TTipoCampo::tcDe2, "I17", "vDesc", 1, 13, 0, Currency());  // optional, empty
    g.wGrupo("/det");
  }
  g.wGrupo("/NFe");
}

void BM_GerarDocumento(benchmark::State& state) {
  const int campos = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TGerador g;
    GerarDocumento(g, campos);
    benchmark::DoNotOptimize(g.ArquivoFormatoXML.data());
  }
  state.SetComplexityN(campos);
  state.SetItemsProcessed(state.iterations() * campos);
}
BENCHMARK(BM_GerarDocumento)->Arg(1000)->Arg(10000)->Arg(40000)->Complexity(benchmark::oN);

}  // namespace
