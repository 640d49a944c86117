/*
 * Runs a registration screen over one table kept in a file, leaving the fields themselves to
 * subclasses. The grid shows Tabela through FModelo; opening a row moves the table to it and loads
 * the entries, and Salvar copies them back, posts the record and writes the file. Whether
 * btnIncluir is enabled doubles as the screen's mode: enabled while browsing, disabled while a row
 * is being added or edited. HabilitaBotoes switches between the two modes, and FRetrato holds the
 * entries as they were on entering the second, so that TemAlteracoes can tell whether anything
 * would be lost.
 */
#include "app/FrmCadastro.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/Entradas.h"
#include "app/Mensagens.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

// The table is not opened here because its fields and file name come from pure virtual methods,
// which cannot be dispatched to a subclass during base construction; showEvent does it later.
// `codigo` and `nome` are created without a parent and wait for the subclass to place them in a
// layout.
TFrmCadastro::TFrmCadastro(const QString& titulo, const QString& grupo1Titulo,
                           const QString& grupo2Titulo, QWidget* pai)
    : QWidget(pai) {
  setWindowTitle(titulo);
  auto* raiz = new QVBoxLayout(this);
  lblTitulo = new QLabel(titulo, this);
  lblTitulo->setObjectName("lblTitulo");
  QFont f = lblTitulo->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  lblTitulo->setFont(f);
  lblTitulo->setStyleSheet("background:#2e5e4e; color:white; padding:6px;");
  raiz->addWidget(lblTitulo);

  PageControl = new QTabWidget(this);
  raiz->addWidget(PageControl, 1);

  // "Pesquisar"
  tabPesquisar = new QWidget;
  auto* lp = new QVBoxLayout(tabPesquisar);
  auto* linha = new QHBoxLayout;
  rgPesquisa = new TRadioGroup("Pesquisar por:", {"Código", "Nome"}, 1, tabPesquisar);
  txtPesquisa = new QLineEdit(tabPesquisar);
  txtPesquisa->setObjectName("txtPesquisa");
  Maiusculas(txtPesquisa);
  // The selected item is looked up at each key, so the digits-only rule follows the radio group
  // without reinstalling the filter.
  FiltrarTeclas(txtPesquisa,
                [this](QChar c) { return rgPesquisa->ItemIndex() != 0 || c.isDigit(); });
  btnPesquisar = new QPushButton("Pesquisar", tabPesquisar);
  linha->addWidget(rgPesquisa);
  linha->addWidget(txtPesquisa, 1);
  linha->addWidget(btnPesquisar);
  lp->addLayout(linha);
  grid = new QTableView(tabPesquisar);
  FModelo = new TTabelaModel(Tabela, this);
  grid->setModel(FModelo);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  // Columns as wide as their captions and values, after every change of the rows.
  connect(FModelo, &QAbstractItemModel::modelReset, grid, &QTableView::resizeColumnsToContents);
  grid->setTabKeyNavigation(false);  // Tab leaves the grid, arrows move in it
  AoTeclarEnter(grid, [this] { AbrirLinha(grid->currentIndex()); });
  lp->addWidget(grid, 1);
  PageControl->addTab(tabPesquisar, "Pesquisar");

  // "Cadastrar"
  tabCadastrar = new QWidget;
  auto* formulario = new QWidget;
  auto* lc = new QVBoxLayout(formulario);
  auto* botoes = new QHBoxLayout;
  btnIncluir = new QPushButton("INCLUIR");
  btnEditar = new QPushButton("EDITAR");
  btnCancelar = new QPushButton("CANCELAR");
  btnSalvar = new QPushButton("SALVAR");
  btnExcluir = new QPushButton("EXCLUIR");
  for (QPushButton* b : {btnIncluir, btnEditar, btnCancelar, btnSalvar, btnExcluir})
    botoes->addWidget(b);
  botoes->addStretch();
  lc->addLayout(botoes);
  grupo1 = new QGroupBox(grupo1Titulo, tabCadastrar);
  grupo2 = new QGroupBox(grupo2Titulo, tabCadastrar);
  lc->addWidget(LadoALado(grupo1, grupo2));
  lc->addStretch();
  auto* pagina = new QVBoxLayout(tabCadastrar);
  pagina->setContentsMargins(0, 0, 0, 0);
  pagina->addWidget(ComRolagem(formulario));
  PageControl->addTab(tabCadastrar, "Cadastrar");

  codigo = new QLineEdit;
  codigo->setObjectName("codigo");
  codigo->setEnabled(false);
  nome = new QLineEdit;
  nome->setObjectName("nome");
  RegraDeTexto(nome, true, CaractereDeTexto);

  // Browsing mode: these four are off while INCLUIR, EDITAR and EXCLUIR are on. HabilitaBotoes
  // only inverts each state, so this starting pattern must be right.
  btnCancelar->setEnabled(false);
  btnSalvar->setEnabled(false);
  grupo1->setEnabled(false);
  grupo2->setEnabled(false);

  connect(btnIncluir, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Incluir(); }); });
  connect(btnEditar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Editar(); }); });
  connect(btnCancelar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Cancelar(); }); });
  connect(btnSalvar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Salvar(); }); });
  connect(btnExcluir, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Excluir(); }); });
  connect(btnPesquisar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Pesquisar(); }); });
  connect(txtPesquisa, &QLineEdit::returnPressed, this,
          [this] { Protegido(this, [this] { Pesquisar(); }); });
  connect(rgPesquisa, &TRadioGroup::Mudou, this, [this](int i) {
    // Text typed for a search by name may hold letters that a search by code does not accept.
    if (i == 0) {
      txtPesquisa->clear();
      txtPesquisa->setFocus();
    }
  });
  connect(grid, &QTableView::doubleClicked, this, &TFrmCadastro::AbrirLinha);
}

void TFrmCadastro::AbrirLinha(const QModelIndex& linha) {
  Protegido(this, [this, linha] {
    if (!btnIncluir->isEnabled() || !linha.isValid()) return;  // a row is being edited
    // The grid's row number is used directly as the table position; SelecionarLinhaCorrente relies
    // on the same match the other way round.
    Tabela.IrPara(linha.row());
    PageControl->setCurrentWidget(tabCadastrar);
    carregaEdits();
  });
}

void TFrmCadastro::DefinirColunas(
    std::initializer_list<std::pair<const char*, const char*>> colunas) {
  for (const auto& [campo, rotulo] : colunas)
    FModelo->DefinirColuna(campo, QString::fromUtf8(rotulo));
}

bool TFrmCadastro::TemAlteracoes() const {
  return !btnIncluir->isEnabled() && RetratoDosCampos(tabCadastrar) != FRetrato;
}

// The grid must let go of the table before the table goes away.
TFrmCadastro::~TFrmCadastro() {
  // Tabela is a member and is destroyed before the QWidget base deletes its children. Left to its
  // parent, the model would outlive the table it refers to.
  grid->setModel(nullptr);
  delete FModelo;
}

void TFrmCadastro::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the window reappears; opening the table again would disturb a
  // row being edited.
  if (FMostrada) return;
  FMostrada = true;
  // Every field exists by now, the screen's own ones included.
  EnterComoTab(this, {txtPesquisa, grid});
  Protegido(this, [this] { FormShow(); });
}

void TFrmCadastro::FormShow() {
  AbrirTabela(Tabela, ArquivoTabela(), CamposTabela());
  AposAbrir();
  PageControl->setCurrentWidget(tabPesquisar);
}

void TFrmCadastro::closeEvent(QCloseEvent* e) {
  if (TemAlteracoes() && !Pergunta(this, QString::fromUtf8("Descartar as alterações?"))) {
    e->ignore();
    return;
  }
  if (!btnIncluir->isEnabled()) Tabela.Cancel();
  QWidget::closeEvent(e);
}

// Inverts every state instead of setting it, so it must run exactly once on entering the add or
// edit mode and once on leaving it; a second call would undo the first.
void TFrmCadastro::HabilitaBotoes() {
  for (QWidget* w : std::initializer_list<QWidget*>{btnIncluir, btnEditar, btnCancelar, btnSalvar,
                                                    btnExcluir, grupo1, grupo2})
    w->setEnabled(!w->isEnabled());
}

void TFrmCadastro::Incluir() {
  Tabela.RemoverFiltro();
  // Clearing comes before the new code is set, or it would erase it. The snapshot below is taken
  // after that, so the generated code does not count as a change, and the focus comes last because
  // `nome` sits in a group that HabilitaBotoes has just enabled.
  LimpaEdits();
  codigo->setText(QString::number(GeraId(Tabela, "Codigo")));
  Tabela.Append();
  HabilitaBotoes();
  FRetrato = RetratoDosCampos(tabCadastrar);
  nome->setFocus();
}

// Looks among the filtered rows first and drops the filter only if that fails, so a record hidden
// by a later search can still be edited or deleted.
bool TFrmCadastro::LocalizarCodigo() {
  const QString c = codigo->text().trimmed();
  if (Tabela.Localizar("Codigo", c)) return true;
  Tabela.RemoverFiltro();
  return Tabela.Localizar("Codigo", c);
}

// Works on the record whose code is in the entries, not on the grid's selection. Cancelar and
// Salvar clear that code, so a row must be opened again before the next edit.
void TFrmCadastro::Editar() {
  if (codigo->text().trimmed().isEmpty()) {
    Mensagem(this, "Nenhum Registro Selecionado para Alteração");
    return;
  }
  if (!LocalizarCodigo()) {
    Mensagem(this, "Nenhum Registro Selecionado para Alteração");
    return;
  }
  Tabela.Edit();
  HabilitaBotoes();
  FRetrato = RetratoDosCampos(tabCadastrar);
  nome->setFocus();
}

void TFrmCadastro::Cancelar() {
  if (TemAlteracoes() && !Pergunta(this, QString::fromUtf8("Descartar as alterações?"))) return;
  Tabela.Cancel();
  HabilitaBotoes();
  LimpaEdits();
}

void TFrmCadastro::Salvar() {
  // A refusal returns with the table still in add or edit state and the entries untouched, so the
  // user can correct them and save again.
  if (!ConferirCampos()) return;
  GravarCampos();
  Tabela.Post();
  SalvarTabela(Tabela, ArquivoTabela());
  HabilitaBotoes();
  Mensagem(this, "Dados Gravados com sucesso!!");
  LimpaEdits();
}

void TFrmCadastro::Excluir() {
  if (codigo->text().trimmed().isEmpty() || !LocalizarCodigo()) {
    Mensagem(this, "Nenhum Registro Selecionado para ser Excluído!");
    return;
  }
  // Code and name are read from the row LocalizarCodigo moved to, which is the one Delete removes.
  // Passing both to one arg() call keeps a "%2" inside a code from being replaced.
  if (!Pergunta(this, QString::fromUtf8("Excluir o registro %1 - %2?")
                          .arg(Tabela.AsString("Codigo"), Tabela.AsString("Nome"))))
    return;
  Tabela.Delete();
  SalvarTabela(Tabela, ArquivoTabela());
  LimpaEdits();
  Mensagem(this, "Registro Excluído!");
  btnIncluir->setFocus();
}

void TFrmCadastro::Pesquisar() {
  Tabela.RemoverFiltro();
  const QString texto = txtPesquisa->text().trimmed().toUpper();
  // An empty search is how the user gets the full list back: the filter is already gone by now.
  if (texto.isEmpty()) {
    txtPesquisa->setFocus();
    return;
  }
  if (rgPesquisa->ItemIndex() == 1) {
    const int campo = Tabela.IndiceCampo("Nome");
    // Matches the start of the name without regard to case: "mar" becomes "MAR" and finds "Maria
    // Silva" but not "Ana Maria".
    Tabela.Filtrar([campo, texto](const TTabela& t, int l) {
      return t.ValorLinha(l, campo).toString().toUpper().startsWith(texto);
    });
    Tabela.First();
    SelecionarLinhaCorrente();
    return;
  }
  bool ok = false;
  // Comparing as numbers makes "007" find code 7. The conversion fails for letters and also for
  // values outside the range of int.
  const int numero = texto.toInt(&ok);
  if (!ok) {
    Mensagem(this, "Pesquisa por Código não pode conter Letras");
    txtPesquisa->setFocus();
    return;
  }
  const int campo = Tabela.IndiceCampo("Codigo");
  Tabela.Filtrar([campo, numero](const TTabela& t, int l) {
    const QVariant v = t.ValorLinha(l, campo);
    // An invalid QVariant converts to 0, so without the first test a search for 0 would match rows
    // that have no code.
    return v.isValid() && v.toInt() == numero;
  });
  if (Tabela.IsEmpty()) {
    Mensagem(this, "Código Não Encontrado!");
    return;
  }
  SelecionarLinhaCorrente();
}

void TFrmCadastro::SelecionarLinhaCorrente() {
  // A filter that matches nothing leaves no current row to select.
  if (Tabela.Eof()) return;
  grid->selectRow(Tabela.RecNo());
}

void TFrmCadastro::carregaEdits() {
  if (Tabela.Eof()) return;
  CarregarCampos();
}

}  // namespace balcao::app
