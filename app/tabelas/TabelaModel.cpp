/*
 * Adapts a TTabela to Qt's item views, reading cells on demand and keeping no copy of the rows.
 * The constructor takes the table's single OnMudanca slot, so each notification becomes a full
 * model reset. Column numbers are field indexes, while captions and code meanings are found by
 * field name.
 */
#include "app/tabelas/TabelaModel.h"

#include <QLocale>

namespace balcao::app {

TTabelaModel::TTabelaModel(TTabela& tabela, QObject* pai)
    : QAbstractTableModel(pai), FTabela(tabela) {
  FTabela.OnMudanca = [this] { Recarregar(); };
}

TTabelaModel::~TTabelaModel() {
  // The callback captures this, so it must go before the model does; the table, held by reference,
  // has to outlive the model.
  FTabela.OnMudanca = nullptr;
}

void TTabelaModel::Recarregar() {
  beginResetModel();
  endResetModel();
}

int TTabelaModel::rowCount(const QModelIndex& pai) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return pai.isValid() ? 0 : FTabela.Count();
}

int TTabelaModel::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(FTabela.Campos().size());
}

QVariant TTabelaModel::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= FTabela.Count() || indice.column() >= columnCount())
    return {};
  const TDefCampo& campo = FTabela.Campos()[indice.column()];
  const QVariant v = FTabela.ValorEm(indice.row(), indice.column());
  if (papel == Qt::TextAlignmentRole) {
    const bool numero = campo.Tipo == TTipoCampoTabela::ftInteger ||
                        campo.Tipo == TTipoCampoTabela::ftCurrency ||
                        campo.Tipo == TTipoCampoTabela::ftFloat;
    return QVariant::fromValue(
        Qt::Alignment((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  if (papel != Qt::DisplayRole || !v.isValid()) return {};
  if (const TColuna* c = Coluna(indice.column()); c && !c->Significados.isEmpty()) {
    const int codigo = v.toInt();
    // With two meanings, code 1 shows the second; code 2 is out of range and shows as the number
    // itself.
    return codigo >= 0 && codigo < c->Significados.size() ? c->Significados[codigo] : v;
  }
  switch (campo.Tipo) {
    case TTipoCampoTabela::ftCurrency:
      // Stored 123456 is 12.3456 and shows as 12.35, with the locale's decimal separator.
      return QLocale().toString(v.toLongLong() / 10000.0, 'f', 2);
    case TTipoCampoTabela::ftDate:
      return v.toDate().toString("dd/MM/yyyy");
    case TTipoCampoTabela::ftBoolean:
      return v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
      return v;
  }
}

QVariant TTabelaModel::headerData(int secao, Qt::Orientation o, int papel) const {
  if (papel != Qt::DisplayRole) return {};
  if (o == Qt::Horizontal && secao < columnCount()) {
    const TColuna* c = Coluna(secao);
    return c ? c->Rotulo : FTabela.Campos()[secao].Nome;
  }
  if (o == Qt::Vertical) return secao + 1;
  return {};
}

void TTabelaModel::DefinirColuna(const QString& campo, const QString& rotulo,
                                 const QStringList& significados) {
  // Lower-case keys match the look-up in Coluna; a repeated call replaces both caption and
  // meanings.
  FColunas.insert(campo.toLower(), {rotulo, significados});
  emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

const TTabelaModel::TColuna* TTabelaModel::Coluna(int secao) const {
  const auto it = FColunas.constFind(FTabela.Campos()[secao].Nome.toLower());
  return it == FColunas.constEnd() ? nullptr : &it.value();
}

}  // namespace balcao::app
