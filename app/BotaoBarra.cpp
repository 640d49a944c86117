/*
 * Measures and paints a toolbar button whose layout is its own, leaving only the panel to the
 * style. sizeHint adds margins and icon to the caption width from LarguraTexto; paintEvent places
 * icon and caption with the same constants and flags, so measuring and painting must change
 * together.
 */
#include "app/BotaoBarra.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace balcao::app {

namespace {
constexpr int kIcone = 32;
constexpr int kMargem = 6;
constexpr int kLarguraMinima = 64;
constexpr int kFlags = Qt::TextShowMnemonic | Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
}  // namespace

TBotaoBarra::TBotaoBarra(const QString& texto, const QIcon& icone, QWidget* pai)
    : QToolButton(pai) {
  setText(texto);
  setIcon(icone);
  setIconSize(QSize(kIcone, kIcone));
  setAutoRaise(true);
  setToolTip(QString(texto).remove('&'));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRect TBotaoBarra::RetanguloTexto(int largura) const {
  // The height of 1000 is only generous room: the width decides where the caption wraps.
  return fontMetrics().boundingRect(QRect(0, 0, largura, 1000), kFlags, text());
}

int TBotaoBarra::LarguraTexto() const {
  const int inteira = RetanguloTexto(10000).width();
  const int duasLinhas = 2 * fontMetrics().lineSpacing();
  // Two lines need about half the one-line width, so the search starts there, or at 64 - 12 = 52
  // pixels if that is more. A caption of 120 pixels tries 60, 64, 68 and so on; the measured width
  // wins when a long word sticks out.
  for (int w = std::max(inteira / 2, kLarguraMinima - 2 * kMargem); w < inteira; w += 4)
    if (RetanguloTexto(w).height() <= duasLinhas) return std::max(w, RetanguloTexto(w).width());
  return inteira;
}

QSize TBotaoBarra::sizeHint() const {
  const int largura = std::max(kLarguraMinima, LarguraTexto() + 2 * kMargem);
  // Two lines are reserved even for a one-line caption, so buttons with the same font are equally
  // tall: a line spacing of 15 gives 6 + 32 + 4 + 30 + 6 = 78.
  const int altura = kMargem + kIcone + 4 + 2 * fontMetrics().lineSpacing() + kMargem;
  return {largura, altura};
}

void TBotaoBarra::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionToolButton opcao;
  initStyleOption(&opcao);
  // The panel only: icon and caption are drawn below in our own layout.
  opcao.text.clear();
  opcao.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, opcao);

  const QIcon::Mode modo = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QRect areaIcone((width() - kIcone) / 2, kMargem, kIcone, kIcone);
  // Small stock pictures are scaled up so that every button looks alike.
  p.drawPixmap(areaIcone,
               icon()
                   .pixmap(QSize(kIcone, kIcone), modo)
                   .scaled(kIcone, kIcone, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  const QRect areaTexto(kMargem, kMargem + kIcone + 4, width() - 2 * kMargem,
                        height() - kIcone - 4 - 2 * kMargem);
  p.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(areaTexto, kFlags, text());
}

}  // namespace balcao::app
