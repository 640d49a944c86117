// sefaz-sim under load from one client over one kept-alive TLS connection:
// status requests per second, and synchronous authorizations per second of
// a 10-item NFC-e (schema, signature check, key checks, the stored record and
// the server's signed protNFe), beside one RSA-2048 signature in the same
// program. Every authorized document is a new one (number, key and signature).
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "bench/AssinaturaRSA.h"
#include "simulador/Assinatura.h"
#include "simulador/Certificados.h"
#include "simulador/Xml.h"
#include "simulador/support/SimuladorTeste.h"

namespace balcao {
namespace {

using teste::ClienteHttps;
using teste::Identidades;

struct Ambiente {
  teste::PastaTemporaria pasta;
  teste::ProcessoSimulador servidor;
  std::string nfe10Itens;
  Ambiente()
      : servidor({"--tempo-processamento", "0"}),
        nfe10Itens(teste::NFCeAssinadaPeloCli(7, "20304050", pasta.Caminho(), 10)) {}
  static Ambiente& Unico() {
    static Ambiente a;
    return a;
  }
};

void Contar(benchmark::State& state, const ClienteHttps& cliente) {
  state.SetItemsProcessed(state.iterations());
  state.counters["conexoes"] = static_cast<double>(cliente.Conexoes());
}

void BM_StatusServico(benchmark::State& state) {
  Ambiente& a = Ambiente::Unico();
  ClienteHttps cliente(a.servidor.Porta(), a.servidor.ArquivoCA(), &Identidades::Todas().icp);
  const std::string pedido = teste::Envelope(
      "NFeStatusServico4", "<consStatServ xmlns=\"" + teste::kNsNFe +
                               "\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS"
                               "</xServ></consStatServ>");
  cliente.Post(teste::Caminho("NFeStatusServico4"), pedido);  // the handshake, untimed
  for (auto _ : state) {
    const auto r = cliente.Post(teste::Caminho("NFeStatusServico4"), pedido);
    if (teste::Campo(r.corpo, "cStat") != "107") state.SkipWithError(r.corpo.c_str());
  }
  Contar(state, cliente);
}
BENCHMARK(BM_StatusServico)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Documents numbered from `inicio`, each with its key and signature, signed
// in this process before the clock runs.
std::vector<std::string> Lotes(const std::string& base, int inicio, int quantos) {
  const auto& cred = Identidades::Todas().icp;
  const std::string chave = sim::LerArquivo(cred.chave), cert = sim::LerArquivo(cred.cert);
  const std::string semAssinatura =
      std::regex_replace(base, std::regex("<Signature .*</Signature>"), "");
  std::vector<std::string> lotes;
  for (int n = inicio; n < inicio + quantos; ++n) {
    const std::string nfe = teste::RecomporChave(std::regex_replace(
        semAssinatura, std::regex("<nNF>7</nNF>"), "<nNF>" + std::to_string(n) + "</nNF>"));
    sim::DocXml doc = sim::LerXml(nfe);
    sim::Assinar(doc.get(), chave, cert);
    lotes.push_back(
        teste::Envelope("NFeAutorizacao4",
                        teste::EnviNFe({sim::Serializar(xmlDocGetRootElement(doc.get()))}, true)));
  }
  return lotes;
}

void BM_AutorizacaoSincrona10Itens(benchmark::State& state) {
  static sim::BibliotecaAssinatura xmlsec;
  static int proximo = 1000;
  Ambiente& a = Ambiente::Unico();
  const int quantos = static_cast<int>(state.max_iterations);
  const std::vector<std::string> lotes = Lotes(a.nfe10Itens, proximo, quantos);
  proximo += quantos;
  ClienteHttps cliente(a.servidor.Porta(), a.servidor.ArquivoCA(), &Identidades::Todas().icp);
  cliente.Get("/sefaz-sim/cenario");  // the handshake, untimed
  std::size_t i = 0;
  for (auto _ : state) {
    const auto r = cliente.Post(teste::Caminho("NFeAutorizacao4"), lotes[i++ % lotes.size()]);
    const std::string prot = teste::ElementoInteiro(r.corpo, "protNFe");
    if (teste::Campo(prot, "cStat") != "100") state.SkipWithError((r.corpo + r.erro).c_str());
  }
  Contar(state, cliente);
}
BENCHMARK(BM_AutorizacaoSincrona10Itens)
    ->Iterations(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
