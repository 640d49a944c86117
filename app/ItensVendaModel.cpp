/*
 * Holds the lines of the sale and keeps each line's product, quantity and total in step as cells
 * are edited. An edit enters through setData, which sends a code to the lookup function given at
 * construction and a quantity to the parser; the line is then recalculated and the views are told
 * before the signals for totals and messages go out. Lines whose code found nothing stay in the
 * grid but are left out of Itens().
 */
#include "app/ItensVendaModel.h"

#include <QLocale>

namespace balcao::app {

namespace {

QString Dinheiro(Currency valor) {
  return QLocale().toString(valor.ToDouble(), 'f', 2);
}

// A quantity without the zeros after its last significant decimal.
QString Quantidade(Currency q) {
  // Four decimals are written first, then trimmed: 1.5000 ends as 1.5 and 10.0000 as 10. Trimming
  // stops at the decimal separator, so the zeros of the whole part survive.
  QString t = QLocale().toString(q.ToDouble(), 'f', 4);
  const QChar ponto = QLocale().decimalPoint().at(0);
  if (t.contains(ponto)) {
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith(ponto)) t.chop(1);
  }
  return t;
}

// The quantity typed, in the user's locale or with a plain decimal point.
std::optional<double> LerQuantidade(const QString& texto) {
  bool ok = false;
  // The locale goes first, so its grouping wins: where the comma is the decimal sign, "1.500"
  // reads as 1500, while "1.5" is refused there and read as one and a half by the C locale.
  double v = QLocale().toDouble(texto, &ok);
  if (!ok) v = QLocale::c().toDouble(texto, &ok);
  if (!ok) return std::nullopt;
  return v;
}

void Recalcular(TItemVenda& item) {
  // The line total is rounded to cents here, so a sum of lines agrees with what the grid shows:
  // 0.333 x 9.99 = 3.32667 becomes 3.33.
  item.valor_total = item.qtd.Multiply(item.valor_un).Round(2);
}

}  // namespace

TItensVendaModel::TItensVendaModel(TProcurar procurar, QObject* pai)
    : QAbstractTableModel(pai), FProcurar(std::move(procurar)) {}

int TItensVendaModel::rowCount(const QModelIndex& pai) const {
  // A table has no child rows, so a valid parent must answer 0.
  return pai.isValid() ? 0 : static_cast<int>(FLinhas.size());
}

int TItensVendaModel::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : ccNCM + 1;
}

QVariant TItensVendaModel::headerData(int secao, Qt::Orientation o, int papel) const {
  if (papel != Qt::DisplayRole) return {};
  if (o == Qt::Vertical) return secao + 1;
  static const char* const titulos[] = {"Código", "Descrição do Produto", "UN",   "Valor UN",
                                        "QTD",    "Valor Total",          "CFOP", "NCM"};
  return secao >= 0 && secao <= ccNCM ? QString::fromUtf8(titulos[secao]) : QVariant();
}

Qt::ItemFlags TItensVendaModel::flags(const QModelIndex& indice) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(indice);
  // The other columns come from the product or are calculated, so they stay read-only.
  if (indice.column() == ccCodigo || indice.column() == ccQtd) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TItensVendaModel::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const TLinha& l = FLinhas[indice.row()];
  if (papel == Qt::TextAlignmentRole) {
    const int c = indice.column();
    return c == ccValorUN || c == ccQtd || c == ccValorTotal
               ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
               : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
  }
  // The edit role shares the display text, so an editor opens on the quantity already formatted as
  // the parser can read it back.
  if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
  const TItemVenda& i = l.item;
  // A line without a product shows only what was typed in it.
  if (!l.encontrado && indice.column() != ccCodigo && papel == Qt::DisplayRole) return {};
  switch (indice.column()) {
    case ccCodigo:
      return l.codigo;
    case ccDescricao:
      return l.encontrado ? QString::fromStdString(i.nome_produto) : QString();
    case ccUN:
      return l.encontrado ? QString::fromStdString(i.un) : QString();
    case ccValorUN:
      return Dinheiro(i.valor_un);
    case ccQtd:
      return Quantidade(i.qtd);
    case ccValorTotal:
      return Dinheiro(i.valor_total);
    case ccCFOP:
      return l.encontrado ? QString::fromStdString(i.cfop) : QString();
    case ccNCM:
      return l.encontrado ? QString::fromStdString(i.ncm) : QString();
    default:
      return {};
  }
}

bool TItensVendaModel::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  if (!indice.isValid() || papel != Qt::EditRole || indice.row() >= rowCount()) return false;
  if (indice.column() == ccCodigo) return DefinirCodigo(indice.row(), valor.toString());
  if (indice.column() == ccQtd) return DefinirQuantidade(indice.row(), valor.toString());
  return false;
}

bool TItensVendaModel::DefinirCodigo(int linha, const QString& texto) {
  TLinha& l = FLinhas[linha];
  const QString codigo = texto.trimmed();
  // Confirming a cell without changing its code must not reset the quantity to 1. A code that
  // found nothing is looked up again, as the product may exist by now.
  if (codigo == l.codigo && (l.encontrado || codigo.isEmpty())) return true;  // unchanged
  l.codigo = codigo;
  if (codigo.isEmpty()) {
    AvisarLinha(linha);
    return true;
  }
  std::optional<TItemVenda> item = FProcurar(codigo, EhCodigoDeBarras(codigo));
  if (!item) {
    // The typed text stays; nothing of another product stays beside it.
    l.encontrado = false;
    l.item = TItemVenda();
    AvisarLinha(linha);
    emit ValoresMudaram();
    emit Aviso(QString::fromUtf8("Código Não Encontrado!"));
    // True although nothing was found: the typed code was stored, and LinhaSemProduto can point to
    // it.
    return true;
  }
  l.encontrado = true;
  l.item = *item;
  // Whatever quantity the lookup returned is replaced by one unit, and the total must be
  // recalculated after that.
  l.item.qtd = Currency(1);
  Recalcular(l.item);
  AvisarLinha(linha);
  emit ValoresMudaram();
  // Emitted last, when the line and the totals are up to date. A slot that adds a line may
  // reallocate FLinhas, so `l` must not be used after this.
  emit ProdutoLancado(linha);
  return true;
}

bool TItensVendaModel::DefinirQuantidade(int linha, const QString& texto) {
  TLinha& l = FLinhas[linha];
  const QString t = texto.trimmed();
  // A blank quantity counts as one unit. Unreadable text returns false and leaves the line as it
  // was; zero is accepted and gives a total of zero.
  std::optional<double> q = t.isEmpty() ? std::optional<double>(1) : LerQuantidade(t);
  if (!q) {
    emit Aviso(QString::fromUtf8("Quantidade inválida!"));
    return false;
  }
  if (*q < 0) {
    // Back to one unit, and the line's total with it.
    l.item.qtd = Currency(1);
    Recalcular(l.item);
    AvisarLinha(linha);
    emit ValoresMudaram();
    emit Aviso(QString::fromUtf8("Quantidade não pode ser menor que 0!"));
    return true;
  }
  // Kept to the four decimals that the grid can show, so 0.33333 is stored and charged as 0.3333.
  l.item.qtd = Currency::FromDouble(*q).Round(4);
  Recalcular(l.item);
  AvisarLinha(linha);
  emit ValoresMudaram();
  return true;
}

void TItensVendaModel::AvisarLinha(int linha) {
  // The whole row is announced because a code fills nearly every column and a quantity also
  // changes the total.
  emit dataChanged(index(linha, 0), index(linha, ccNCM));
}

int TItensVendaModel::Incluir() {
  const int linha = rowCount();
  // Qt needs the row announced before the vector grows. No totals signal follows, since an empty
  // line adds nothing to Itens().
  beginInsertRows({}, linha, linha);
  FLinhas.push_back({});
  endInsertRows();
  return linha;
}

void TItensVendaModel::Excluir(int linha) {
  // An out-of-range row, such as -1 for no selection, is ignored.
  if (linha < 0 || linha >= rowCount()) return;
  beginRemoveRows({}, linha, linha);
  FLinhas.erase(FLinhas.begin() + linha);
  endRemoveRows();
  emit ValoresMudaram();
}

void TItensVendaModel::Limpar() {
  beginResetModel();
  FLinhas.clear();
  endResetModel();
  emit ValoresMudaram();
}

void TItensVendaModel::Preencher(int linha, const TItemVenda& item) {
  if (linha < 0 || linha >= rowCount()) return;
  TLinha& l = FLinhas[linha];
  // Storing the product's own code makes a later confirmation of the same text count as unchanged.
  // ProdutoLancado is not emitted on this path, so the caller must do whatever should follow a
  // product entry.
  l.codigo = QString::number(item.codigo_produto);
  l.encontrado = true;
  l.item = item;
  l.item.qtd = Currency(1);
  Recalcular(l.item);
  AvisarLinha(linha);
  emit ValoresMudaram();
}

std::vector<TItemVenda> TItensVendaModel::Itens() const {
  std::vector<TItemVenda> itens;
  for (const TLinha& l : FLinhas)
    if (l.encontrado) itens.push_back(l.item);
  return itens;
}

int TItensVendaModel::LinhaSemProduto() const {
  // Blank lines are passed over, so an empty line waiting for its next code is not reported.
  for (size_t i = 0; i < FLinhas.size(); ++i)
    if (!FLinhas[i].encontrado && !FLinhas[i].codigo.isEmpty()) return static_cast<int>(i);
  return -1;
}

}  // namespace balcao::app
