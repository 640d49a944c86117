// balcao-cli venda emitir: the sale screen's "Finalizar Venda" from a sale
// record in JSON (docs/json-venda.md): the same assembly, number journal,
// signing, synchronous send, stored sale, stock and receipt PDF as the
// program. Documents left open by an earlier run are recovered first.
#include <iostream>

#include "app/emissao/EmissaoNFCe.h"
#include "app/tabelas/TabelasLocais.h"
#include "cli/Commands.h"
#include "cli/SefazComandos.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"

namespace balcao::cli {
namespace {

const char* const kUso =
    "uso: venda emitir VENDA.json [--modelo DANFeNFCe.xml] [opções de sefaz]\n"
    "     (a venda no formato de docs/json-venda.md; emitente, produtos e IBPT\n"
    "      vêm da pasta do programa)";

// 4 x 1024 x 1024 = 4194304, the size limit handed to LerArquivoDocumento for the sale record.
constexpr std::size_t kTamanhoMaximoVenda = 4u * 1024u * 1024u;

int Emitir(const std::vector<std::string>& argv) {
  // A local copy of the SEFAZ options plus --modelo, so one Parse covers both and
  // ConfigurarComponenteSefaz can read its share from the same args.
  std::set<std::string> opcoes = OpcoesSefaz();
  opcoes.insert("--modelo");
  const Args args = Parse(argv, opcoes);
  if (args.positional.size() != 1) throw UsageError(kUso);
  const std::string texto = LerArquivoDocumento(args.positional[0], kTamanhoMaximoVenda);

  return ExecutarCorpo(2, [&] {
    const QString pasta = app::PastaPrograma();
    app::TTabela emitente;
    app::AbrirTabela(emitente, app::ArquivoDados("emitente.xml"), app::CamposEmitente());
    // Without an emitter record there is no state, environment or issuer to work with, so the
    // command ends before the component is created.
    if (emitente.IsEmpty()) {
      std::cerr << "Cadastre o emitente (dados/emitente.xml) antes de emitir.\n";
      return 2;
    }
    // The products must be open before VendaDeJson runs, because it receives a pointer to this
    // table along with the JSON text.
    app::TTabela produtos;
    app::AbrirTabela(produtos, app::ArquivoDados("produtos.xml"), app::CamposProdutos());
    const app::TVenda venda = app::VendaDeJson(texto, &produtos);

    TComponenteNFeCompleto c;
    ConfigurarComponenteSefaz(c, args);
    // State and environment of the emitter unless an option says otherwise.
    TConfiguracoesNFe& conf = c.Configuracoes();
    // Runs after ConfigurarComponenteSefaz, so the emitter's state replaces what that call left,
    // but only without --uf. A blank state in the record changes nothing.
    if (!args.Has("--uf") && !emitente.AsString("estado").trimmed().isEmpty()) {
      conf.WebServices().SetUF(emitente.AsString("estado").trimmed().toStdString());
    }
    if (!args.Has("--ambiente")) {
      // 0 in the emitter record selects production, where documents are real; any other number
      // selects homologação, the test environment.
      conf.WebServices().Ambiente = emitente.AsInteger("ambiente") != 0
                                        ? TTipoAmbiente::taHomologacao
                                        : TTipoAmbiente::taProducao;
    }
    // Declared after the component whose address it keeps, and therefore destroyed before it.
    TNFeDANFEFR danfe;
    danfe.SetComponenteNFe(&c);
    danfe.FastFile = args.Get("--modelo", ApplicationPath() + "DANFeNFCe.xml");
    danfe.SetPathPDF(ApplicationPath() + "pdf");
    // Preview and printing are both off and GerarPDF is on, so a run from the shell yields the
    // receipt as a PDF and opens no window.
    danfe.MostrarPreview = false;

    // Must come after the component and the DANFE are configured, since recovery works through the
    // same component, and before Emitir, so that earlier documents are settled before a new one is
    // started.
    const QString recuperadas = app::RecuperarEmissoesPendentes(c, pasta);
    if (!recuperadas.isEmpty()) std::cout << recuperadas.toStdString() << "\n";

    app::TEmissaoNFCe emissao(c, pasta);
    emissao.Imprimir = false;
    emissao.GerarPDF = true;
    // The key, protocol and status are printed even when the document was not authorized, so the
    // user sees the reason; the exit code is then 1. The file and PDF lines appear only when there
    // is a path to show.
    const app::TResultadoEmissao r = emissao.Emitir(venda, emitente);
    std::cout << "Chave: " << r.chave << "\nProtocolo: " << r.protocolo << "\nStatus: " << r.cStat
              << " - " << r.xMotivo << "\n";
    if (!r.arquivo.empty()) std::cout << "Arquivo: " << r.arquivo << "\n";
    if (!r.arquivoPdf.empty()) std::cout << "PDF: " << r.arquivoPdf << "\n";
    if (!r.autorizada) return 1;
    return 0;
  });
}

int Venda(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0] != "emitir") throw UsageError(kUso);
  return Emitir(std::vector<std::string>(argv.begin() + 1, argv.end()));
}

[[maybe_unused]] const bool registrado = Register(
    "venda", "venda emitir VENDA.json  emite a NFC-e de uma venda (autoriza, grava, PDF)", Venda);

}  // namespace
}  // namespace balcao::cli
