// The report engine, its second half for pages: lays a prepared report out
// on a roll of paper of a given width (one page as tall as the receipt) and
// paints it with QPainter on a PDF writer or a printer. The QR code is
// painted module by module, so it stays sharp at any resolution.
#pragma once

#include <string>
#include <vector>

#include "fiscal/danfe/ModeloRelatorio.h"

class QPagedPaintDevice;
class QPrinter;

namespace balcao {

// Fonts need a Qt application object. Programs without one (the command
// line, tests) get one here, on the offscreen platform unless another is
// chosen; a program that has its own keeps it.
void GarantirAplicacaoQt();

struct MetadadosPDF {
  std::string Titulo;
  std::string Criador;  // the issuing software
};

// The page of a receipt: the roll width and the height the content needs
// (at least the width). Measured with the fonts of the given device.
double AlturaReciboMM(const RelatorioPreparado& relatorio, double larguraMM,
                      QPagedPaintDevice& dispositivo);

// Paints the receipts, one page each, every page sized to its receipt. The
// device must not be painting already. False when it cannot be painted on.
bool PintarRecibos(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                   QPagedPaintDevice& dispositivo);

// Writes the receipts as a PDF file; std::runtime_error when it cannot.
void GravarRecibosPDF(const std::vector<RelatorioPreparado>& recibos, double larguraMM,
                      const std::string& arquivo, const MetadadosPDF& metadados);

}  // namespace balcao
