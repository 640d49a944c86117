/*
 * Gives the screens' controls shared behaviour, mostly through event filters that see a key before
 * the widget does and swallow it by returning true. A filter is a child of the widget or screen it
 * serves and is deleted with it. Qt asks the filter installed last first, so where two on one
 * control both handle Enter, the later one wins. The rest lays out forms, takes snapshots of their
 * contents and supplies states and cities, with the city list read once and kept.
 */
#include "app/Controles.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTextStream>
#include <map>

#include "app/Entradas.h"

// The municipality list is embedded in this static library; its resource must
// be registered by name.
static void IniciarRecursosBalcao() {
  // Kept outside the namespace: the macro declares a function that would otherwise be looked up
  // inside balcao::app and fail to link.
  Q_INIT_RESOURCE(balcao);
}

namespace balcao::app {

namespace {

class TFiltroTeclas : public QObject {
 public:
  TFiltroTeclas(QObject* pai, std::function<bool(QChar)> aceita)
      : QObject(pai), FAceita(std::move(aceita)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(ev);
      const QString t = k->text();
      if (!t.isEmpty() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : t)
          if (c.isPrint() && !FAceita(c)) return true;  // refused
      }
    }
    return QObject::eventFilter(obj, ev);
  }

 private:
  std::function<bool(QChar)> FAceita;
};

class TAoEnter : public QObject {
 public:
  TAoEnter(QObject* pai, std::function<void()> acao) : QObject(pai), FAcao(std::move(acao)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::KeyPress) {
      const int tecla = static_cast<QKeyEvent*>(ev)->key();
      if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        FAcao();
        return true;
      }
    }
    return QObject::eventFilter(obj, ev);
  }

 private:
  std::function<void()> FAcao;
};

// Two widgets in a row when the width allows, in a column otherwise.
class TLadoALado : public QWidget {
 public:
  TLadoALado(QWidget* a, QWidget* b) : FA(a), FB(b) {
    FLayout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->addWidget(a, 1, Qt::AlignTop);
    FLayout->addWidget(b, 1, Qt::AlignTop);
  }

  // As narrow as the wider of the two, so that a scrolling page hands this
  // its own width and the two go one above the other instead of scrolling sideways.
  QSize minimumSizeHint() const override {
    return {std::max(FA->minimumSizeHint().width(), FB->minimumSizeHint().width()),
            QWidget::minimumSizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // Side by side needs both minimum widths plus the gap: with 300 + 340 + 6 = 646 pixels, a
    // width of 645 already stacks the two.
    const int lado =
        FA->minimumSizeHint().width() + FB->minimumSizeHint().width() + FLayout->spacing();
    const auto direcao =
        e->size().width() >= lado ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (FLayout->direction() != direcao) FLayout->setDirection(direcao);
    QWidget::resizeEvent(e);
  }

 private:
  QWidget* FA;
  QWidget* FB;
  QBoxLayout* FLayout;
};

class TEnterComoTab : public QObject {
 public:
  TEnterComoTab(QWidget* tela, std::vector<QWidget*> excecoes)
      : QObject(tela), FTela(tela), FExcecoes(std::move(excecoes)) {}

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::KeyPress) {
      const auto* k = static_cast<QKeyEvent*>(ev);
      auto* w = qobject_cast<QWidget*>(obj);
      // A combo box's open list is a window of its own, so comparing windows leaves its Enter
      // alone.
      if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && w &&
          w->window() == FTela->window() &&
          std::find(FExcecoes.begin(), FExcecoes.end(), obj) == FExcecoes.end()) {
        if (auto* botao = qobject_cast<QAbstractButton*>(w)) {
          botao->click();
          return true;
        }
        QWidget* proximo = w->nextInFocusChain();
        // The focus chain is a ring through the whole window, so the walk skips hidden, disabled
        // and non-tab widgets and those outside this screen. Coming back to `w` ends it, and the
        // focus then stays where it was.
        while (proximo && proximo != w &&
               (!proximo->isEnabled() || !proximo->isVisible() ||
                !(proximo->focusPolicy() & Qt::TabFocus) || !FTela->isAncestorOf(proximo) ||
                w->isAncestorOf(proximo)))  // the edit inside a combo box is the same field
          proximo = proximo->nextInFocusChain();
        if (proximo) proximo->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
    return QObject::eventFilter(obj, ev);
  }

 private:
  QWidget* FTela;
  std::vector<QWidget*> FExcecoes;
};

}  // namespace

void Maiusculas(QLineEdit* edit) {
  RegraDeTexto(edit, true);
}

void Maiusculas(QComboBox* combo) {
  if (combo->lineEdit()) Maiusculas(combo->lineEdit());
}

void FiltrarTeclas(QWidget* controle, std::function<bool(QChar)> aceita) {
  QWidget* alvo = controle;
  if (auto* combo = qobject_cast<QComboBox*>(controle); combo && combo->lineEdit())
    alvo = combo->lineEdit();
  alvo->installEventFilter(new TFiltroTeclas(alvo, std::move(aceita)));
}

// Only the child widgets that exist at this moment get the filter, so call this once the screen is
// fully built.
void EnterComoTab(QWidget* tela, const std::vector<QWidget*>& excecoes) {
  auto* filtro = new TEnterComoTab(tela, excecoes);
  for (QWidget* w : tela->findChildren<QWidget*>()) w->installEventFilter(filtro);
}

void AoTeclarEnter(QWidget* controle, std::function<void()> acao) {
  controle->installEventFilter(new TAoEnter(controle, std::move(acao)));
}

// The values come in findChildren order without names, so two snapshots can be compared only while
// the screen keeps the same widgets.
QStringList RetratoDosCampos(const QWidget* raiz) {
  QStringList r;
  for (const QWidget* w : raiz->findChildren<QWidget*>()) {
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
      // The edit inside a combo box is left out because the combo reports the same text below.
      if (!qobject_cast<const QComboBox*>(e->parentWidget())) r << e->text();
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
      r << c->currentText();
    } else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) {
      r << (b->isChecked() ? "1" : "0");
    }
  }
  return r;
}

void FecharJanelaFilha(QWidget* tela) {
  // In the work area the parent is the QMdiSubWindow, and that is what has to close; otherwise the
  // cast gives null and the screen closes itself.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) {
    sub->close();
    return;
  }
  tela->close();
}

void FecharComEsc(QWidget* tela) {
  auto* atalho = new QShortcut(QKeySequence(Qt::Key_Escape), tela);
  // The default context covers the whole window, where several open screens would compete for Esc;
  // this one needs the focus inside `tela`.
  atalho->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(atalho, &QShortcut::activated, tela, [tela] { FecharJanelaFilha(tela); });
}

QWidget* ComRolagem(QWidget* conteudo) {
  auto* rolagem = new QScrollArea;
  // Lets the content follow the viewport's width, which is what makes a LadoALado inside it switch
  // direction.
  rolagem->setWidgetResizable(true);
  rolagem->setFrameShape(QFrame::NoFrame);
  rolagem->setWidget(conteudo);
  return rolagem;
}

QWidget* LadoALado(QWidget* a, QWidget* b) {
  return new TLadoALado(a, b);
}

void AlinharRotulos(const std::vector<QFormLayout*>& formularios) {
  std::vector<QWidget*> rotulos;
  int largura = 0;
  for (QFormLayout* f : formularios)
    for (int i = 0; i < f->rowCount(); ++i)
      if (QLayoutItem* item = f->itemAt(i, QFormLayout::LabelRole); item && item->widget()) {
        rotulos.push_back(item->widget());
        largura = std::max(largura, item->widget()->sizeHint().width());
      }
  // Applied only after all forms were measured: labels of 60, 85 and 72 pixels all get at least
  // 85.
  for (QWidget* r : rotulos) r->setMinimumWidth(largura);
}

void LarguraEmCaracteres(QWidget* campo, int caracteres) {
  const QFontMetrics fm(campo->font());
  campo->setMaximumWidth(fm.horizontalAdvance(QString(caracteres, '0')) + 40);
}

const QStringList& Estados() {
  static const QStringList ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                  "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                  "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
  return ufs;
}

std::vector<TMunicipio> MunicipiosDoEstado(const QString& uf) {
  // Read on the first call and kept until the program ends. The resource must be registered before
  // the open, or the open fails and the empty map stays for good.
  static const std::map<QString, std::vector<TMunicipio>> porEstado = [] {
    std::map<QString, std::vector<TMunicipio>> m;
    IniciarRecursosBalcao();
    QFile f(":/dados/municipios.csv");
    if (!f.open(QIODevice::ReadOnly)) return m;
    QTextStream in(&f);
    in.readLine();  // header
    while (!in.atEnd()) {
      const QStringList p = in.readLine().split(';');
      // The fields are code, state and name; a line with another number of fields is skipped.
      // Within a state the order is that of the file.
      if (p.size() == 3) m[p[1]].push_back({p[0], p[1], p[2]});
    }
    return m;
  }();
  const auto it = porEstado.find(uf.trimmed().toUpper());
  return it == porEstado.end() ? std::vector<TMunicipio>{} : it->second;
}

void PreencherCidades(QComboBox* cidade, const QString& uf) {
  QStringList nomes;
  for (const TMunicipio& m : MunicipiosDoEstado(uf)) nomes << m.Nome;
  // Listeners of the combo box hear nothing of the refill, so whatever depends on the chosen city
  // must be updated by the caller.
  const QSignalBlocker bloqueio(cidade);
  cidade->clear();
  cidade->addItems(nomes);
  // addItems selects the first entry of a combo box that was empty, so that choice is taken back.
  cidade->setCurrentIndex(-1);
  cidade->setEditText(QString());
}

}  // namespace balcao::app

namespace balcao::app {

QString TextoMascarado(const QLineEdit* edit) {
  const QString t = edit->text();
  // A masked edit returns its separators even when blank, for instance "()-", so only a letter or
  // digit counts as typed. The text comes back with its punctuation.
  for (QChar c : t)
    if (c.isLetterOrNumber()) return t;
  return {};
}

}  // namespace balcao::app
