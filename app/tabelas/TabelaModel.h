// Item model over a TTabela: the rows seen through its filter, one column
// per field. Feeds the grids of the screens.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

class TTabelaModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TTabelaModel(TTabela& tabela, QObject* pai = nullptr);
  ~TTabelaModel() override;

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;

  // Re-reads the table (called by the table after every change).
  void Recarregar();
  // The caption of a field's column (the field's own name when none is
  // given) and, for a coded integer field, the meaning shown for each code
  // (code i shows significados[i]).
  void DefinirColuna(const QString& campo, const QString& rotulo,
                     const QStringList& significados = {});

 private:
  struct TColuna {
    QString Rotulo;
    QStringList Significados;
  };
  const TColuna* Coluna(int secao) const;

  TTabela& FTabela;
  QHash<QString, TColuna> FColunas;  // by field name in lower case
};

}  // namespace balcao::app
