/*
 * Cleans typed text and runs a money entry. RegraDeTexto rewrites an edit through TextoDaEntrada
 * after each user change. TEditMoeda holds the amount in FCentavos as whole cents and writes its
 * text from it in SetCentavos; keys shift digits, while paste, drop and middle click go through
 * Colar and LerValor. These handlers replace QLineEdit's own editing because a change made
 * directly to the text would leave FCentavos behind.
 */
#include "app/Entradas.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>

#include "app/Mensagens.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

bool CaractereDeTexto(QChar c) {
  return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

bool CaractereDeEmail(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
         QStringLiteral("@._-+").contains(c);
}

QString TextoDaEntrada(const QString& texto, bool maiusculas, const TCaracteresAceitos& aceitos) {
  // The table's own list first, so that typed text and text the screens
  // clean on saving agree; then marks the list does not know ("ñ").
  const QString decomposto = SemAcentos(texto).normalized(QString::NormalizationForm_D);
  QString r;
  r.reserve(decomposto.size());
  // Decomposed, "ñ" is "n" plus a combining mark; dropping the mark leaves the plain letter.
  for (QChar c : decomposto)
    if (c.category() != QChar::Mark_NonSpacing) r += c;
  r = r.normalized(QString::NormalizationForm_C);
  if (maiusculas) r = r.toUpper();
  if (!aceitos) return r;
  QString filtrado;
  filtrado.reserve(r.size());
  for (QChar c : r)
    if (aceitos(c)) filtrado += c;
  return filtrado;
}

void RegraDeTexto(QLineEdit* edit, bool maiusculas, TCaracteresAceitos aceitos) {
  // textEdited fires for user changes only, so the setText below does not call this again, and
  // text set by the program is not cleaned.
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [edit, maiusculas, aceitos = std::move(aceitos)](const QString& t) {
                     const QString novo = TextoDaEntrada(t, maiusculas, aceitos);
                     if (novo == t) return;
                     // The caret goes after what remains of the text to its left: with "#"
                     // refused, "ab#" before the caret becomes "ab" and gives position 2. It is
                     // worked out before setText, which moves the caret to the end.
                     const int pos =
                         TextoDaEntrada(t.left(edit->cursorPosition()), maiusculas, aceitos).size();
                     edit->setText(novo);
                     edit->setCursorPosition(pos);
                   });
}

void LimitarAoCampo(QLineEdit* edit, const TDefCampos& campos, const QString& campo) {
  for (const TDefCampo& c : campos)
    if (c.Nome.compare(campo, Qt::CaseInsensitive) == 0 && c.Tamanho > 0) {
      edit->setMaxLength(c.Tamanho);
      return;
    }
  // Also reached when the field exists but has no positive width.
  throw ETabela(QString::fromUtf8("Campo '%1' não encontrado").arg(campo).toStdString());
}

TEditMoeda::TEditMoeda(QWidget* pai) : QLineEdit(pai) {
  setAlignment(Qt::AlignRight);
  // Composed input would arrive outside keyPressEvent and change the text without FCentavos.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  SetCentavos(0);
}

QString TEditMoeda::Formatar(qlonglong centavos) {
  const QLocale loc;
  // The remainder is padded to two digits: 1234567 gives "12.345,67" in the Brazilian locale and 5
  // gives "0,05". The amount must not be negative, since the remainder would keep its sign.
  return loc.toString(centavos / 100) + loc.decimalPoint() +
         QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
}

// Does not check the range; the callers in this class keep to 0 through kMaximo.
void TEditMoeda::SetCentavos(qlonglong centavos) {
  FCentavos = centavos;
  setText(Formatar(centavos));
  setCursorPosition(text().size());
}

std::optional<qlonglong> TEditMoeda::LerValor(const QString& texto, QString* motivo) {
  const QLocale loc;
  auto recusar = [&](const QString& m) -> std::optional<qlonglong> {
    if (motivo) *motivo = m;
    return std::nullopt;
  };
  QString t = texto;
  for (const QString& s : {loc.currencySymbol(), QStringLiteral("R$")}) t = StrTran(t, s, "");
  t = RetirarCaracteres(t, QStringLiteral(" \t\r\n") + QChar(0xA0) + QChar(0x202F));
  const QString naoNumerico =
      QString::fromUtf8("'%1' não é um valor numérico válido.").arg(texto.trimmed());
  if (t.isEmpty()) return recusar(naoNumerico);
  if (t.startsWith('-') || t.startsWith(loc.negativeSign()))
    return recusar(QString::fromUtf8("não pode ser negativo."));
  const QString decimal = loc.decimalPoint();
  if (t.count(decimal) > 1) return recusar(naoNumerico);
  const int p = t.indexOf(decimal);
  QString inteira = p < 0 ? t : t.left(p);
  const QString fracao = p < 0 ? QString() : t.mid(p + decimal.size());
  inteira = StrTran(inteira, loc.groupSeparator(), "");
  auto soDigitos = [](const QString& s) {
    for (QChar c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (!soDigitos(inteira) || !soDigitos(fracao) || (inteira.isEmpty() && fracao.isEmpty()))
    return recusar(naoNumerico);
  if (fracao.size() > 2) return recusar(QString::fromUtf8("aceita no máximo duas casas decimais."));
  while (inteira.startsWith('0')) inteira.remove(0, 1);
  const QString maximo = QString::fromUtf8("não pode passar de %1.").arg(Formatar(kMaximo));
  // With leading zeros gone, eleven digits are all kMaximo allows; longer numbers stop here,
  // before the conversion could overflow.
  if (inteira.size() > 11) return recusar(maximo);
  // In the Brazilian locale "1.234,5" arrives as "1234" and "5"; the fraction is filled to "50",
  // giving 123450 cents. An empty integer part counts as zero.
  const qlonglong centavos =
      inteira.toLongLong() * 100 + QString(fracao).leftJustified(2, '0').toLongLong();
  if (centavos > kMaximo) return recusar(maximo);
  return centavos;
}

void TEditMoeda::Colar(const QString& texto) {
  QString motivo;
  if (const auto valor = LerValor(texto, &motivo)) {
    SetCentavos(*valor);
    return;
  }
  // The old amount stays. The message starts with the accessible name, so the screen has to set
  // one.
  Mensagem(this, QString::fromUtf8("%1: %2").arg(accessibleName(), motivo));
}

void TEditMoeda::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    Colar(QApplication::clipboard()->text());
    return;
  }
  if (e->matches(QKeySequence::Cut)) {
    if (hasSelectedText()) {
      copy();
      SetCentavos(0);
    }
    return;
  }
  if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return;
  if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
    // A selection stands for the whole amount, whatever part is marked. Otherwise the last digit
    // drops out: 1234 / 10 = 123 turns "12,34" into "1,23".
    SetCentavos(hasSelectedText() ? 0 : FCentavos / 10);
    return;
  }
  const QString t = e->text();
  if (t.size() == 1 && t[0].isPrint() &&
      !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    if (t[0] >= '0' && t[0] <= '9') {
      const qlonglong base = hasSelectedText() ? 0 : FCentavos;
      // A new digit moves the others left: 123 and "4" give 123 * 10 + 4 = 1234.
      const qlonglong novo = base * 10 + (t[0].unicode() - '0');
      if (novo <= kMaximo)
        SetCentavos(novo);
      else
        QApplication::beep();
    }
    return;  // anything else printable is refused
  }
  QLineEdit::keyPressEvent(e);
}

void TEditMoeda::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  // The standard actions are found by object name. Disconnecting them drops QLineEdit's own slots,
  // which would edit the text directly, while their enabled state stays as the menu set it.
  for (QAction* a : menu->actions()) {
    const QString nome = a->objectName();
    if (nome == "edit-undo" || nome == "edit-redo") {
      a->setVisible(false);
    } else if (nome == "edit-paste") {
      a->disconnect();
      connect(a, &QAction::triggered, this, [this] { Colar(QApplication::clipboard()->text()); });
    } else if (nome == "edit-cut" || nome == "edit-delete") {
      a->disconnect();
      const bool corta = nome == "edit-cut";
      connect(a, &QAction::triggered, this, [this, corta] {
        if (corta) copy();
        SetCentavos(0);
      });
    }
  }
  menu->exec(e->globalPos());
  delete menu;
}

void TEditMoeda::mouseReleaseEvent(QMouseEvent* e) {
  QClipboard* area = QApplication::clipboard();
  // Middle click pastes the selection on platforms that have one, such as X11, so it has to pass
  // through Colar too.
  if (e->button() == Qt::MiddleButton && area->supportsSelection()) {
    Colar(area->text(QClipboard::Selection));
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TEditMoeda::dropEvent(QDropEvent* e) {
  if (e->mimeData()->hasText()) {
    Colar(e->mimeData()->text());
    e->acceptProposedAction();
  }
}

}  // namespace balcao::app
