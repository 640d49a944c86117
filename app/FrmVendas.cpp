/*
 * Takes a sale from entry to an authorized NFC-e, and lists the stored sales for cancelling or
 * reprinting. The widgets and the item model hold the sale in progress; VendaDaTela copies them
 * into a TVenda, from which AtualizaValores shows the totals and Finalizar issues the document. A
 * successful issue leads back to IniciaVenda. Both tabs share vendas1, which is reopened from
 * vendas.xml before it is used, and a grid row is also a row number in that table. The component
 * is shared too, so its document list is cleared before a stored sale is loaded.
 */
#include "app/FrmVendas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/FrmPesquisa.h"
#include "app/Mensagens.h"
#include "app/Progresso.h"
#include "app/emissao/Treinamento.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "validators/CaracteresCNPJ.h"
#include "validators/Formatacao.h"
#include "validators/Validador.h"

namespace balcao::app {

namespace {

// Set by the constructor and cleared by the destructor. With two windows alive it points to the
// one created last, and it is null when there is none.
TFrmVendas* gFrmVendas = nullptr;

// The punctuation a CPF or CNPJ may carry.
const QString kPontuacao = QStringLiteral("./\\-_ ");

QString Dinheiro(Currency valor) {
  return QLocale().toString(valor.ToDouble(), 'f', 2);
}

// Currency counts ten-thousandths, so one centavo is 100 raw units: 1234 centavos become 123400
// raw, which is 12.34.
Currency DeCentavos(qlonglong centavos) {
  return Currency::FromRaw(centavos * 100);
}

// A computed amount: not editable nor in the Tab order, but drawn in full
// black so it reads from a distance.
QLineEdit* Mostrador(const char* nome) {
  // Created without a parent; the layout that receives it gives it one, and with it an owner.
  auto* e = new QLineEdit;
  e->setObjectName(nome);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  e->setStyleSheet("QLineEdit { background: #f4f4ec; color: black; font-weight: bold; }");
  e->setText(Dinheiro(Currency()));
  return e;
}

TEditMoeda* Moeda(const char* nome, const QString& rotulo) {
  auto* e = new TEditMoeda;
  e->setObjectName(nome);
  // The caption on screen is a separate label with no link to the entry, so the accessible name is
  // what tells a screen reader which amount this is.
  e->setAccessibleName(rotulo);
  e->setAlignment(Qt::AlignRight);
  return e;
}

// What the progress window says while the component works.
QString TextoDoStatus(TStatusNFe s) {
  switch (s) {
    case TStatusNFe::stNFeRecepcao:
      return QString::fromUtf8("Enviando…");
    case TStatusNFe::stNFeRetRecepcao:
      return QString::fromUtf8("Aguardando autorização…");
    case TStatusNFe::stNFeConsulta:
      return QString::fromUtf8("Consultando a SEFAZ…");
    case TStatusNFe::stNFeEvento:
    case TStatusNFe::stNFeCancelamento:
      return QString::fromUtf8("Enviando o cancelamento…");
    // Idle while the task is still running means the component has finished its call and the
    // remaining work is local.
    case TStatusNFe::stIdle:
      return QString::fromUtf8("Gravando…");
    default:
      return QString::fromUtf8("Comunicando com a SEFAZ…");
  }
}

// Runs `acao` with the component telling the progress window its steps.
void ComStatus(TComponenteNFeCompleto& c, const TAvisarProgresso& avisar,
               const std::function<void()>& acao) {
  // The destructor puts the earlier handler back on return and on exception alike. Otherwise the
  // component, which outlives this call, would keep a handler that reports to a progress window
  // already gone.
  struct Restaurar {
    TComponenteNFeCompleto& c;
    TComponenteDFe::TStatusChange antes;
    ~Restaurar() { c.OnStatusChange = std::move(antes); }
  } restaurar{c, c.OnStatusChange};
  c.OnStatusChange = [&c, avisar](TComponenteDFe&) { avisar(TextoDoStatus(c.Status())); };
  acao();
}

// "Código" of an item line: a line edit with the product search button.
class TDelegadoItens : public QStyledItemDelegate {
 public:
  TDelegadoItens(QObject* pai, std::function<void()> pesquisar)
      : QStyledItemDelegate(pai), FPesquisar(std::move(pesquisar)) {}

  QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao,
                        const QModelIndex& indice) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(pai, opcao, indice);
    // The base class picks the editor from the type of the cell's data, so it need not be a line
    // edit; another kind is returned as it came, without button or alignment.
    auto* linha = qobject_cast<QLineEdit*>(editor);
    if (linha && indice.column() == TItensVendaModel::ccCodigo) {
      linha->setObjectName("editorCodigo");
      QAction* botao =
          linha->addAction(linha->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                           QLineEdit::TrailingPosition);
      botao->setObjectName("BtnPesquisarProduto");
      botao->setToolTip(QString::fromUtf8("Pesquisar Produto (F6)"));
      // The callback is copied into the connection, and the editor is the connection's context, so
      // the connection ends when the cell's editor is destroyed.
      QObject::connect(botao, &QAction::triggered, linha, [p = FPesquisar] { p(); });
    } else if (linha) {
      linha->setObjectName("editorQtd");
      linha->setAlignment(Qt::AlignRight);
    }
    return editor;
  }

 private:
  std::function<void()> FPesquisar;
};

}  // namespace

TFrmVendas* FrmVendas() {
  return gFrmVendas;
}

TFrmVendas::TFrmVendas(TComponenteNFeCompleto& componente, TTabela& emitente, QWidget* pai)
    : QWidget(pai), FComponente(componente), FEmitente(emitente) {
  gFrmVendas = this;
  setObjectName("FrmVendas");
  setWindowTitle(QString::fromUtf8("Emissão de NFCe"));
  auto* raiz = new QVBoxLayout(this);
  PageControl = new QTabWidget;
  PageControl->setObjectName("PageControl");
  raiz->addWidget(PageControl);
  tabEmitir = new QWidget;
  tabEmitir->setObjectName("tabEmitir");
  tabEmitidos = new QWidget;
  tabEmitidos->setObjectName("tabEmitidos");
  PageControl->addTab(tabEmitir, "Emitir NFCe");
  PageControl->addTab(tabEmitidos, "NFCe Emitidos");
  // These two create the widgets that the lines below use, so they have to run before the event
  // filters and connections are installed.
  MontarEmitir();
  MontarEmitidos();

  // The grids keep Enter (and what their cell editors let through) for
  // themselves.
  EnterComoTab(this,
               {GridTmpVendas2, GridTmpVendas2->viewport(), GridVendas1, GridVendas1->viewport()});
  FecharComEsc(this);
  for (QWidget* w : {static_cast<QWidget*>(codigo_cliente), static_cast<QWidget*>(cpf),
                     static_cast<QWidget*>(outros), static_cast<QWidget*>(GridTmpVendas2)})
    w->installEventFilter(this);

  // The list is read again at each switch to the second tab, so a sale issued in the meantime
  // shows up without any signal from Finalizar.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (PageControl->currentWidget() == tabEmitidos)
      Protegido(this, [this] { AtualizarEmitidos(); });
  });
}

TFrmVendas::~TFrmVendas() {
  // Compared first because a newer window may have taken the pointer, and closing the older one
  // must not clear it.
  if (gFrmVendas == this) gFrmVendas = nullptr;
}

void TFrmVendas::MontarEmitir() {
  auto* l = new QVBoxLayout(tabEmitir);

  // What the operator should know about the approximate taxes; the sale
  // goes on regardless.
  lblAvisoIBPT = new QLabel;
  lblAvisoIBPT->setObjectName("lblAvisoIBPT");
  lblAvisoIBPT->setStyleSheet("color: red; font-weight: bold");
  lblAvisoIBPT->setWordWrap(true);
  lblAvisoIBPT->hide();
  l->addWidget(lblAvisoIBPT);

  // Header: date, number, kind of sale, client and CPF/CNPJ.
  auto* cabecalho = new QGroupBox;
  auto* g = new QGridLayout(cabecalho);
  emissao = new QDateEdit;
  emissao->setObjectName("emissao");
  emissao->setDisplayFormat("dd/MM/yyyy");
  emissao->setEnabled(false);
  numero = new QLineEdit;
  numero->setObjectName("numero");
  numero->setEnabled(false);
  numero->setAlignment(Qt::AlignRight);
  LarguraEmCaracteres(numero, 9);
  Button2 = new QPushButton("+");
  Button2->setObjectName("Button2");
  Button2->setToolTip(QString::fromUtf8("Próximo número"));
  Button2->setMaximumWidth(40);
  tipo_venda = new TRadioGroup(QString::fromUtf8("Venda à"), {"Vista", "Prazo"}, 0);
  tipo_venda->setObjectName("tipo_venda");
  codigo_cliente = new QLineEdit;
  codigo_cliente->setObjectName("codigo_cliente");
  // Nine digits give at most 999999999, which fits an int, so the toInt calls on this field cannot
  // overflow.
  codigo_cliente->setMaxLength(9);
  LarguraEmCaracteres(codigo_cliente, 9);
  FiltrarTeclas(codigo_cliente, [](QChar c) { return c.isDigit(); });
  Button1 = new QPushButton("...");
  Button1->setObjectName("Button1");
  Button1->setToolTip("Pesquisar Cliente");
  Button1->setMaximumWidth(40);
  nome_cliente = new QLineEdit;
  nome_cliente->setObjectName("nome_cliente");
  RegraDeTexto(nome_cliente, true, CaractereDeTexto);
  LimitarAoCampo(nome_cliente, CamposVendas(), "nome_cliente");
  cpf = new QLineEdit;
  cpf->setObjectName("cpf");
  // Room for a bare CNPJ of 14 characters. FormatarDocumento widens the limit to 18 for the mask,
  // and the event filter brings it back to 14 when the field is entered again.
  cpf->setMaxLength(14);
  LarguraEmCaracteres(cpf, 18);
  // Digits, and the letters an alphanumeric CNPJ may carry (shown in capitals).
  FiltrarTeclas(cpf,
                [](QChar c) { return c.isDigit() || EhCaractereCNPJ(c.toUpper().toLatin1()); });
  Maiusculas(cpf);

  auto* linhaNumero = new QHBoxLayout;
  linhaNumero->addWidget(numero);
  linhaNumero->addWidget(Button2);
  linhaNumero->addStretch();
  auto* linhaCliente = new QHBoxLayout;
  linhaCliente->addWidget(codigo_cliente);
  linhaCliente->addWidget(Button1);
  linhaCliente->addWidget(nome_cliente, 1);
  g->addWidget(new QLabel(QString::fromUtf8("Emissão")), 0, 0);
  g->addWidget(emissao, 0, 1);
  g->addWidget(new QLabel(QString::fromUtf8("Número")), 0, 2);
  g->addLayout(linhaNumero, 0, 3);
  g->addWidget(tipo_venda, 0, 4, 2, 1);
  g->addWidget(new QLabel("Cliente"), 1, 0);
  g->addLayout(linhaCliente, 1, 1, 1, 3);
  g->addWidget(new QLabel("CPF/CNPJ"), 2, 0);
  g->addWidget(cpf, 2, 1);
  g->setColumnStretch(3, 1);
  l->addWidget(cabecalho);

  // Item lines.
  auto* botoes = new QHBoxLayout;
  BtnIncluir = new QPushButton("INCLUIR");
  BtnIncluir->setObjectName("BtnIncluir");
  BtnExcluir = new QPushButton("EXCLUIR");
  BtnExcluir->setObjectName("BtnExcluir");
  botoes->addWidget(BtnIncluir);
  botoes->addWidget(BtnExcluir);
  botoes->addStretch();
  l->addLayout(botoes);
  // The model gets the lookup as a callback, so the product table and its reloading stay in this
  // window. An unknown code comes back as nullopt, and Finalizar refuses the sale while a line has
  // no product.
  Itens = new TItensVendaModel(
      [this](const QString& codigo, bool porEan) { return ProcurarProduto(codigo, porEan); }, this);
  GridTmpVendas2 = new QTableView;
  GridTmpVendas2->setObjectName("GridTmpVendas2");
  GridTmpVendas2->setModel(Itens);
  // A view does not take ownership of its delegate, so the grid is also passed as the parent that
  // will delete it.
  GridTmpVendas2->setItemDelegate(new TDelegadoItens(
      GridTmpVendas2, [this] { Protegido(this, [this] { PesquisarProduto(); }); }));
  GridTmpVendas2->setSelectionBehavior(QAbstractItemView::SelectItems);
  GridTmpVendas2->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tab leaves the grid for the next field of the sale instead of walking from cell to cell.
  GridTmpVendas2->setTabKeyNavigation(false);
  auto* cab = GridTmpVendas2->horizontalHeader();
  cab->setSectionResizeMode(QHeaderView::Interactive);
  // Has to follow the line above, which sets the mode of the whole header and would undo this
  // exception for the description.
  cab->setSectionResizeMode(TItensVendaModel::ccDescricao, QHeaderView::Stretch);
  const std::pair<int, int> larguras[] = {
      {TItensVendaModel::ccCodigo, 150},     {TItensVendaModel::ccUN, 50},
      {TItensVendaModel::ccValorUN, 100},    {TItensVendaModel::ccQtd, 80},
      {TItensVendaModel::ccValorTotal, 110}, {TItensVendaModel::ccCFOP, 60},
      {TItensVendaModel::ccNCM, 90}};
  for (const auto& [coluna, largura] : larguras) GridTmpVendas2->setColumnWidth(coluna, largura);
  l->addWidget(GridTmpVendas2, 1);
  auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), GridTmpVendas2);
  // The cell's editor is a child of the grid, so F6 also works in the middle of typing a code, yet
  // does nothing while the focus is elsewhere in the window.
  f6->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f6, &QShortcut::activated, this,
          [this] { Protegido(this, [this] { PesquisarProduto(); }); });

  // Totals and payments.
  auto* valores = new QGroupBox;
  auto* v = new QGridLayout(valores);
  subtotal = Mostrador("subtotal");
  totalVenda = Mostrador("totalVenda");
  debito = Mostrador("debito");
  debitotroco = new QLabel(QString::fromUtf8("Débito"));
  debitotroco->setObjectName("debitotroco");
  desconto = Moeda("desconto", "Desconto");
  acrescimo = Moeda("acrescimo", QString::fromUtf8("Acréscimo"));
  dinheiro = Moeda("dinheiro", "Dinheiro");
  cheque = Moeda("cheque", "Cheque");
  cartao = Moeda("cartao", QString::fromUtf8("Cartão"));
  outros = Moeda("outros", "Outros");
  lblTipoCartao = new QLabel(QString::fromUtf8("Tipo Cartão"));
  tipo_cartao = new QComboBox;
  tipo_cartao->setObjectName("tipo_cartao");
  tipo_cartao->addItems({QString::fromUtf8("Crédito"), QString::fromUtf8("Débito")});
  // Index 1 is "Débito". VendaDaTela reads index 0 as credit and anything else as debit, so the
  // order of the two entries must not change.
  tipo_cartao->setCurrentIndex(1);
  BtnSalvar = new QPushButton("Finalizar Venda");
  BtnSalvar->setObjectName("BtnSalvar");
  BtnSalvar->setMinimumHeight(40);
  QFont negrito = BtnSalvar->font();
  negrito.setBold(true);
  BtnSalvar->setFont(negrito);
  for (QLineEdit* e : {subtotal, totalVenda, debito}) e->setFont(negrito);
  debitotroco->setFont(negrito);

  // Amounts in two columns of caption and entry: totals, then payments.
  const std::pair<const char*, QLineEdit*> colunas[2][4] = {
      {{"Subtotal", subtotal},
       {"Desconto", desconto},
       {"Acréscimo", acrescimo},
       {"Total", totalVenda}},
      {{"Dinheiro", dinheiro}, {"Cheque", cheque}, {"Cartão", cartao}, {"Outros", outros}}};
  for (int c = 0; c < 2; ++c) {
    for (int linha = 0; linha < 4; ++linha) {
      // Each pair takes two grid columns: c = 0 fills columns 0 and 1, and c = 1 fills columns 2
      // and 3. Columns 4 and 5 are left for the balance, the card type and the button.
      v->addWidget(new QLabel(QString::fromUtf8(colunas[c][linha].first)), linha, 2 * c);
      v->addWidget(colunas[c][linha].second, linha, 2 * c + 1);
    }
  }
  // Row 2 is also the row of "Cartão" among the payments, so the card type appears beside the
  // amount that makes it visible.
  v->addWidget(lblTipoCartao, 2, 4);
  v->addWidget(tipo_cartao, 2, 5);
  v->addWidget(debitotroco, 0, 4);
  v->addWidget(debito, 0, 5);
  v->addWidget(BtnSalvar, 3, 4, 1, 2);
  for (int c : {1, 3, 5}) v->setColumnStretch(c, 1);
  l->addWidget(valores);
  lblTipoCartao->hide();
  tipo_cartao->hide();

  // The keyboard walks the sale in the order it is entered.
  QWidget* const ordem[] = {codigo_cliente, Button1,        nome_cliente, cpf,       BtnIncluir,
                            BtnExcluir,     GridTmpVendas2, desconto,     acrescimo, dinheiro,
                            cheque,         cartao,         tipo_cartao,  outros,    BtnSalvar};
  for (size_t i = 1; i < std::size(ordem); ++i) QWidget::setTabOrder(ordem[i - 1], ordem[i]);

  // textChanged also fires when the program sets the text, so the totals follow resets as well as
  // typing. AtualizaValores writes to none of these six fields, so it cannot trigger itself.
  for (TEditMoeda* e : {desconto, acrescimo, dinheiro, cheque, cartao, outros})
    connect(e, &QLineEdit::textChanged, this, [this] { AtualizaValores(); });
  connect(Itens, &TItensVendaModel::ValoresMudaram, this, [this] { AtualizaValores(); });
  // After the cell's editor has closed: the message, then the next line.
  connect(
      Itens, &TItensVendaModel::Aviso, this, [this](const QString& t) { Mensagem(this, t); },
      Qt::QueuedConnection);
  connect(
      Itens, &TItensVendaModel::ProdutoLancado, this, [this](int) { ProntoParaProximo(); },
      Qt::QueuedConnection);
  connect(Button2, &QPushButton::clicked, this, [this] { ProximoNumero(); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { PesquisarCliente(); }); });
  connect(BtnIncluir, &QPushButton::clicked, this, [this] { Incluir(); });
  connect(BtnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
  connect(BtnSalvar, &QPushButton::clicked, this,
          [this] { Protegido(this, [this] { Finalizar(); }); });
}

void TFrmVendas::MontarEmitidos() {
  auto* l = new QVBoxLayout(tabEmitidos);
  GridVendas1 = new QTableWidget;
  GridVendas1->setObjectName("GridVendas1");
  // The captions below follow the order of the ce column constants, with ceReimprimir as the last;
  // a new column needs its constant, its caption and its cell in AtualizarEmitidos.
  GridVendas1->setColumnCount(ceReimprimir + 1);
  GridVendas1->setHorizontalHeaderLabels({QString::fromUtf8("Número"), QString::fromUtf8("Nº CFE"),
                                          QString::fromUtf8("EMISSÃO"), QString::fromUtf8("CÓDIGO"),
                                          "CLIENTE", "CPF", "TOTAL", "CANCELAR", "Reimprimir"});
  GridVendas1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridVendas1->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridVendas1->setSelectionMode(QAbstractItemView::SingleSelection);
  GridVendas1->verticalHeader()->hide();
  GridVendas1->horizontalHeader()->setSectionResizeMode(ceCliente, QHeaderView::Stretch);
  l->addWidget(GridVendas1);
}

void TFrmVendas::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Show events come again when a hidden window is shown. Without this flag FormShow would run
  // again and wipe the sale being entered.
  if (FMostrada) return;
  FMostrada = true;
  Protegido(this, [this] { FormShow(); });
}

void TFrmVendas::closeEvent(QCloseEvent* e) {
  // Item lines are what counts as a sale in progress: a client or an amount typed without lines is
  // dropped without a question.
  if (!Itens->Itens().empty() &&
      !Pergunta(this, QString::fromUtf8("Descartar a venda em andamento?"))) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

// Serves the four widgets registered in the constructor: validation when a field is left,
// unmasking when the CPF is entered, and Enter on the item grid. Just that last case consumes the
// event; the others let the widget handle it as usual.
bool TFrmVendas::eventFilter(QObject* obj, QEvent* ev) {
  if (ev->type() == QEvent::FocusOut) {
    // A message box or a menu taking the focus is not the user leaving.
    const Qt::FocusReason motivo = static_cast<QFocusEvent*>(ev)->reason();
    if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
      if (obj == codigo_cliente) Protegido(this, [this] { SairCodigoCliente(); });
      if (obj == cpf) SairCpf();
      if (obj == outros && motivo == Qt::TabFocusReason) BtnSalvar->setFocus();
    }
  } else if (ev->type() == QEvent::FocusIn && obj == cpf) {
    // Edited as bare digits; the mask comes back when it is left.
    const QString digitos = RetirarCaracteres(cpf->text(), kPontuacao);
    // The digits were taken out above, before the limit shrinks: setMaxLength cuts the current
    // text, so a masked CNPJ of 18 characters would lose its last four. A field without
    // punctuation is left untouched.
    if (digitos != cpf->text()) {
      cpf->setMaxLength(14);
      cpf->setText(digitos);
    }
  } else if (ev->type() == QEvent::KeyPress && obj == GridTmpVendas2) {
    const int tecla = static_cast<QKeyEvent*>(ev)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // On a cell: edit it. From a cell's editor: its own delegate took it.
      const QModelIndex atual = GridTmpVendas2->currentIndex();
      if (GridTmpVendas2->hasFocus() && atual.isValid() && (atual.flags() & Qt::ItemIsEditable))
        GridTmpVendas2->edit(atual);
      // Consumed even when no cell was opened, so the table does not act on Enter a second time.
      return true;
    }
  }
  return QWidget::eventFilter(obj, ev);
}

void TFrmVendas::FormShow() {
  PageControl->setCurrentWidget(tabEmitir);
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  AbrirTabela(produtos, ArquivoDados("produtos.xml"), CamposProdutos());
  // The starting point for ProcurarProduto, which compares this time with the file's to decide
  // whether the products must be read again.
  FProdutosLidos = QFileInfo(ArquivoDados("produtos.xml")).lastModified();
  IniciaVenda();
}

// Resets the screen for the next sale. It runs when the window is first shown and after an
// authorized sale, and by reopening vendas1 it lets GeraId count the sale that was just stored.
void TFrmVendas::IniciaVenda() {
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  emissao->setDate(QDate::currentDate());
  numero->setText(QString::number(GeraId(vendas1, "numero")));
  tipo_venda->SetItemIndex(0);
  for (QLineEdit* e : {codigo_cliente, nome_cliente, cpf}) e->clear();
  for (TEditMoeda* e : {desconto, acrescimo, dinheiro, cheque, cartao, outros}) e->SetCentavos(0);
  tipo_cartao->setCurrentIndex(1);
  Itens->Limpar();
  // Called explicitly because an amount that was already zero does not change its text, and then
  // no signal would refresh the totals.
  AtualizaValores();
  // Kept after the reset because Emitente() inside it throws when no emitter is configured; by
  // then the empty sale is already complete on screen.
  AvisarTabelaIBPT();
  codigo_cliente->setFocus();
}

void TFrmVendas::AvisarTabelaIBPT() {
  // The issuing keeps the table read and reads it again only when the file
  // changes, so a table imported meanwhile is seen at the next sale.
  const QStringList avisos = AvisosTabelaIBPT(
      [this]() -> const TTabelaIBPTLocal& { return Emissao().TabelaIBPT(); }, Emitente());
  lblAvisoIBPT->setText(avisos.join(' '));
  lblAvisoIBPT->setVisible(!avisos.isEmpty());
}

// Copies the screen into a value that no longer depends on the widgets. Finalizar can thus hand it
// to a task while the window goes on living, and the totals shown come from the same calculation
// as the sale that is issued. A client code that is blank or not a number becomes 0.
TVenda TFrmVendas::VendaDaTela() const {
  TVenda v;
  v.numero = numero->text().toInt();
  const QDate d = emissao->date();
  v.emissao = EncodeDate(d.year(), d.month(), d.day());
  v.tipo_venda = tipo_venda->ItemIndex() == 1 ? 1 : 0;
  v.codigo_cliente = codigo_cliente->text().trimmed().toInt();
  v.nome_cliente = nome_cliente->text().trimmed().toStdString();
  v.cpf = cpf->text().trimmed().toStdString();
  v.desconto = DeCentavos(desconto->Centavos());
  v.acrescimo = DeCentavos(acrescimo->Centavos());
  v.dinheiro = DeCentavos(dinheiro->Centavos());
  v.cheque = DeCentavos(cheque->Centavos());
  v.cartao = DeCentavos(cartao->Centavos());
  v.outros = DeCentavos(outros->Centavos());
  v.tipo_cartao = tipo_cartao->currentIndex() == 0 ? TTipoCartao::tcCredito : TTipoCartao::tcDebito;
  v.itens = Itens->Itens();
  return v;
}

void TFrmVendas::AtualizaValores() {
  const TVenda v = VendaDaTela();
  subtotal->setText(Dinheiro(v.subtotal()));
  totalVenda->setText(Dinheiro(v.totalVenda()));
  // A negative difference is change. With a total of 50.00 and 60.00 paid, d is -10.00 and the
  // screen shows "Troco" 10,00; with 30.00 paid it shows "Débito" 20,00. An exact payment shows
  // "Débito" with zero.
  const Currency d = v.totalVenda() - v.pago();
  const bool troco = d < Currency();
  debitotroco->setText(troco ? "Troco" : QString::fromUtf8("Débito"));
  debito->setText(Dinheiro(troco ? Currency() - d : d));
  const bool comCartao = v.cartao > Currency();
  lblTipoCartao->setVisible(comCartao);
  tipo_cartao->setVisible(comCartao);
}

// Chooses by length, 11 characters for a CPF and 14 for a CNPJ, and the validators answer with an
// empty text when the number is valid. On false the field has not been touched, so the caller
// decides what to show.
bool TFrmVendas::FormatarDocumento(const QString& texto) {
  const std::string documento = SoCaracteresCNPJ(texto.toStdString());
  std::string formatado;
  if (documento.size() == 11 && ValidarCPF(documento).empty()) formatado = FormatarCPF(documento);
  if (documento.size() == 14 && ValidarCNPJ(documento).empty()) formatado = FormatarCNPJ(documento);
  if (formatado.empty()) return false;
  // The limit must grow before the text is set: a masked CNPJ has 18 characters and would
  // otherwise be cut at 14.
  cpf->setMaxLength(18);
  cpf->setText(QString::fromStdString(formatado));
  return true;
}

// Used both when the field loses the focus and by Finalizar, which stops on false. An empty
// document is accepted, since the buyer need not be identified; text that is nothing but
// punctuation counts as empty and is cleared.
bool TFrmVendas::SairCpf() {
  const QString digitos = RetirarCaracteres(cpf->text(), kPontuacao).trimmed();
  if (digitos.isEmpty()) {
    cpf->clear();
    return true;
  }
  if (FormatarDocumento(digitos)) return true;
  Mensagem(this, QString::fromUtf8("O CPF Informado é Inválido"));
  // The focus is still moving to another widget when this runs from a focus-out event, so the
  // return waits for the next turn of the event loop.
  QTimer::singleShot(0, cpf, [this] { cpf->setFocus(); });
  return false;
}

// An empty code changes nothing, and zero stands for the unnamed consumer. Any other code is
// looked up in a client table opened anew, so a client saved in the meantime is found. An unknown
// code clears the name and brings the focus back.
void TFrmVendas::SairCodigoCliente() {
  const QString codigo = codigo_cliente->text().trimmed();
  if (codigo.isEmpty()) return;
  if (codigo.toInt() == 0) {
    nome_cliente->setText("CONSUMIDOR");
    return;
  }
  TTabela cliente;
  AbrirTabela(cliente, ArquivoDados("clientes.xml"), CamposClientes());
  if (!cliente.Localizar("Codigo", codigo.toInt())) {
    nome_cliente->clear();
    Mensagem(this, QString::fromUtf8("Código Não Encontrado!"));
    QTimer::singleShot(0, codigo_cliente, [this] { codigo_cliente->setFocus(); });
    return;
  }
  nome_cliente->setText(cliente.AsString("Nome"));
  const QString doc = RetirarCaracteres(cliente.AsString("CPF"), kPontuacao);
  // A stored document that fails validation is still shown, without mask, so the operator can see
  // and correct it; SairCpf will check it again.
  if (!FormatarDocumento(doc)) cpf->setText(doc);
  QTimer::singleShot(0, cpf, [this] { cpf->setFocus(); });
}

void TFrmVendas::PesquisarCliente() {
  TFrmPesquisa pesquisa(this);
  pesquisa.pesquisade = 1;
  pesquisa.exec();
  // The picker starts with cancelou true, so a window closed without confirming counts as
  // cancelled and the client on screen stays as it was.
  if (pesquisa.cancelou) return;
  codigo_cliente->setText(QString::number(pesquisa.codigo));
  nome_cliente->setText(pesquisa.nome);
  const QString doc = RetirarCaracteres(pesquisa.cpf, kPontuacao);
  if (!FormatarDocumento(doc)) cpf->setText(doc);
}

// Counts from the number on screen and not from the stored sales, so repeated clicks go on: 41,
// 42, 43.
void TFrmVendas::ProximoNumero() {
  // The lines belong to the sale on screen, so they follow its number.
  numero->setText(QString::number(numero->text().toInt() + 1));
}

// Answers nullopt for an unknown code and for a product file that cannot be read. The exception is
// caught and shown here because the call comes from inside the item model, and an exception must
// not travel through Qt's own code.
std::optional<TItemVenda> TFrmVendas::ProcurarProduto(const QString& codigo, bool porEan) {
  try {
    // Read again only when the product file changed (another screen saved it).
    const QDateTime lida = QFileInfo(ArquivoDados("produtos.xml")).lastModified();
    if (!produtos.Ativa() || lida != FProdutosLidos) {
      AbrirTabela(produtos, ArquivoDados("produtos.xml"), CamposProdutos());
      // The time was taken before the file was read. If another save lands during the reading, the
      // file's time differs at the next lookup and the products are read again.
      FProdutosLidos = lida;
    }
  } catch (const std::exception& e) {
    MostrarErro(this, QString::fromUtf8(e.what()));
    return std::nullopt;
  }
  if (!produtos.Ativa()) return std::nullopt;
  bool achou = false;
  if (porEan) {
    achou = produtos.Localizar("EAN", codigo);
  } else {
    bool numerico = false;
    const int n = codigo.toInt(&numerico);
    // toInt gives 0 for text that is not a number; without the flag, such text would search for
    // product code 0.
    achou = numerico && produtos.Localizar("Codigo", n);
  }
  if (!achou) return std::nullopt;
  return ItemDoProduto(produtos);
}

void TFrmVendas::EditarCodigo(int linha) {
  const QModelIndex i = Itens->index(linha, TItensVendaModel::ccCodigo);
  GridTmpVendas2->setCurrentIndex(i);
  // indexWidget returns the editor already open on the cell. Asking the view to edit that cell
  // again would fail and leave the focus outside the editor.
  if (QWidget* aberto = GridTmpVendas2->indexWidget(i)) {
    aberto->setFocus();  // already being edited
    return;
  }
  GridTmpVendas2->setFocus();
  GridTmpVendas2->edit(i);
}

void TFrmVendas::Incluir() {
  EditarCodigo(Itens->Incluir());
}

void TFrmVendas::Excluir() {
  const QModelIndex atual = GridTmpVendas2->currentIndex();
  if (atual.isValid()) Itens->Excluir(atual.row());
}

// Reuses the last line when it has neither product nor typed code, so repeated calls do not pile
// up blank lines. With no lines at all, ultima is -1 and a new line is added. A last line holding
// an unknown code is kept, and the new one goes below it.
void TFrmVendas::ProntoParaProximo() {
  const int ultima = Itens->rowCount() - 1;
  if (ultima >= 0 && !Itens->TemProduto(ultima) && Itens->CodigoDigitado(ultima).isEmpty()) {
    EditarCodigo(ultima);
    return;
  }
  Incluir();
}

void TFrmVendas::PesquisarProduto() {
  QModelIndex atual = GridTmpVendas2->currentIndex();
  // What is half typed in the cell is dropped: the search chooses the code.
  if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      editor && GridTmpVendas2->isAncestorOf(editor) && atual.isValid()) {
    // Moving the focus makes the view commit the editor. Giving it back the stored value first
    // means the commit changes nothing, and the half-typed code is not looked up.
    editor->setText(Itens->data(atual, Qt::EditRole).toString());
    GridTmpVendas2->setFocus();
  }
  if (!atual.isValid()) atual = Itens->index(Itens->Incluir(), TItensVendaModel::ccCodigo);
  const int linha = atual.row();
  TFrmPesquisa pesquisa(this);
  pesquisa.pesquisade = 2;
  pesquisa.exec();
  // A line added above for this search stays in the grid, empty; ProntoParaProximo takes it up
  // again later.
  if (pesquisa.cancelou) return;
  TItemVenda item;
  item.codigo_produto = pesquisa.codigo;
  // Cut to 20 characters while still a QString. Cutting the UTF-8 bytes instead could split an
  // accented letter in two.
  item.nome_produto = pesquisa.nome.left(20).toStdString();
  item.un = pesquisa.un.toStdString();
  // The picker's value is already in ten-thousandths, the raw unit of Currency, so unlike the
  // amounts in centavos it needs no factor: 25000 is 2.50.
  item.valor_un = Currency::FromRaw(pesquisa.valor);
  item.cfop = pesquisa.cfop.toStdString();
  item.ncm = pesquisa.ncm.toStdString();
  item.cst_icms = pesquisa.cst_icms.toStdString();
  item.cst_pis = pesquisa.cst_pis.toStdString();
  item.cst_cofins = pesquisa.cst_cofins.toStdString();
  item.cst_ipi = pesquisa.cst_ipi.toStdString();
  item.cst_ibscbs = pesquisa.cst_ibscbs.toStdString();
  item.cclasstrib = pesquisa.cclasstrib.toStdString();
  Itens->Preencher(linha, item);
  ProntoParaProximo();
}

// Created at the first use and kept for the life of the window, so that the tax table it has read
// serves the following sales too.
TEmissaoNFCe& TFrmVendas::Emissao() {
  if (!FEmissao) FEmissao = std::make_unique<TEmissaoNFCe>(FComponente, PastaPrograma());
  return *FEmissao;
}

// Throws when the emitter table is closed or empty, so callers can use the record without testing
// it. They rely on the Protegido around their own caller to show the message.
TTabela& TFrmVendas::Emitente() {
  if (!FEmitente.Ativa() || FEmitente.IsEmpty()) {
    throw std::runtime_error("Favor Configure os dados do Emitente!");
  }
  return FEmitente;
}

// Checks the sale, issues it, and starts a new one once it is authorized. Until then each return
// leaves the sale on screen, so the operator can correct it and try again.
void TFrmVendas::Finalizar() {
  BtnSalvar->setText("Gerando...");
  BtnSalvar->setEnabled(false);
  // The new caption has to be drawn now, since the checks that follow run before control returns
  // to the event loop.
  BtnSalvar->repaint();
  // Gives the button back its caption and state on each of the returns below and on an exception.
  struct Restaurar {
    QPushButton* b;
    ~Restaurar() {
      b->setText("Finalizar Venda");
      b->setEnabled(true);
    }
  } restaurar{BtnSalvar};

  const QString codigo = codigo_cliente->text().trimmed();
  // A sale without a client code goes to the unnamed consumer. This comes before VendaDaTela so
  // that the copy already carries code 0 and the name.
  if (codigo.isEmpty() || codigo == "0") {
    codigo_cliente->setText("0");
    nome_cliente->setText("CONSUMIDOR");
  }
  if (!SairCpf()) return;
  const TVenda venda = VendaDaTela();
  if (venda.subtotal() <= Currency()) {
    Mensagem(this, "Cupom Sem Valor! Favor confira!");
    return;
  }
  if (venda.itens.empty()) {
    Mensagem(this, "Cupom Sem Itens, favor verifique!");
    return;
  }
  // A negative answer means that each line has its product. The message adds 1 because the model
  // counts rows from 0 and the operator from 1.
  if (const int linha = Itens->LinhaSemProduto(); linha >= 0) {
    Mensagem(this, QString::fromUtf8("Código Não Encontrado! (\"%1\", linha %2): corrija ou "
                                     "exclua a linha.")
                       .arg(Itens->CodigoDigitado(linha))
                       .arg(linha + 1));
    GridTmpVendas2->setCurrentIndex(Itens->index(linha, TItensVendaModel::ccCodigo));
    GridTmpVendas2->setFocus();
    return;
  }
  // The caption reads "Débito" for an exact payment too, so the amount has to be tested as well.
  // Change due, shown as "Troco", does not stop the sale.
  if (debitotroco->text() == QString::fromUtf8("Débito") && venda.debito() > Currency()) {
    Mensagem(this, QString::fromUtf8("Venda não pode Deixar Débito"));
    dinheiro->setFocus();
    return;
  }

  TEmissaoNFCe& emissor = Emissao();
  // Fetched before the task starts: a missing emitter stops the sale here, and the task then works
  // from these references and the copied sale, not from the widgets.
  TTabela& emitente = Emitente();
  TComponenteNFeCompleto& componente = FComponente;
  // The receipt is made here, on the window's thread, once the sale is
  // authorized.
  emissor.Imprimir = false;
  emissor.GerarPDF = false;
  TResultadoEmissao r;
  ExecutarComProgresso(
      this, windowTitle(), QString::fromUtf8("Assinando…"), [&](const TAvisarProgresso& avisar) {
        ComStatus(componente, avisar, [&] { r = emissor.Emitir(venda, emitente); });
      });
  // Kept for refused sales too, so whoever reads UltimaEmissao has to look at autorizada first.
  UltimaEmissao = r;
  if (!r.autorizada) {
    Mensagem(this, QString::fromUtf8("NFC-e não autorizada: %1 - %2")
                       .arg(r.cStat)
                       .arg(QString::fromStdString(r.xMotivo)));
    return;
  }
  // Stored and taken off the stock by the issuing; a new sale starts even if
  // the receipt fails.
  IniciaVenda();
  Protegido(this, [&] {
    // The path goes into the copy kept in UltimaEmissao; the local r stays without it.
    if (GerarPDF) UltimoPDF = UltimaEmissao->arquivoPdf = emissor.EscreverPDF();
    if (Imprimir) componente.NotasFiscais().Imprimir();
  });
  if (r.recuperada) {
    Mensagem(this, QString::fromUtf8("A NFC-e nº %1 já estava autorizada pela SEFAZ (chave %2): "
                                     "venda gravada e estoque baixado.")
                       .arg(venda.numero)
                       .arg(QString::fromStdString(r.chave)));
  }
}

// Rebuilds the grid in the order of the table, one row per stored sale, so that a grid row can be
// used as a row number in vendas1. The cancel and reprint handlers depend on this match.
void TFrmVendas::AtualizarEmitidos() {
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  GridVendas1->clearContents();
  GridVendas1->setRowCount(vendas1.Count());
  QFont negrito = GridVendas1->font();
  negrito.setBold(true);
  int linha = 0;
  for (vendas1.First(); !vendas1.Eof(); vendas1.Next(), ++linha) {
    const QVariant cancelado = vendas1.Valor("cancelado");
    // Indexed by column below, so the seven texts must stay in the order of the constants from
    // ceNumero to ceTotal.
    const QString textos[] = {vendas1.AsString("numero"),
                              vendas1.AsString("numeroCfe"),
                              vendas1.Valor("emissao").toDate().toString("dd/MM/yyyy"),
                              vendas1.AsString("codigo_cliente"),
                              vendas1.AsString("nome_cliente"),
                              vendas1.AsString("cpf_cliente"),
                              Dinheiro(Currency::FromRaw(vendas1.AsMoeda("total")))};
    for (int c = ceNumero; c <= ceTotal; ++c) {
      auto* item = new QTableWidgetItem(textos[c]);
      if (c == ceTotal) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // Three cases: a sale with no value in this field keeps the plain colours, true paints the
      // row red and false paints it green.
      if (cancelado.isValid()) {
        item->setBackground(cancelado.toBool() ? QColor(Qt::red) : QColor(Qt::green));
        item->setForeground(QColor(Qt::black));
        item->setFont(negrito);
      }
      GridVendas1->setItem(linha, c, item);
    }
    auto* cancelar = new QPushButton("CANCELAR");
    cancelar->setObjectName("CANCELAR");
    auto* reimprimir = new QPushButton("Reimprimir");
    reimprimir->setObjectName("Reimprimir");
    // The row is captured by value, since linha goes on changing. The file may change before the
    // click, which is why the handlers reopen it and check the range.
    connect(cancelar, &QPushButton::clicked, this,
            [this, linha] { Protegido(this, [this, linha] { CancelarCupom(linha); }); });
    connect(reimprimir, &QPushButton::clicked, this,
            [this, linha] { Protegido(this, [this, linha] { Reimprimir(linha); }); });
    GridVendas1->setCellWidget(linha, ceCancelar, cancelar);
    GridVendas1->setCellWidget(linha, ceReimprimir, reimprimir);
  }
  GridVendas1->resizeColumnsToContents();
  GridVendas1->horizontalHeader()->setSectionResizeMode(ceCliente, QHeaderView::Stretch);
}

// Looks in the month folder given by the access key, then in the one given by the sale's date, and
// at last through the whole document tree. It returns an empty text when no file name was recorded
// or nothing was found. Values are read by row, so the table's current record does not move.
QString TFrmVendas::ArquivoDaVenda(int linha) const {
  const QString nome = vendas1.ValorEm(linha, vendas1.IndiceCampo("nomeArquivo")).toString();
  if (nome.isEmpty()) return {};
  const QString chave = vendas1.ValorEm(linha, vendas1.IndiceCampo("chaveCfe")).toString();
  const QDate emitida = vendas1.ValorEm(linha, vendas1.IndiceCampo("emissao")).toDate();
  TArquivosConfNFe& arquivos = FComponente.Configuracoes().Arquivos();
  const std::string cnpj = chave.size() == 44 ? chave.mid(6, 14).toStdString() : std::string();
  QStringList pastas;
  // The month in the key is the month the document set filed it under.
  if (chave.size() == 44) {
    // An access key carries two digits of year and two of month after the state code: with 2405 in
    // those places, ano is 2024 and mes is 5.
    const int ano = 2000 + chave.mid(2, 2).toInt();
    const int mes = chave.mid(4, 2).toInt();
    TDateTime d = 0;
    // A key with an impossible month, such as 13, is refused here; that folder is skipped and the
    // search goes on with the sale's date.
    if (TryEncodeDate(ano, mes, 1, d))
      pastas << QString::fromStdString(arquivos.GetPathNFe(d, cnpj, 65));
  }
  if (emitida.isValid()) {
    pastas << QString::fromStdString(
        arquivos.GetPathNFe(EncodeDate(emitida.year(), emitida.month(), emitida.day()), cnpj, 65));
  }
  for (const QString& pasta : pastas) {
    const QString arquivo = pasta + '/' + nome;
    if (QFileInfo::exists(arquivo)) return arquivo;
  }
  // Moved or filed by other settings: anywhere under the documents' folder.
  const QString raiz = arquivos.PathNFe.empty() ? PastaPrograma() + "/Transmitidas"
                                                : QString::fromStdString(arquivos.PathNFe);
  QDirIterator busca(raiz, {nome}, QDir::Files, QDirIterator::Subdirectories);
  // The first file with that name is taken; when several folders hold one, the directory order
  // decides.
  return busca.hasNext() ? busca.next() : QString();
}

// Cancels the sale of a grid row: it checks the record, asks for the reason, sends the event, and
// marks the sale as cancelled after the authority has registered it. A return before that point
// leaves vendas.xml as it was.
void TFrmVendas::CancelarCupom(int linha) {
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  // The table was read again, so it may now have fewer rows than the grid that was clicked.
  if (linha < 0 || linha >= vendas1.Count()) return;
  vendas1.IrPara(linha);
  // Kept because the table is opened again after the event, when the sale has to be found by its
  // number and not by its row.
  const int numeroVenda = vendas1.AsInteger("numero");
  if (vendas1.AsBoolean("cancelado")) {
    Mensagem(this, QString::fromUtf8("Este Cupom Foi Está cancelado!"));
    return;
  }
  // Just the sale with the highest number passes: with 41 and 42 stored, 41 is refused, even if 42
  // is already cancelled.
  if (numeroVenda < vendas1.Maximo("numero").toInt()) {
    Mensagem(this, QString::fromUtf8("Você só pode Cancelar o Último Cupom emitido!"));
    return;
  }
  const QString chave = vendas1.AsString("chaveCfe");
  const std::string protocolo = vendas1.AsString("protocolo").toStdString();

  const QString sugestao = EmTreinamento(PastaPrograma())
                               ? QString::fromUtf8("Cancelamento de teste no modo treinamento")
                               : QString();
  QString justificativa = sugestao;
  for (;;) {
    const std::optional<QString> resposta =
        PedirTexto(this, "Cancelar NFCe",
                   QString::fromUtf8("Justificativa do cancelamento da NFC-e nº %1 "
                                     "(de 15 a 255 caracteres):")
                       .arg(numeroVenda),
                   justificativa);
    if (!resposta) return;
    // Runs of spaces are reduced before counting, so padding cannot make up the 15 characters. The
    // text goes back into the next question, and the operator corrects it instead of typing it
    // again.
    justificativa = resposta->simplified();
    if (justificativa.size() >= 15 && justificativa.size() <= 255) break;
    Mensagem(this, QString::fromUtf8("A justificativa deve ter de 15 a 255 caracteres."));
  }

  TComponenteNFeCompleto& c = FComponente;
  TTabela& emitente = Emitente();
  // The coupon's own document in the set, whatever was issued or reprinted
  // before: the component completes the event from it.
  c.NotasFiscais().Clear();
  const QString arquivo = ArquivoDaVenda(linha);
  // A missing file does not stop the cancellation, since the key and the protocol come from the
  // sale's record; Reimprimir, which needs the document itself, does stop.
  if (!arquivo.isEmpty()) c.NotasFiscais().LoadFromFile(arquivo.toStdString(), false);
  TEventoNFe& eventos = c.EventoNFe();
  // The component keeps its events between calls, so an earlier cancellation would go out again
  // together with this one.
  eventos.Evento.Clear();
  TInfEvento& ev = eventos.Evento.Add().InfEvento;
  ev.chNFe = chave.toStdString();
  ev.CNPJ = RetirarCaracteres(emitente.AsString("cnpj"), ".-/").toStdString();
  ev.dhEvento = AgoraNaUF(emitente.AsString("estado").toStdString(),
                          c.Configuracoes().WebServices().TimeZoneConf);
  ev.tpEvento = TTpEvento::teCancelamento;
  ev.detEvento.xJust = justificativa.toStdString();
  ev.detEvento.nProt = protocolo;
  ExecutarComProgresso(this, windowTitle(), QString::fromUtf8("Enviando o cancelamento…"),
                       [&](const TAvisarProgresso& avisar) {
                         ComStatus(c, avisar, [&] { c.EnviarEvento(numeroVenda); });
                       });
  const TRetEventoNFe& retorno = c.WebServices().EnvEvento().EventoRetorno;
  // Tested before Items(0) is read, as an answer without events has no first item.
  if (retorno.retEvento.Count() == 0) {
    Mensagem(this, QString::fromUtf8("A SEFAZ não respondeu sobre o cancelamento."));
    return;
  }
  const TRetInfEvento& resposta = retorno.retEvento.Items(0).RetInfEvento;
  // These two codes are the ones taken as a registered cancellation. With any other, the reason is
  // shown and the sale's record is not changed.
  if (resposta.cStat != 135 && resposta.cStat != 155) {
    Mensagem(this, QString::fromUtf8("Cancelamento não registrado: %1 - %2")
                       .arg(resposta.cStat)
                       .arg(QString::fromStdString(resposta.xMotivo)));
    return;
  }
  // Opened again after the wait for the authority, so that saving writes back the current file
  // with this one change and not an older copy.
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  if (vendas1.Localizar("numero", numeroVenda)) {
    vendas1.Edit();
    vendas1.SetValor("cancelado", true);
    vendas1.Post();
    // Post changes the record in memory; the file gets the change here, before AtualizarEmitidos
    // reads it again.
    SalvarTabela(vendas1, ArquivoDados("vendas.xml"));
  }
  AtualizarEmitidos();
  Mensagem(this, "NFCe Cancelado com sucesso");
}

// Loads the stored document into the component and produces the receipt from it, without
// contacting the authority. Cancelled sales are refused before the question is asked.
void TFrmVendas::Reimprimir(int linha) {
  AbrirTabela(vendas1, ArquivoDados("vendas.xml"), CamposVendas());
  if (linha < 0 || linha >= vendas1.Count()) return;
  vendas1.IrPara(linha);
  if (vendas1.AsBoolean("cancelado")) {
    Mensagem(this, QString::fromUtf8("Este Cupom Foi Está cancelado!"));
    return;
  }
  if (!Pergunta(this, "Deseja imprimir NFCe ?")) return;
  const QString arquivo = ArquivoDaVenda(linha);
  if (arquivo.isEmpty()) {
    // Thrown and not shown here, because the button's handler runs this inside Protegido.
    throw std::runtime_error(
        QString::fromUtf8("O arquivo da NFC-e nº %1 (%2) não foi encontrado em Transmitidas.")
            .arg(vendas1.AsInteger("numero"))
            .arg(vendas1.AsString("nomeArquivo"))
            .toStdString());
  }
  TComponenteNFeCompleto& c = FComponente;
  // The set may still hold the last document issued or reprinted, and Imprimir works on the set,
  // so it must contain just this one.
  c.NotasFiscais().Clear();
  c.NotasFiscais().LoadFromFile(arquivo.toStdString(), false);
  // Emissao() was built on the same component, so the document loaded above has to be in place
  // before the PDF is written.
  if (GerarPDF) UltimoPDF = Emissao().EscreverPDF();
  if (Imprimir) c.NotasFiscais().Imprimir();
}

}  // namespace balcao::app
