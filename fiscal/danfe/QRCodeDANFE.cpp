/*
 * Turns a text into a square grid of dark and light modules and then into a one-bit image.
 * CodificarQRCode builds the grid with the quiet zone already counted in its side, so PintarQRCode
 * copies it pixel for pixel.
 */
#include "fiscal/danfe/QRCodeDANFE.h"

#include <qrencode.h>

#include <stdexcept>

#include "fiscal/model/RecursoC.h"

namespace balcao {

MatrizQRCode CodificarQRCode(const std::string& texto, int margem) {
  const RecursoC<QRcode, QRcode_free> qr(
      QRcode_encodeData(static_cast<int>(texto.size()),
                        reinterpret_cast<const unsigned char*>(texto.data()), 0, QR_ECLEVEL_M));
  if (!qr) throw std::runtime_error("Não foi possível gerar o QR Code do texto informado");
  MatrizQRCode m;
  m.Margem = margem;
  m.Lado = qr->width + 2 * margem;
  m.Escuro.assign(static_cast<std::size_t>(m.Lado) * static_cast<std::size_t>(m.Lado), false);
  // Bit 0 of each libqrencode byte tells dark from light. Shifting by margem leaves the border
  // light: 25 modules with margin 4 give a side of 33.
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x)
      if (qr->data[y * qr->width + x] & 1)
        m.Escuro[static_cast<std::size_t>((y + margem) * m.Lado + x + margem)] = true;
  return m;
}

void PintarQRCode(const std::string& texto, QImage& imagem) {
  const MatrizQRCode m = CodificarQRCode(texto);
  imagem = QImage(m.Lado, m.Lado, QImage::Format_Mono);
  imagem.setColor(0, qRgb(255, 255, 255));
  imagem.setColor(1, qRgb(0, 0, 0));
  // A new QImage has uninitialized pixels, so all start white here.
  imagem.fill(0);
  for (int y = 0; y < m.Lado; ++y)
    for (int x = 0; x < m.Lado; ++x)
      if (m.Modulo(x, y)) imagem.setPixel(x, y, 1);
}

}  // namespace balcao
