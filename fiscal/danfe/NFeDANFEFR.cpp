#include "fiscal/danfe/NFeDANFEFR.h"

#include <QPrinter>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotaFiscal.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/danfe/PintorRelatorio.h"
#include "fiscal/model/NFe.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {
namespace {

bool Autorizada(int cStat) {
  return cStat == 100 || cStat == 150;
}
bool Cancelada(int cStat) {
  return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

std::string MensagemModeloInvalido(const std::string& nome) {
  return "Caminho do arquivo de impressão do DANFE \"" + nome + "\" inválido.";
}

}  // namespace

bool PodeImprimirDANFE(const TNFe& NFe, const TNFeDANFEClass& impressora) {
  if (NFe.Ide.tpAmb == TTipoAmbiente::taHomologacao) return true;
  if (NFe.Ide.tpEmis != TTipoEmissao::teNormal) return true;
  const int cStat = NFe.procNFe.cStat;
  if (Autorizada(cStat) || Cancelada(cStat)) return true;
  // A protocol given by the caller stands for the authority's answer.
  return cStat == 0 && !Trim(impressora.ProtocoloNFe).empty();
}

TNFeDANFEFR::TNFeDANFEFR() : FdmDanfe(std::make_unique<TNFeFRClass>(*this)) {}

TNFeDANFEFR::~TNFeDANFEFR() = default;

void TNFeDANFEFR::SetTributosPercentual(TPercentualTributos valor) {
  FTributosPercentual = valor;
  if (valor != TPercentualTributos::ptPersonalizado) FTributosPercentualPersonalizado = 0;
}

void TNFeDANFEFR::SetTributosPercentualPersonalizado(double valor) {
  FTributosPercentualPersonalizado =
      FTributosPercentual == TPercentualTributos::ptPersonalizado ? valor : 0;
}

const ModeloRelatorio& TNFeDANFEFR::CarregarModelo() {
  const std::string nome = Trim(FastFile);
  if (nome.empty())
    throw EDANFeException("Caminho do arquivo de impressão do DANFE não assinalado.");
  const std::string fim = UpperCase(nome.size() >= 4 ? nome.substr(nome.size() - 4) : nome);
  std::string texto;
  std::string rotulo = nome;
  if (fim == ".XML" || fim == ".FR3") {
    std::ifstream arquivo(nome, std::ios::binary);
    if (!arquivo || std::filesystem::is_directory(nome))
      throw EDANFeException(MensagemModeloInvalido(nome));
    texto.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
  } else {
    // Not a file name: the setting holds the template itself.
    texto = FastFile;
    rotulo = "(modelo em memória)";
  }
  try {
    FModelo = std::make_unique<ModeloRelatorio>(ModeloRelatorio::Ler(texto));
  } catch (const EModeloRelatorio& e) {
    throw EDANFeException(MensagemModeloInvalido(rotulo) + " " + e.what());
  }
  return *FModelo;
}

std::vector<RelatorioPreparado> TNFeDANFEFR::PrepareReport(const TNFe* NFe) {
  FUltimaNFe = nullptr;
  DescricaoViaEstabelec = ViaConsumidor ? "Via Consumidor" : "Via Estabelecimento";
  TNFeFRClass& dm = *FdmDanfe;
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

  const ModeloRelatorio& modelo = CarregarModelo();
  std::vector<const TNFe*> documentos;
  if (NFe != nullptr) {
    documentos.push_back(NFe);
  } else {
    TComponenteNFe* c = ComponenteNFe();
    if (c == nullptr) throw EDANFeException("Propriedade ComponenteNFe não assinalada.");
    for (int i = 0; i < c->NotasFiscais().Count(); ++i)
      documentos.push_back(&c->NotasFiscais().Items(i).NFe());
  }
  // Refused documents are not receipts: check them all before anything prints.
  for (const TNFe* d : documentos) {
    if (!PodeImprimirDANFE(*d, *this))
      throw EDANFeException("DANFE não impresso: a NFC-e " + OnlyNumber(d->infNFe.ID) +
                            " não está autorizada (cStat " + std::to_string(d->procNFe.cStat) +
                            ").");
  }
  std::vector<RelatorioPreparado> recibos;
  for (const TNFe* d : documentos) {
    dm.NFe = d;
    dm.CarregaDadosNFe();
    try {
      recibos.push_back(modelo.Preparar(dm));
    } catch (const EModeloRelatorio& e) {
      dm.NFe = nullptr;
      throw EDANFeException(MensagemModeloInvalido(Trim(FastFile)) + " " + e.what());
    }
    FUltimaNFe = d;
  }
  dm.NFe = nullptr;
  return recibos;
}

std::optional<std::vector<RelatorioPreparado>> TNFeDANFEFR::GetPreparedReport(const TNFe* NFe) {
  if (Trim(FastFile).empty()) return std::nullopt;
  try {
    return PrepareReport(NFe);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ConfiguracaoEscPos TNFeDANFEFR::ConfEscPos() const {
  ConfiguracaoEscPos c = EscPos;
  if (c.Colunas <= 0) c.Colunas = ColunasDaLargura(LarguraPapelMM);
  return c;
}

std::string TNFeDANFEFR::GerarEscPos(const TNFe* NFe) {
  std::string bytes;
  const ConfiguracaoEscPos conf = ConfEscPos();
  for (const RelatorioPreparado& r : PrepareReport(NFe)) bytes += balcao::GerarEscPos(r, conf);
  return bytes;
}

void TNFeDANFEFR::Imprimir(const std::vector<RelatorioPreparado>& recibos) {
  if (recibos.empty()) return;
  if (Saida == TSaidaDANFE::sdEscPos) {
    const DestinoEscPos destino = LerDestinoEscPos(DestinoImpressora);
    const ConfiguracaoEscPos conf = ConfEscPos();
    std::string bytes;
    for (int copia = 0; copia < std::max(1, NumCopias); ++copia)
      for (const RelatorioPreparado& r : recibos) bytes += balcao::GerarEscPos(r, conf);
    EnviarEscPos(bytes, destino);
    return;
  }
  GarantirAplicacaoQt();
  QPrinter impressora(QPrinter::HighResolution);
  if (!Impressora.empty()) impressora.setPrinterName(QString::fromStdString(Impressora));
  impressora.setCopyCount(std::max(1, NumCopias));
  impressora.setDocName(QStringLiteral("DANFE NFC-e"));
  const double largura = LarguraPapelMM;
  auto pintar = [&recibos, largura](QPrinter& p) { PintarRecibos(recibos, largura, p); };
  if (MostrarPreview) {
    if (!Visualizar)
      throw EDANFeException("Visualização de impressão não disponível neste programa.");
    Visualizar(impressora, pintar);
    return;
  }
  pintar(impressora);
}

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
                              const std::string& arquivo) {
  MetadadosPDF meta;
  meta.Titulo = "Nota Fiscal Eletrônica";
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
  if (recibos.empty() || FUltimaNFe == nullptr) return;
  const std::string pasta = PathPDF();
  std::filesystem::create_directories(pasta);
  const std::string arquivo = pasta + OnlyNumber(FUltimaNFe->infNFe.ID) + "-nfe.pdf";
  EscreverPDF(recibos, arquivo);
  SetArquivoPDF(arquivo);
}

}  // namespace balcao
