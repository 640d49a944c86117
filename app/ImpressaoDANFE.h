// The receipt printer of this program as the shop set it up on the emitter
// screen (system printer or ESC/POS thermal printer, its port, the paper
// width) and the preview window the printer shows when asked to preview.
#pragma once

#include <QString>
#include <functional>

#include "fiscal/danfe/NFeDANFEFR.h"

class QPrinter;
class QWidget;

namespace balcao::app {

class TTabela;

// Refuses an ESC/POS port text the printer could not use, with the reason
// (std::invalid_argument).
void ConferirDestinoEscPos(const QString& destino);

// Sets the printer's output, ESC/POS port, paper width and preview window
// from the current row of the emitter table (fields "impressora",
// "porta_escpos", "largura_papel"). `janela` parents the preview.
void ConfigurarImpressoraDANFE(TNFeDANFEFR& danfe, const TTabela& emitente,
                               QWidget* janela = nullptr);

// Shows the receipt painted by `pintar` in a print preview window (modal)
// from which the user prints it on `impressora`.
void VisualizarRecibo(QPrinter& impressora, const std::function<void(QPrinter&)>& pintar,
                      QWidget* janela);

}  // namespace balcao::app
