// The item lines of the sale being entered, as the sale screen's grid shows
// and edits them: a code typed into "Código" is looked up when the cell is
// confirmed (a bar code from 10 characters on, a product code below that),
// a quantity recomputes its line. No widgets; the messages for the user go
// out through `Aviso`.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/emissao/Venda.h"

namespace balcao::app {

class TItensVendaModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColuna { ccCodigo, ccDescricao, ccUN, ccValorUN, ccQtd, ccValorTotal, ccCFOP, ccNCM };

  // Finds the product of a code as typed: by bar code (`porEan`) or by
  // product code.
  using TProcurar = std::function<std::optional<TItemVenda>(const QString& codigo, bool porEan)>;

  explicit TItensVendaModel(TProcurar procurar, QObject* pai = nullptr);

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation o, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel = Qt::EditRole) override;

  // An empty line at the end; its row.
  int Incluir();
  void Excluir(int linha);
  void Limpar();
  // Puts one unit of `item` on the line (the code search window's choice).
  void Preencher(int linha, const TItemVenda& item);

  // The code typed on the line, and its product when one was found.
  QString CodigoDigitado(int linha) const { return FLinhas.at(linha).codigo; }
  bool TemProduto(int linha) const { return FLinhas.at(linha).encontrado; }
  const TItemVenda& Item(int linha) const { return FLinhas.at(linha).item; }
  // The lines that hold a product, in order.
  std::vector<TItemVenda> Itens() const;
  // The first line with a code typed but no product found; -1 when none.
  int LinhaSemProduto() const;

  // A code of 10 characters or more is a bar code.
  static bool EhCodigoDeBarras(const QString& codigo) { return codigo.trimmed().size() >= 10; }

 signals:
  // A message for the user (code not found, quantity refused).
  void Aviso(const QString& texto);
  // The line now holds a product found from its code.
  void ProdutoLancado(int linha);
  // The lines' values changed (the sale's totals must follow).
  void ValoresMudaram();

 private:
  struct TLinha {
    QString codigo;
    bool encontrado = false;
    TItemVenda item;  // quantity and total also without a product
  };
  bool DefinirCodigo(int linha, const QString& texto);
  bool DefinirQuantidade(int linha, const QString& texto);
  void AvisarLinha(int linha);

  TProcurar FProcurar;
  std::vector<TLinha> FLinhas;
};

}  // namespace balcao::app
