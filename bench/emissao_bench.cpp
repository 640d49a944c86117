// The local issuing pipeline of one NFC-e (generate, sign, QR code,
// validate against the schema) beside the cost of one RSA-2048 signature
// in the same program: the pipeline should cost at most 2.5 signatures of
// CPU time with either signing backend (counter "assinaturas").
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// GCC 12 at -O3 reports a false -Wrestrict in std::string assignments of
// PreencherVenda once the shared benchmark header is inlined here.
#pragma GCC diagnostic ignored "-Wrestrict"
#include "bench/AssinaturaRSA.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/DateTime.h"
#include "tests/support/VendaExemplo.h"

namespace balcao {
namespace {

const std::string kShared = BALCAO_SHARED_DIR;

struct Ambiente {
  Ambiente() {
    pasta = (std::filesystem::temp_directory_path() / "balcao-bench-emissao").string();
    std::filesystem::create_directories(pasta);
    setenv("BALCAO_HOME", pasta.c_str(), 1);
  }
  ~Ambiente() { std::filesystem::remove_all(pasta); }
  std::string pasta;
};

void Configurar(TComponenteNFe& c) {
  TConfiguracoesNFe& conf = c.Configuracoes();
  conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
  conf.Geral().SetModeloDF(TModeloDF::moNFCe);
  conf.Geral().VersaoDF = TVersaoDF::ve400;
  conf.Geral().VersaoQRCode = TVersaoQrCode::veqr200;
  conf.Geral().SetIdCSC("1");
  conf.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF");
  conf.WebServices().SetUF("SP");
  conf.WebServices().TimeZoneConf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  conf.Certificados().SetArquivoPFX(
      kShared + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx");
  conf.Certificados().SetSenha("minhasenha");
  conf.Arquivos().Salvar = false;
  conf.Arquivos().SetPathSchemas(kShared + "/schemas");
}

// Generate, sign (with the QR code) and validate one NFC-e; the
// certificate is loaded once, as in a running shop. Each iteration is a
// new document (its number changes), as at the counter. Argument: the XML
// signing backend (1 xmlsec, 4 libxml2).
void BM_EmissaoNFCe(benchmark::State& state) {
  Ambiente ambiente;
  TComponenteNFe c;
  Configurar(c);
  c.Configuracoes().Geral().SetSSLXmlSignLib(static_cast<TSSLXmlSignLib>(state.range(0)));
  c.SSL().CarregarCertificado();
  NotaFiscal& nota = c.NotasFiscais().Add();
  teste::PreencherVenda(nota.NFe(), 101, 3);
  nota.Assinar();
  nota.Validar();
  int nNF = 101;
  const double inicio = TempoCPUThread();
  for (auto _ : state) {
    nota.NFe().Ide.nNF = ++nNF;
    nota.Assinar();
    nota.Validar();
    benchmark::DoNotOptimize(nota.XMLAssinado().size());
  }
  Assinaturas(state, TempoCPUThread() - inicio, 2.5);
}
BENCHMARK(BM_EmissaoNFCe)
    ->ArgName("xmlsign")
    ->Arg(static_cast<int>(TSSLXmlSignLib::xsXmlSec))
    ->Arg(static_cast<int>(TSSLXmlSignLib::xsLibXml2))
    ->Unit(benchmark::kMicrosecond);

// The pipeline's steps alone (libxml2 signing), to see where the time goes;
// each iteration is a new document (its number changes).
void BM_Etapa(benchmark::State& state) {
  Ambiente ambiente;
  TComponenteNFe c;
  Configurar(c);
  c.Configuracoes().Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
  c.SSL().CarregarCertificado();
  NotaFiscal& nota = c.NotasFiscais().Add();
  teste::PreencherVenda(nota.NFe(), 101, 3);
  nota.Assinar();
  int nNF = 101;
  for (auto _ : state) {
    nota.NFe().Ide.nNF = ++nNF;
    switch (state.range(0)) {
      case 0:
        nota.GerarXML();
        break;
      case 1:
        nota.Assinar();
        break;
      default:
        // The new document is signed outside the measure.
        state.PauseTiming();
        nota.Assinar();
        state.ResumeTiming();
        nota.Validar();
        break;
    }
  }
}
BENCHMARK(BM_Etapa)
    ->ArgName("gerar0_assinar1_validar2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

// Reading a text of many authorised documents (NF-e with protocol) back
// into the set; the time per document should not grow with their number.
// Argument: documents.
void BM_CarregarLote(benchmark::State& state) {
  Ambiente ambiente;
  TComponenteNFe c;
  std::ifstream arquivo(kShared + "/fixtures/xml/nfe_layout4_com_prot.xml", std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(arquivo)),
                        std::istreambuf_iterator<char>());
  const std::string documento = xml.substr(xml.find("<nfeProc"));
  std::string texto;
  for (int64_t i = 0; i < state.range(0); ++i) texto += documento + "\r\n";
  for (auto _ : state) {
    c.NotasFiscais().Clear();
    c.NotasFiscais().LoadFromString(texto);
    if (c.NotasFiscais().Count() != state.range(0)) state.SkipWithError("documentos perdidos");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CarregarLote)->ArgName("documentos")->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The business-rule check of a 100-item NFC-e issued now (every rule runs;
// the document passes them all). It should cost far less than one RSA-2048
// signature, measured below.
void BM_RegrasDeNegocio100Itens(benchmark::State& state) {
  Ambiente ambiente;
  TComponenteNFe c;
  Configurar(c);
  c.Configuracoes().WebServices().Ambiente = TTipoAmbiente::taHomologacao;
  NotaFiscal& nota = c.NotasFiscais().Add();
  teste::PreencherVenda(nota.NFe(), 101, 100);
  nota.NFe().Ide.dEmi = Now();
  nota.GerarXML();
  if (!nota.ValidarRegrasdeNegocios()) state.SkipWithError(nota.ErroRegrasdeNegocios.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(nota.ValidarRegrasdeNegocios());
}
BENCHMARK(BM_RegrasDeNegocio100Itens)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace balcao
