// Small behaviours the screens give their controls: upper-case entry,
// key-by-key character filters, Enter as Tab, closing a child window, and
// the state and municipality lists.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QFormLayout;
class QWidget;

namespace balcao::app {

// Turns what is typed or pasted into upper case without accents (the caret
// stays in place).
void Maiusculas(QLineEdit* edit);
void Maiusculas(QComboBox* combo);

// Refuses, key by key, printable characters for which `aceita` is false
// (backspace and other control keys always pass). Pasted text is not checked.
void FiltrarTeclas(QWidget* controle, std::function<bool(QChar)> aceita);

// Enter/Return in any control of `tela` moves the focus to the next control
// (the key is swallowed), except in the controls listed in `excecoes`; on a
// button it presses the button. Pop-up lists keep their own Enter.
void EnterComoTab(QWidget* tela, const std::vector<QWidget*>& excecoes = {});

// Runs `acao` when Enter/Return is pressed in `controle` (the key is swallowed).
void AoTeclarEnter(QWidget* controle, std::function<void()> acao);
// What the entries under `raiz` show (texts, choices, checked boxes), to tell
// whether the user changed anything since it was taken.
QStringList RetratoDosCampos(const QWidget* raiz);

// Closes the child window that holds `tela` (its sub-window in the main
// window's work area, or `tela` itself when it is a window of its own).
void FecharJanelaFilha(QWidget* tela);
// Esc anywhere in `tela` closes its child window.
void FecharComEsc(QWidget* tela);

// A scrolling page holding `conteudo`: a window too small for the form
// scrolls instead of cutting fields off.
QWidget* ComRolagem(QWidget* conteudo);
// Puts `a` and `b` side by side when there is room for both, one above the
// other otherwise, switching as the width changes.
QWidget* LadoALado(QWidget* a, QWidget* b);

// Gives the label columns of several forms one width, so that fields of
// stacked groups start at the same place.
void AlinharRotulos(const std::vector<QFormLayout*>& formularios);
// Keeps a short field about as wide as `caracteres` characters.
void LarguraEmCaracteres(QWidget* campo, int caracteres);

// The 27 state abbreviations, in alphabetical order.
const QStringList& Estados();

struct TMunicipio {
  QString CodigoIBGE;
  QString UF;
  QString Nome;  // upper case, without accents
};
// The municipalities of a state, sorted by name (from the program's own list).
std::vector<TMunicipio> MunicipiosDoEstado(const QString& uf);
// Fills an editable city choice with the names of the state's municipalities
// and empties it: a city of another state never stays chosen.
void PreencherCidades(QComboBox* cidade, const QString& uf);

}  // namespace balcao::app

namespace balcao::app {

// Text of a masked edit, or empty when no character was typed into it.
QString TextoMascarado(const QLineEdit* edit);

// Input mask of a CNPJ: the first twelve positions take digits or letters
// (shown in capitals, as the alphanumeric CNPJ has them), the two check
// digits only digits.
inline constexpr char kMascaraCNPJ[] = ">NN.NNN.NNN/NNNN-99;_";

}  // namespace balcao::app
