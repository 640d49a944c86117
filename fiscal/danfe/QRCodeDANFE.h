// The receipt's QR code symbol: the module matrix of a text (libqrencode)
// and its picture. Byte mode from the UTF-8 bytes, error-correction level M
// and a quiet zone of four modules, which the authority's receipt manual
// asks for (level M; at least 3 mm of quiet zone in a 25 mm square).
#pragma once

#include <QImage>
#include <string>
#include <vector>

namespace balcao {

// Modules of a symbol, quiet zone included; row by row, true is dark.
struct MatrizQRCode {
  int Lado = 0;    // modules per side, quiet zone included
  int Margem = 0;  // quiet-zone modules on each side
  std::vector<bool> Escuro;
  bool Modulo(int x, int y) const { return Escuro[static_cast<std::size_t>(y * Lado + x)]; }
};

inline constexpr int kMargemQRCode = 4;

// Throws std::runtime_error when the text does not fit in a symbol.
MatrizQRCode CodificarQRCode(const std::string& texto, int margem = kMargemQRCode);

// The picture of the QR code of a text: one pixel per module, quiet zone
// included (side = modules + 2 × margin), dark modules black, the rest
// white. The report scales it.
void PintarQRCode(const std::string& texto, QImage& imagem);

}  // namespace balcao
