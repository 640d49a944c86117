#include "app/ImpressaoDANFE.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <stdexcept>

#include "app/tabelas/Tabela.h"
#include "fiscal/danfe/DestinoEscPos.h"

namespace balcao::app {

void ConferirDestinoEscPos(const QString& destino) {
  if (destino.trimmed().isEmpty())
    throw std::invalid_argument("Informe a porta da impressora ESC/POS.");
  (void)LerDestinoEscPos(destino.trimmed().toStdString());
}

void ConfigurarImpressoraDANFE(TNFeDANFEFR& danfe, const TTabela& emitente, QWidget* janela) {
  const auto inteiro = [&emitente](const char* campo) {
    return emitente.TemCampo(campo) ? emitente.AsInteger(campo) : 0;
  };
  danfe.Saida = inteiro("impressora") == 1 ? TSaidaDANFE::sdEscPos : TSaidaDANFE::sdSistema;
  danfe.DestinoImpressora = emitente.TemCampo("porta_escpos")
                                ? emitente.AsString("porta_escpos").trimmed().toStdString()
                                : std::string();
  danfe.LarguraPapelMM = inteiro("largura_papel") == 58 ? 58 : 80;
  QPointer<QWidget> pai(janela);
  danfe.Visualizar = [pai](QPrinter& impressora, const std::function<void(QPrinter&)>& pintar) {
    VisualizarRecibo(impressora, pintar, pai);
  };
}

void VisualizarRecibo(QPrinter& impressora, const std::function<void(QPrinter&)>& pintar,
                      QWidget* janela) {
  QPrintPreviewDialog previa(&impressora, janela);
  previa.setWindowTitle("Visualizar DANFE NFC-e");
  QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                   [&pintar](QPrinter* p) { pintar(*p); });
  previa.exec();
}

}  // namespace balcao::app
