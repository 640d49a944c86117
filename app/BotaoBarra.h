// A large toolbar button: an icon above a caption that wraps onto two lines,
// so the four groups of the main window fit a 1280-pixel screen without
// hiding any command. The caption stays the button's text (with its "&"
// mnemonic) for shortcuts and accessibility.
#pragma once

#include <QToolButton>

namespace balcao::app {

class TBotaoBarra : public QToolButton {
  Q_OBJECT
 public:
  TBotaoBarra(const QString& texto, const QIcon& icone, QWidget* pai = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Narrowest width that lays the caption out in at most two lines.
  int LarguraTexto() const;
  QRect RetanguloTexto(int largura) const;
};

}  // namespace balcao::app
