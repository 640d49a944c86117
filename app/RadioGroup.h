// A titled group of mutually exclusive choices with an item index.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace balcao::app {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& titulo, const QStringList& itens, int indice, QWidget* pai = nullptr);
  int ItemIndex() const { return FGrupo.checkedId(); }
  void SetItemIndex(int i);
  QRadioButton* Item(int i) const { return qobject_cast<QRadioButton*>(FGrupo.button(i)); }

 signals:
  void Mudou(int indice);

 private:
  QButtonGroup FGrupo;
};

}  // namespace balcao::app
