/*
 * Copies the printer choices stored on the emitter record onto the receipt printer object and
 * gives it a callback for previewing. Configuring opens no window: the preview runs only when
 * Visualizar is called, which passes the printer and the painting function on to a modal dialog.
 */
#include "app/ImpressaoDANFE.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <stdexcept>

#include "app/tabelas/Tabela.h"
#include "fiscal/danfe/DestinoEscPos.h"

namespace balcao::app {

void ConferirDestinoEscPos(const QString& destino) {
  // A blank port gets its own message; otherwise the parsed result is dropped, since only a
  // refusal by exception matters here.
  if (destino.trimmed().isEmpty())
    throw std::invalid_argument("Informe a porta da impressora ESC/POS.");
  (void)LerDestinoEscPos(destino.trimmed().toStdString());
}

void ConfigurarImpressoraDANFE(TNFeDANFEFR& danfe, const TTabela& emitente, QWidget* janela) {
  // Without a record (none stored yet, or a file of before the printer
  // choice) the system printer on 80 mm paper.
  const bool temRegistro = emitente.Ativa() && !emitente.IsEmpty();
  const auto tem = [&](const char* campo) { return temRegistro && emitente.TemCampo(campo); };
  // An absent field reads as 0, which the choices below turn into the system printer and 80 mm.
  const auto inteiro = [&](const char* campo) {
    return tem(campo) ? emitente.AsInteger(campo) : 0;
  };
  danfe.Saida = inteiro("impressora") == 1 ? TSaidaDANFE::sdEscPos : TSaidaDANFE::sdSistema;
  danfe.DestinoImpressora = tem("porta_escpos")
                                ? emitente.AsString("porta_escpos").trimmed().toStdString()
                                : std::string();
  danfe.LarguraPapelMM = inteiro("largura_papel") == 58 ? 58 : 80;
  // QPointer turns null if the window is destroyed before a preview is asked for, so the stored
  // callback never holds a dangling parent.
  QPointer<QWidget> pai(janela);
  danfe.Visualizar = [pai](QPrinter& impressora, const std::function<void(QPrinter&)>& pintar) {
    VisualizarRecibo(impressora, pintar, pai);
  };
}

void VisualizarRecibo(QPrinter& impressora, const std::function<void(QPrinter&)>& pintar,
                      QWidget* janela) {
  QPrintPreviewDialog previa(&impressora, janela);
  previa.setWindowTitle("Visualizar DANFE NFC-e");
  // Capturing `pintar` by reference holds because exec() blocks until the dialog closes. The
  // signal can fire repeatedly, so the receipt is painted anew each time.
  QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                   [&pintar](QPrinter* p) { pintar(*p); });
  previa.exec();
}

}  // namespace balcao::app
