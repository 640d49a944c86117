// The receipt for thermal printers that speak ESC/POS: the same prepared
// report the page painter draws, written as printer commands for 80 mm
// (48 columns) or 58 mm (32 columns) paper, with the QR code as the
// printer's own QR command (GS ( k) or, for printers without it, as a
// raster picture; texts in the printer's DOS code page; cut and drawer kick.
#pragma once

#include <string>

#include "fiscal/danfe/ModeloRelatorio.h"

namespace balcao {

enum class TPaginaCodigoEscPos { pcCP860, pcCP850 };

struct ConfiguracaoEscPos {
  int Colunas = 48;  // 48 on 80 mm paper, 32 on 58 mm
  TPaginaCodigoEscPos PaginaCodigo = TPaginaCodigoEscPos::pcCP860;
  bool QRCodeBitmap = false;  // raster picture instead of GS ( k
  int PontosPorModulo = 0;    // QR module size in dots; 0 picks one for the paper
  bool Cortar = true;         // partial cut after the receipt
  bool AbrirGaveta = false;   // drawer kick on pin 2
  int LinhasAntesDoCorte = 4;
};

// Columns of a paper width in millimetres: 32 below 70 mm, else 48.
int ColunasDaLargura(double larguraMM);

// The ESC/POS bytes of a receipt.
std::string GerarEscPos(const RelatorioPreparado& relatorio, const ConfiguracaoEscPos& conf);

}  // namespace balcao
