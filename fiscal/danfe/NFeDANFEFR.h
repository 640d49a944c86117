// The report printer of the DANFE NFC-e: fills the report data from a
// document, reads the template FastFile names, prepares the receipt and
// shows, prints, writes it as PDF or sends it to an ESC/POS printer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fiscal/danfe/DestinoEscPos.h"
#include "fiscal/danfe/EscPos.h"
#include "fiscal/danfe/ModeloRelatorio.h"
#include "fiscal/danfe/NFeDANFEClass.h"
#include "fiscal/danfe/NFeFRClass.h"

class QPrinter;

namespace balcao {

class TNFe;
class TEventoNFe;
class TinutNFe;

// The engine's print modes; kept for the configuration, a receipt roll
// always prints one page per document.
enum class TPrintMode { pmDefault, pmSplit, pmJoin, pmScale };

// Where ImprimirDANFE and ImprimirDANFEResumido send the receipt.
enum class TSaidaDANFE { sdSistema, sdEscPos };

class TNFeDANFEFR : public TNFeDANFEClass {
 public:
  TNFeDANFEFR();
  ~TNFeDANFEFR() override;

  void ImprimirDANFE(const TNFe* NFe = nullptr) override;
  void ImprimirDANFECancelado(const TNFe* NFe = nullptr) override;
  void ImprimirDANFEResumido(const TNFe* NFe = nullptr) override;
  void ImprimirDANFEPDF(const TNFe* NFe = nullptr) override;
  void ImprimirDANFEResumidoPDF(const TNFe* NFe = nullptr) override;
  // The events of EventoNFe (above all a cancellation) and the voiding of
  // InutNFe, with the templates FastFileEvento and FastFileInutilizacao:
  // printed, previewed or sent as ESC/POS like the receipt, or written as
  // PDF (named by the first event's Id without "ID" + "-procEventoNFe.pdf",
  // by the voiding Id's digits + "-procInutNFe.pdf"). A document given, or
  // else the component's first one, prints its emitter beside the events.
  void ImprimirEVENTO(const TNFe* NFe = nullptr) override;
  void ImprimirEVENTOPDF(const TNFe* NFe = nullptr) override;
  void ImprimirINUTILIZACAO(const TNFe* NFe = nullptr) override;
  void ImprimirINUTILIZACAOPDF(const TNFe* NFe = nullptr) override;

  // The prepared receipts (one per document) without printing them; nothing
  // when FastFile is empty or the preparation fails.
  std::optional<std::vector<RelatorioPreparado>> GetPreparedReport(const TNFe* NFe = nullptr);
  std::optional<RelatorioPreparado> GetPreparedReportEvento();
  std::optional<RelatorioPreparado> GetPreparedReportInutilizacao();
  // The ESC/POS bytes of the receipts, with the printer's ESC/POS settings.
  std::string GerarEscPos(const TNFe* NFe = nullptr);
  // Writes the receipts as a PDF file of the caller's choosing (ArquivoPDF
  // is left alone); false when there was nothing to print.
  bool GravarPDF(const TNFe* NFe, const std::string& arquivo);

  TNFeFRClass& dmDanfe() { return *FdmDanfe; }

  std::string FastFile;
  std::string FastFileEvento;
  std::string FastFileInutilizacao;
  // What the event and voiding entry points print (not owned); when null,
  // the linked component's own event set and voiding record.
  const TEventoNFe* EventoNFe = nullptr;
  const TinutNFe* InutNFe = nullptr;
  int EspessuraBorda = 1;
  bool ShowDialog = false;
  bool ExibirTotalTributosItem = false;
  bool ExibeCampoFatura = true;
  std::string TributosFonte;
  // Setting anything but ptPersonalizado zeroes TributosPercentualPersonalizado.
  TPercentualTributos TributosPercentual() const { return FTributosPercentual; }
  void SetTributosPercentual(TPercentualTributos valor);
  double TributosPercentualPersonalizado() const { return FTributosPercentualPersonalizado; }
  void SetTributosPercentualPersonalizado(double valor);
  std::string MarcaDaguaMSG;
  TImprimirUnidQtdeValor ImprimirUnQtVlComercial = TImprimirUnidQtdeValor::iuComercial;
  bool Detalhado = false;
  std::string URLConsultaPublica;
  std::string DescricaoViaEstabelec = "Via do Consumidor";
  bool ExpandirDadosAdicionaisAuto = false;
  bool ImprimirDadosArma = true;
  bool QuebraLinhaEmDetalhamentoEspecifico = true;
  bool IncorporarBackgroundPdf = true;
  bool IncorporarFontesPdf = true;
  bool ImprimirDadosDocReferenciados = true;
  TPrintMode PrintMode = TPrintMode::pmDefault;
  int PrintOnSheet = 0;

  // Paper width in millimetres (80 or 58) for pages, PDF and ESC/POS.
  double LarguraPapelMM = 80;
  // System printer (Qt) or ESC/POS printer for the print entry points.
  TSaidaDANFE Saida = TSaidaDANFE::sdSistema;
  ConfiguracaoEscPos EscPos;      // Colunas follows LarguraPapelMM when 0
  std::string DestinoImpressora;  // /dev/..., tcp://HOST[:PORT] or cups:QUEUE

  // The preview window, supplied by the windowed program: it receives a
  // printer set up for the receipt and the routine that paints on it.
  std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> Visualizar;

 protected:
  std::string NomeClasse() const override { return "TNFeDANFEFR"; }

 private:
  std::vector<RelatorioPreparado> PrepareReport(const TNFe* NFe);
  RelatorioPreparado PrepareReportEvento(const TNFe* NFe);
  RelatorioPreparado PrepareReportInutilizacao();
  const TEventoNFe* Eventos() const;
  const TinutNFe* Inutilizacao() const;
  // The template of a setting; `qual` names it in the messages ("do DANFE",
  // "do EVENTO", "de INUTILIZAÇÃO"). Parsed again only when its text
  // changed since the last receipt.
  const ModeloRelatorio& CarregarModelo(const std::string& arquivo, const std::string& qual);
  void Imprimir(const std::vector<RelatorioPreparado>& recibos);
  void EscreverPDF(const std::vector<RelatorioPreparado>& recibos, const std::string& arquivo,
                   const std::string& titulo = "Nota Fiscal Eletrônica");
  // The PDF folder + `nome`, folders created, remembered in ArquivoPDF.
  void GravarNaPastaPDF(const std::vector<RelatorioPreparado>& relatorios, const std::string& nome,
                        const std::string& titulo);
  ConfiguracaoEscPos ConfEscPos() const;

  TPercentualTributos FTributosPercentual = TPercentualTributos::ptValorProdutos;
  double FTributosPercentualPersonalizado = 0;
  std::unique_ptr<TNFeFRClass> FdmDanfe;
  const TNFe* FUltimaNFe = nullptr;
  struct ModeloLido {
    std::string texto;
    std::optional<ModeloRelatorio> modelo;
  };
  std::map<std::string, ModeloLido> FModelos;  // by `qual`
};

// Whether a document may print as a receipt: authorized (or cancelled after
// authorization), in contingency, or in homologation. A refused, denied or
// never-sent production document is not a receipt.
bool PodeImprimirDANFE(const TNFe& NFe, const TNFeDANFEClass& impressora);

}  // namespace balcao
