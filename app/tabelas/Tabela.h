// In-memory table with XML data-packet files: the engine behind the local
// tables in the `dados` folder. QtCore only; no widgets.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace balcao::app {

// Error of the table engine (unreadable file, unknown field, bad value).
class ETabela : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TTipoCampoTabela { ftInteger, ftString, ftCurrency, ftFloat, ftDate, ftBoolean };

struct TDefCampo {
  QString Nome;
  TTipoCampoTabela Tipo = TTipoCampoTabela::ftString;
  int Tamanho = 0;  // width of a text field, in characters
  bool operator==(const TDefCampo&) const = default;
};

using TDefCampos = std::vector<TDefCampo>;
using TLinhaTabela = std::vector<QVariant>;
// Rows are shared and never changed in place (a changed row is a new one):
// tables opened from the same bytes share them, and a save tells a row
// nobody touched by its pointer.
using TLinhasTabela = std::vector<std::shared_ptr<const TLinhaTabela>>;

enum class TEstadoTabela { dsInactive, dsBrowse, dsInsert, dsEdit };

// Values are held in a QVariant whose type follows the field:
//   integer -> int, text -> QString, money -> qlonglong (ten-thousandths),
//   float -> double, date -> QDate, boolean -> bool; an invalid QVariant is null.
class TTabela {
 public:
  TTabela() = default;

  // Field list. DefinirCampos empties the table and opens it (CreateDataSet).
  void DefinirCampos(const TDefCampos& campos);
  const TDefCampos& Campos() const { return FCampos; }
  bool TemCampos() const { return !FCampos.empty(); }
  // Field names are matched ignoring letter case.
  bool TemCampo(const QString& nome) const { return BuscarCampo(nome) >= 0; }
  // Index of a field; ETabela naming the field when there is none.
  int IndiceCampo(const QString& nome) const;
  TEstadoTabela Estado() const { return FEstado; }
  bool Ativa() const { return FEstado != TEstadoTabela::dsInactive; }
  void Fechar();

  // Files. Carregar replaces the field list and the rows with the file's
  // current content; on any error the table keeps what it had.
  void Carregar(const QString& arquivo);
  // Writes the current rows as plain rows (no change log), replacing the
  // file atomically; `quebrarLinhas` puts a CR LF between tags (the form
  // the local tables are kept in, see ComQuebrasDeLinha).
  void Salvar(const QString& arquivo, bool quebrarLinhas = false) const;
  // The data packet text Salvar writes (before any line breaks).
  QByteArray ComoDataPacket() const;

  // Rows seen through the filter, and the cursor over them.
  int Count() const { return static_cast<int>(FVisiveis.size()); }
  int RecNo() const { return FCursor; }  // 0-based, -1 when empty
  bool IsEmpty() const { return FVisiveis.empty(); }
  void First();
  void Next();
  bool Eof() const { return FCursor < 0 || FCursor >= Count(); }
  void IrPara(int recno);

  // Current record (the pending buffer while inserting or editing).
  QVariant Valor(const QString& campo) const;
  QVariant ValorEm(int recno, int campo) const;
  // Stores a value converted to the field's type; text is cut to the width.
  void SetValor(const QString& campo, const QVariant& valor);
  QString AsString(const QString& campo) const;
  int AsInteger(const QString& campo) const;
  qlonglong AsMoeda(const QString& campo) const;  // ten-thousandths
  double AsFloat(const QString& campo) const;
  bool AsBoolean(const QString& campo) const;

  // Editing.
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // Filters and look-ups.
  using TFiltro = std::function<bool(const TTabela&, int linha)>;
  void Filtrar(TFiltro filtro);
  void RemoverFiltro();
  bool Filtrado() const { return static_cast<bool>(FFiltro); }
  // Value of a field in a row of the whole table (filter ignored).
  QVariant ValorLinha(int linha, int campo) const { return FLinhas.at(linha)->at(campo); }
  int TotalLinhas() const { return static_cast<int>(FLinhas.size()); }
  // Moves to the first visible row whose field equals `valor`.
  bool Localizar(const QString& campo, const QVariant& valor);
  // Field `resultado` of the first row (whole table) whose `chave` equals `valor`;
  // null when none.
  QVariant Lookup(const QString& chave, const QVariant& valor, const QString& resultado) const;
  // Aggregates: maximum over every row (null when none has a value) and sum
  // of a numeric field over the visible rows.
  QVariant Maximo(const QString& campo) const;
  double Soma(const QString& campo) const;

  // Called after every change of the rows, the filter or the field list.
  std::function<void()> OnMudanca;

  static QVariant Converter(const TDefCampo& campo, const QVariant& valor);

 private:
  int BuscarCampo(const QString& nome) const;
  void Refiltrar(int linhaPreferida = -1);
  void Avisar() const;
  void ExigirAtiva() const;
  const std::vector<QVariant>& LinhaCorrente() const;
  QByteArray Cabecalho() const;                     // the data packet up to its first row
  QString LinhaComoTexto(std::size_t linha) const;  // its <ROW/> element

  TDefCampos FCampos;
  TLinhasTabela FLinhas;
  std::vector<int> FVisiveis;  // indices into FLinhas
  int FCursor = -1;
  TEstadoTabela FEstado = TEstadoTabela::dsInactive;
  std::vector<QVariant> FBuffer;
  int FLinhaEditada = -1;  // row of FLinhas the pending edit replaces
  TFiltro FFiltro;
};

// Writes `dados` to `arquivo` so that a crash never leaves a damaged file
// (balcao::GravarArquivoAtomico); ETabela with the reason when it fails.
void GravarArquivoAtomico(const QString& arquivo, const QByteArray& dados);

}  // namespace balcao::app
