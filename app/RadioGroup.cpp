/*
 * Builds a row of radio buttons whose group ids are their zero-based positions in the list.
 */
#include "app/RadioGroup.h"

#include <QHBoxLayout>

namespace balcao::app {

TRadioGroup::TRadioGroup(const QString& titulo, const QStringList& itens, int indice, QWidget* pai)
    : QGroupBox(titulo, pai) {
  auto* layout = new QHBoxLayout(this);
  for (int i = 0; i < itens.size(); ++i) {
    auto* b = new QRadioButton(itens[i], this);
    FGrupo.addButton(b, i);
    layout->addWidget(b);
  }
  SetItemIndex(indice);
  // Connected after the first selection, so construction emits nothing. A change toggles two
  // buttons, and only the newly checked one is reported.
  connect(&FGrupo, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
    if (marcado) emit Mudou(id);
  });
}

void TRadioGroup::SetItemIndex(int i) {
  // An index without a button, such as -1, leaves the selection unchanged.
  if (auto* b = FGrupo.button(i)) b->setChecked(true);
}

}  // namespace balcao::app
