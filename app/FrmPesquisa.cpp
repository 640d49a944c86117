/*
 * Searches the local clients or products by name and hands the chosen record to the caller. The
 * caller sets `pesquisade` before the first show, because FormShow picks the file by it (1 for
 * clients, anything else for products) and Confirmar picks the fields to copy. The grid shows
 * Tabela through FModelo, so filtering and moving in the table decide what Confirmar reads. The
 * result stays in the dialog's members, with `cancelou` set by the two buttons.
 */
#include "app/FrmPesquisa.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/Mensagens.h"
#include "app/tabelas/TabelasLocais.h"

namespace balcao::app {

TFrmPesquisa::TFrmPesquisa(QWidget* pai) : QDialog(pai) {
  setWindowTitle("Pesquisa de");
  auto* raiz = new QVBoxLayout(this);
  auto* linha = new QHBoxLayout;
  linha->addWidget(new QLabel("Nome"));
  txtPesquisa = new QLineEdit;
  txtPesquisa->setObjectName("txtPesquisa");
  Maiusculas(txtPesquisa);
  linha->addWidget(txtPesquisa, 1);
  btnPesquisar = new QPushButton("Pesquisar");
  // Buttons in a QDialog are auto-default, so Enter in the search box would press one; switched
  // off, Enter is left to EnterComoTab.
  btnPesquisar->setAutoDefault(false);
  linha->addWidget(btnPesquisar);
  raiz->addLayout(linha);
  grid = new QTableView;
  FModelo = new TTabelaModel(Tabela, this);
  grid->setModel(FModelo);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  raiz->addWidget(grid, 1);
  auto* botoes = new QHBoxLayout;
  btnConfirmar = new QPushButton("CONFIRMAR");
  btnCancelar = new QPushButton("CANCELAR");
  for (QPushButton* b : {btnConfirmar, btnCancelar}) b->setAutoDefault(false);
  botoes->addStretch();
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  resize(700, 450);

  connect(btnPesquisar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Pesquisar(); }); });
  connect(btnConfirmar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Confirmar(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    Protegido(this, [this, i] {
      if (i.isValid()) Tabela.IrPara(i.row());
      Confirmar();
    });
  });
  EnterComoTab(this);
}

// The grid must let go of the table before the table goes away.
TFrmPesquisa::~TFrmPesquisa() {
  grid->setModel(nullptr);
  // Left to its parent, the model would be deleted only in the base class destructor, after the
  // table it reads.
  delete FModelo;
}

void TFrmPesquisa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing the dialog again keeps the table already loaded, so `pesquisade` counts only at the
  // first show.
  if (FMostrada) return;
  FMostrada = true;
  Protegido(this, [this] { FormShow(); });
}

void TFrmPesquisa::FormShow() {
  if (pesquisade == 1)
    AbrirTabela(Tabela, ArquivoDados("clientes.xml"), CamposClientes());
  else
    AbrirTabela(Tabela, ArquivoDados("produtos.xml"), CamposProdutos());
  setWindowTitle(pesquisade == 1 ? "Pesquisa de Clientes" : "Pesquisa de Produtos");
}

void TFrmPesquisa::Pesquisar() {
  // The old filter goes first, so an empty search brings back the full list.
  Tabela.RemoverFiltro();
  const QString texto = txtPesquisa->text().trimmed().toUpper();
  if (texto.isEmpty()) {
    txtPesquisa->setFocus();
    return;
  }
  const int campo = Tabela.IndiceCampo("Nome");
  // Matches the start of the name, ignoring case: "jo" finds "Joana" but not "Maria Jo".
  Tabela.Filtrar([campo, texto](const TTabela& t, int l) {
    return t.ValorLinha(l, campo).toString().toUpper().startsWith(texto);
  });
  Tabela.First();
  if (!Tabela.Eof()) grid->selectRow(Tabela.RecNo());
}

void TFrmPesquisa::Confirmar() {
  const QModelIndex atual = grid->currentIndex();
  // The row current in the grid wins; without one, the table's own position stands, such as the
  // first match after a search.
  if (atual.isValid() && atual.row() < Tabela.Count()) Tabela.IrPara(atual.row());
  if (Tabela.Eof()) return;  // nothing to pick
  codigo = Tabela.AsInteger("codigo");
  nome = Tabela.AsString("nome");
  if (pesquisade == 1) {
    cpf = Tabela.AsString("cpf");
  } else {
    un = Tabela.AsString("un");
    ncm = Tabela.AsString("ncm");
    cfop = Tabela.AsString("cfop");
    cst_icms = Tabela.AsString("cst_icms");
    cst_pis = Tabela.AsString("cst_pis");
    cst_cofins = Tabela.AsString("cst_cofins");
    cst_ipi = Tabela.AsString("cst_ipi");
    // A table without these columns leaves the two members as they were.
    if (Tabela.TemCampo("CST_IBSCBS")) cst_ibscbs = Tabela.AsString("CST_IBSCBS");
    if (Tabela.TemCampo("cClassTrib")) cclasstrib = Tabela.AsString("cClassTrib");
    valor = Tabela.AsMoeda("valor");
  }
  cancelou = false;
  accept();
}

void TFrmPesquisa::Cancelar() {
  cancelou = true;
  reject();
}

}  // namespace balcao::app
