// Entries of the registration screens: what a typed or pasted text becomes,
// entries no longer than the stored field, and the money entry.
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>
#include <optional>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

// Which characters a text entry keeps.
using TCaracteresAceitos = std::function<bool(QChar)>;
// Printable ASCII (blank to "~"): what a name, address or district keeps
// once its accents are gone ("&", "-", "." and "/" included).
bool CaractereDeTexto(QChar c);
// Letters, digits and "@ . _ - +".
bool CaractereDeEmail(QChar c);

// The form an entry keeps: accented letters become their plain letters (the
// table's SemAcentos, then any other letter with a mark loses it), then
// upper case when asked, then characters `aceitos` refuses are dropped.
QString TextoDaEntrada(const QString& texto, bool maiusculas,
                       const TCaracteresAceitos& aceitos = {});
// Applies TextoDaEntrada to whatever is typed or pasted into `edit` (the
// caret keeps its place among the kept characters).
void RegraDeTexto(QLineEdit* edit, bool maiusculas, TCaracteresAceitos aceitos = {});

// Makes `edit` accept at most the width of the table field `campo`, so that
// nothing typed is cut when it is stored.
void LimitarAoCampo(QLineEdit* edit, const TDefCampos& campos, const QString& campo);

// The money entry ("VALOR"): digits shift in from the right as cents, a
// selection is replaced by what is typed, pasted or dropped text is read as
// the amount it shows ("10,00", "1.234,5", "R$ 7"), and a negative amount or
// one past `kMaximo` is refused with a message.
class TEditMoeda : public QLineEdit {
  Q_OBJECT
 public:
  // 99.999.999.999,99: the largest unit price an NFC-e item can carry.
  static constexpr qlonglong kMaximo = 9'999'999'999'999;

  explicit TEditMoeda(QWidget* pai = nullptr);
  qlonglong Centavos() const { return FCentavos; }
  void SetCentavos(qlonglong centavos);
  // The amount shown in the user's locale with two decimals and grouping.
  static QString Formatar(qlonglong centavos);
  // An amount as shown or pasted (locale separators, currency symbol and
  // blanks allowed, at most two decimals), or the reason it is refused.
  static std::optional<qlonglong> LerValor(const QString& texto, QString* motivo = nullptr);
  // Takes `texto` as a pasted amount: replaces the value or tells why not.
  void Colar(const QString& texto);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  qlonglong FCentavos = 0;
};

}  // namespace balcao::app
