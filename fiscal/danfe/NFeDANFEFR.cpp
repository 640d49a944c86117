/*
 * Turns documents, events and voidings into prepared receipts and delivers them to a Qt printer, a
 * preview, an ESC/POS printer or a PDF file. Each path first loads a template through
 * CarregarModelo, then fills the one shared data object FdmDanfe, and then lays the template out
 * over it. As that object is refilled for each document, two preparations must not overlap. The
 * print and PDF calls let errors reach the caller, while the GetPrepared methods answer them with
 * nullopt.
 */
#include "fiscal/danfe/NFeDANFEFR.h"

#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotaFiscal.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/danfe/PintorRelatorio.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/NFeEnvEvento.h"
#include "fiscal/webservices/NFeInutilizacao.h"

namespace balcao {
namespace {

// EhCancelado in the report data lists the same four codes, and the two must change together: a
// code added only here would print without the cancelled mark, and one added only there could be
// refused for printing.
bool Cancelada(int cStat) {
  return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

// `qual`: "do DANFE", "do EVENTO" or "de INUTILIZAÇÃO".
std::string MensagemModeloInvalido(const std::string& qual, const std::string& nome) {
  return "Caminho do arquivo de impressão " + qual + " \"" + nome + "\" inválido.";
}

// Besides completing the messages, these texts are the keys of FModelos, so the three must stay
// distinct or the templates of different settings would displace one another.
const char* const kDoDANFE = "do DANFE";
const char* const kDoEvento = "do EVENTO";
const char* const kDaInutilizacao = "de INUTILIZAÇÃO";

}  // namespace

// Homologation and contingency pass without a look at cStat. For a normal production document with
// cStat 0, a ProtocoloNFe of blanks is trimmed to nothing and the document is refused. Any other
// cStat that is neither authorized nor cancelled is refused even when a protocol is given.
bool PodeImprimirDANFE(const TNFe& NFe, const TNFeDANFEClass& impressora) {
  if (NFe.Ide.tpAmb == TTipoAmbiente::taHomologacao) return true;
  if (NFe.Ide.tpEmis != TTipoEmissao::teNormal) return true;
  const int cStat = NFe.procNFe.cStat;
  if (UsoAutorizado(cStat) || Cancelada(cStat)) return true;
  // A protocol given by the caller stands for the authority's answer.
  return cStat == 0 && !Trim(impressora.ProtocoloNFe).empty();
}

// The printer is still being built when it is handed over. The constructor of TNFeFRClass creates
// its tables without consulting it, and must keep to that.
TNFeDANFEFR::TNFeDANFEFR() : FdmDanfe(std::make_unique<TNFeFRClass>(*this)) {}

TNFeDANFEFR::~TNFeDANFEFR() = default;

void TNFeDANFEFR::SetTributosPercentual(TPercentualTributos valor) {
  FTributosPercentual = valor;
  if (valor != TPercentualTributos::ptPersonalizado) FTributosPercentualPersonalizado = 0;
}

// The mode has to be ptPersonalizado before this call: 12.5 given under another mode is stored as
// 0, and switching the mode afterwards does not bring it back.
void TNFeDANFEFR::SetTributosPercentualPersonalizado(double valor) {
  FTributosPercentualPersonalizado =
      FTributosPercentual == TPercentualTributos::ptPersonalizado ? valor : 0;
}

// The returned reference points into FModelos. A std::map does not move its entries, so it
// survives the loading of other settings, but loading a different text under the same `qual`
// replaces the template behind it.
const ModeloRelatorio& TNFeDANFEFR::CarregarModelo(const std::string& arquivo,
                                                   const std::string& qual) {
  const std::string nome = Trim(arquivo);
  if (nome.empty())
    throw EDANFeException("Caminho do arquivo de impressão " + qual + " não assinalado.");
  // The last four characters, in any case, decide how the setting is read: "loja.fr3" ends in
  // ".FR3" and is opened as a file, while a text with another ending is parsed as the template
  // itself.
  const std::string fim = UpperCase(nome.size() >= 4 ? nome.substr(nome.size() - 4) : nome);
  std::string texto;
  std::string rotulo = nome;
  if (fim == ".XML" || fim == ".FR3") {
    std::ifstream entrada(nome, std::ios::binary);
    // On some systems a directory opens as a stream without an error, so it is ruled out
    // separately.
    if (!entrada || std::filesystem::is_directory(nome))
      throw EDANFeException(MensagemModeloInvalido(qual, nome));
    texto.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
  } else {
    // Not a file name: the setting holds the template itself.
    texto = arquivo;
    rotulo = "(modelo em memória)";
  }
  // The first use of a `qual` creates an entry without a template, which is why the template is
  // tested before the texts are compared.
  ModeloLido& lido = FModelos[qual];
  if (lido.modelo && lido.texto == texto) return *lido.modelo;
  try {
    // The old template goes before the new one is parsed. If parsing throws, the entry is left
    // empty and the next call parses again instead of returning a template that no longer matches
    // the setting.
    lido.modelo.reset();
    lido.modelo = ModeloRelatorio::Ler(texto);
    lido.texto = std::move(texto);
    return *lido.modelo;
  } catch (const EModeloRelatorio& e) {
    throw EDANFeException(MensagemModeloInvalido(qual, rotulo) + " " + e.what());
  }
}

std::vector<RelatorioPreparado> TNFeDANFEFR::PrepareReport(const TNFe* NFe) {
  // Cleared first so that a run that fails or has no documents cannot leave the previous document
  // to name the next PDF.
  FUltimaNFe = nullptr;
  // This overwrites the public field on each run, so the text is chosen through ViaConsumidor and
  // a value set by the caller does not last.
  DescricaoViaEstabelec = ViaConsumidor ? "Via Consumidor" : "Via Estabelecimento";
  TNFeFRClass& dm = *FdmDanfe;
  // The loaders read these settings from the data object, not from this printer. They must be
  // copied before CarregaDadosNFe runs, and a new setting of this kind needs its own line here.
  dm.ExibirTotalTributosItem = ExibirTotalTributosItem;
  dm.ExibeCampoFatura = ExibeCampoFatura;
  dm.TributosFonte = TributosFonte;
  dm.TributosPercentual = FTributosPercentual;
  dm.TributosPercentualPersonalizado = FTributosPercentualPersonalizado;
  dm.MarcaDaguaMSG = MarcaDaguaMSG;
  dm.ImprimirUnQtVlComercial = ImprimirUnQtVlComercial;
  dm.ExpandirDadosAdicionaisAuto = ExpandirDadosAdicionaisAuto;
  dm.vTroco = vTroco;
  dm.Detalhado = Detalhado;
  dm.DescricaoViaEstabelec = DescricaoViaEstabelec;
  dm.URLConsultaPublica = URLConsultaPublica;
  dm.ImprimirDadosArma = ImprimirDadosArma;
  dm.QuebraLinhaEmDetalhamentoEspecifico = QuebraLinhaEmDetalhamentoEspecifico;
  dm.ImprimirDadosDocReferenciados = ImprimirDadosDocReferenciados;

  const ModeloRelatorio& modelo = CarregarModelo(FastFile, kDoDANFE);
  std::vector<const TNFe*> documentos;
  if (NFe != nullptr) {
    documentos.push_back(NFe);
  } else {
    // Without a document given, all those of the component are taken. The pointers refer to its
    // collection, which must stay unchanged until the receipts are prepared.
    TComponenteNFe* c = ComponenteNFe();
    if (c == nullptr) throw EDANFeException("Propriedade ComponenteNFe não assinalada.");
    for (int i = 0; i < c->NotasFiscais().Count(); ++i)
      documentos.push_back(&c->NotasFiscais().Items(i).NFe());
  }
  // Refused documents are not receipts: check them all before anything prints.
  for (const TNFe* d : documentos) {
    if (!PodeImprimirDANFE(*d, *this))
      throw EDANFeException("DANFE não impresso: a NFC-e " + CaracteresDaChave(d->infNFe.ID) +
                            " não está autorizada (cStat " + std::to_string(d->procNFe.cStat) +
                            ").");
  }
  std::vector<RelatorioPreparado> recibos;
  for (const TNFe* d : documentos) {
    // The same tables are cleared and refilled on each turn, so Preparar has to finish with one
    // document before the next is loaded.
    dm.NFe = d;
    dm.CarregaDadosNFe();
    try {
      recibos.push_back(modelo.Preparar(dm));
    } catch (const EModeloRelatorio& e) {
      dm.NFe = nullptr;
      throw EDANFeException(MensagemModeloInvalido(kDoDANFE, Trim(FastFile)) + " " + e.what());
    }
    // After the loop this is the last document prepared: of three, the third gives its key to the
    // PDF name in ImprimirDANFEPDF.
    FUltimaNFe = d;
  }
  dm.NFe = nullptr;
  return recibos;
}

// A refused document also ends as nullopt here, without its message. A linked component with no
// documents gives an empty vector instead, which is a different answer from nullopt.
std::optional<std::vector<RelatorioPreparado>> TNFeDANFEFR::GetPreparedReport(const TNFe* NFe) {
  if (Trim(FastFile).empty()) return std::nullopt;
  try {
    return PrepareReport(NFe);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Works on a copy, so that the derived column count is not written back to EscPos; a later change
// of LarguraPapelMM is then still followed.
ConfiguracaoEscPos TNFeDANFEFR::ConfEscPos() const {
  ConfiguracaoEscPos c = EscPos;
  if (c.Colunas <= 0) c.Colunas = ColunasDaLargura(LarguraPapelMM);
  return c;
}

std::string TNFeDANFEFR::GerarEscPos(const TNFe* NFe) {
  std::string bytes;
  const ConfiguracaoEscPos conf = ConfEscPos();
  // The qualified name is needed because the member function of the same name hides the free one.
  // NumCopias is not applied here: each receipt appears once.
  for (const RelatorioPreparado& r : PrepareReport(NFe)) bytes += balcao::GerarEscPos(r, conf);
  return bytes;
}

void TNFeDANFEFR::Imprimir(const std::vector<RelatorioPreparado>& recibos) {
  if (recibos.empty()) return;
  // The ESC/POS path ends before the preview test, so MostrarPreview has no effect on it. Copies
  // are made by repeating the bytes of the whole set: receipts A and B with NumCopias 2 are sent
  // as A B A B.
  if (Saida == TSaidaDANFE::sdEscPos) {
    const DestinoEscPos destino = LerDestinoEscPos(DestinoImpressora);
    const ConfiguracaoEscPos conf = ConfEscPos();
    std::string bytes;
    for (int copia = 0; copia < std::max(1, NumCopias); ++copia)
      for (const RelatorioPreparado& r : recibos) bytes += balcao::GerarEscPos(r, conf);
    EnviarEscPos(bytes, destino);
    return;
  }
  // Qt needs an application object before a QPrinter is created, so this call must stay ahead of
  // the next line.
  GarantirAplicacaoQt();
  QPrinter impressora(QPrinter::HighResolution);
  if (!Impressora.empty()) impressora.setPrinterName(QString::fromStdString(Impressora));
  impressora.setCopyCount(std::max(1, NumCopias));
  impressora.setDocName(QStringLiteral("DANFE NFC-e"));
  const double largura = LarguraPapelMM;
  // The receipts are captured by reference and belong to the caller of Imprimir, so a preview must
  // finish its painting before it returns and must not keep this routine.
  auto pintar = [&recibos, largura](QPrinter& p) { PintarRecibos(recibos, largura, p); };
  if (MostrarPreview) {
    if (!Visualizar)
      throw EDANFeException("Visualização de impressão não disponível neste programa.");
    Visualizar(impressora, pintar);
    return;
  }
  pintar(impressora);
}

// Detalhado keeps its value after the call. GravarPDF, ImprimirDANFEPDF, GerarEscPos and
// GetPreparedReport do not set it, so they follow the last detailed or summarised print, or the
// caller's own setting.
void TNFeDANFEFR::ImprimirDANFE(const TNFe* NFe) {
  Detalhado = true;
  Imprimir(PrepareReport(NFe));
}

void TNFeDANFEFR::ImprimirDANFEResumido(const TNFe* NFe) {
  Detalhado = false;
  Imprimir(PrepareReport(NFe));
}

void TNFeDANFEFR::ImprimirDANFECancelado(const TNFe*) {
  NaoImplementado("ImprimirCancelado");
}

void TNFeDANFEFR::ImprimirDANFEResumidoPDF(const TNFe*) {
  NaoImplementado("ImprimirDANFEResumidoPDF");
}

void TNFeDANFEFR::EscreverPDF(const std::vector<RelatorioPreparado>& recibos,
                              const std::string& arquivo, const std::string& titulo) {
  MetadadosPDF meta;
  meta.Titulo = titulo;
  meta.Criador = Sistema;
  GravarRecibosPDF(recibos, LarguraPapelMM, arquivo, meta);
}

bool TNFeDANFEFR::GravarPDF(const TNFe* NFe, const std::string& arquivo) {
  const std::vector<RelatorioPreparado> recibos = PrepareReport(NFe);
  if (recibos.empty()) return false;
  EscreverPDF(recibos, arquivo);
  return true;
}

void TNFeDANFEFR::ImprimirDANFEPDF(const TNFe* NFe) {
  const std::vector<RelatorioPreparado> recibos = PrepareReport(NFe);
  // PrepareReport has just set FUltimaNFe. Several documents share one file, named by the key of
  // the last.
  if (recibos.empty() || FUltimaNFe == nullptr) return;
  GravarNaPastaPDF(recibos, CaracteresDaChave(FUltimaNFe->infNFe.ID) + "-nfe.pdf",
                   "Nota Fiscal Eletrônica");
}

// The caller's EventoNFe wins. Otherwise the cast yields null both when nothing is linked and when
// the linked component is not a TComponenteNFeCompleto, so callers must test the result.
const TEventoNFe* TNFeDANFEFR::Eventos() const {
  if (EventoNFe != nullptr) return EventoNFe;
  const auto* c = dynamic_cast<const TComponenteNFeCompleto*>(ComponenteNFe());
  return c != nullptr ? &c->EventoNFe() : nullptr;
}

const TinutNFe* TNFeDANFEFR::Inutilizacao() const {
  if (InutNFe != nullptr) return InutNFe;
  const auto* c = dynamic_cast<const TComponenteNFeCompleto*>(ComponenteNFe());
  return c != nullptr ? &c->InutNFe() : nullptr;
}

// Checks the template, the component and the events in that order and throws at the first one
// absent, before the shared tables are touched.
RelatorioPreparado TNFeDANFEFR::PrepareReportEvento(const TNFe* NFe) {
  const ModeloRelatorio& modelo = CarregarModelo(FastFileEvento, kDoEvento);
  TComponenteNFe* c = ComponenteNFe();
  if (c == nullptr) throw EDANFeException("Propriedade ComponenteNFe não assinalada.");
  const TEventoNFe* eventos = Eventos();
  if (eventos == nullptr || eventos->Evento.Count() == 0)
    throw EDANFeException("Evento não foi assinalado.");
  if (NFe == nullptr && c->NotasFiscais().Count() > 0) NFe = &c->NotasFiscais().Items(0).NFe();
  TNFeFRClass& dm = *FdmDanfe;
  dm.NFe = NFe;
  // CarregaDadosNFe empties all tables, including the event one, so the events must be loaded
  // after it.
  dm.CarregaDadosNFe();
  dm.CarregaDadosEventos(*eventos);
  // The rows already copied remain in the tables, but with no document set Visivel answers with
  // the template's own default and TextoQRCode returns nothing.
  dm.NFe = nullptr;
  try {
    return modelo.Preparar(dm);
  } catch (const EModeloRelatorio& e) {
    throw EDANFeException(MensagemModeloInvalido(kDoEvento, Trim(FastFileEvento)) + " " + e.what());
  }
}

RelatorioPreparado TNFeDANFEFR::PrepareReportInutilizacao() {
  const ModeloRelatorio& modelo = CarregarModelo(FastFileInutilizacao, kDaInutilizacao);
  if (ComponenteNFe() == nullptr)
    throw EDANFeException("Propriedade ComponenteNFe não assinalada.");
  const TinutNFe* inut = Inutilizacao();
  // An ID without a single digit counts as no voiding at all.
  if (inut == nullptr || OnlyNumber(inut->ID).empty())
    throw EDANFeException("INUTILIZAÇÃO não foi assinalada.");
  TNFeFRClass& dm = *FdmDanfe;
  // With no document, CarregaDadosNFe clears the tables and writes just the Parametros row; the
  // voiding row is then added to that.
  dm.NFe = nullptr;
  dm.CarregaDadosNFe();
  dm.CarregaDadosInutilizacao(*inut);
  try {
    return modelo.Preparar(dm);
  } catch (const EModeloRelatorio& e) {
    throw EDANFeException(MensagemModeloInvalido(kDaInutilizacao, Trim(FastFileInutilizacao)) +
                          " " + e.what());
  }
}

std::optional<RelatorioPreparado> TNFeDANFEFR::GetPreparedReportEvento() {
  if (Trim(FastFileEvento).empty()) return std::nullopt;
  try {
    return PrepareReportEvento(nullptr);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<RelatorioPreparado> TNFeDANFEFR::GetPreparedReportInutilizacao() {
  if (Trim(FastFileInutilizacao).empty()) return std::nullopt;
  try {
    return PrepareReportInutilizacao();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TNFeDANFEFR::GravarNaPastaPDF(const std::vector<RelatorioPreparado>& relatorios,
                                   const std::string& nome, const std::string& titulo) {
  const std::string pasta = PathPDF();
  std::filesystem::create_directories(pasta);
  // PathPDF ends with a delimiter, so the name can be appended directly. ArquivoPDF is set after
  // the write, so an error keeps the name of the previous file.
  EscreverPDF(relatorios, pasta + nome, titulo);
  SetArquivoPDF(pasta + nome);
}

void TNFeDANFEFR::ImprimirEVENTO(const TNFe* NFe) {
  Imprimir({PrepareReportEvento(NFe)});
}

void TNFeDANFEFR::ImprimirEVENTOPDF(const TNFe* NFe) {
  // This call throws when there is no event, which is what allows Eventos() and Items(0) to be
  // used below without a test.
  const RelatorioPreparado relatorio = PrepareReportEvento(NFe);
  // The first event's Id without its letters "ID".
  std::string id = Eventos()->Evento.Items(0).InfEvento.Id;
  if (UpperCase(id.substr(0, 2)) == "ID") id.erase(0, 2);
  GravarNaPastaPDF({relatorio}, id + "-procEventoNFe.pdf", "Eventos Nota Fiscal Eletrônica");
}

void TNFeDANFEFR::ImprimirINUTILIZACAO(const TNFe*) {
  Imprimir({PrepareReportInutilizacao()});
}

void TNFeDANFEFR::ImprimirINUTILIZACAOPDF(const TNFe*) {
  // As with the events, a successful preparation guarantees that Inutilizacao() is not null when
  // the file name is built.
  const RelatorioPreparado relatorio = PrepareReportInutilizacao();
  GravarNaPastaPDF({relatorio}, CaracteresDaChave(Inutilizacao()->ID) + "-procInutNFe.pdf",
                   "Inutilização de Numeração");
}

}  // namespace balcao
