/*
 * Builds the main window, opens the screens as its children, and carries the emitter record and
 * the fiscal component through start-up, training and shutdown. The constructor makes the
 * component with its fixed settings and wires the actions; the first show queues FormShow, which
 * loads Emitente, starts the simulator if the folder is in training, adjusts the component and
 * then settles pending documents. The fiscal screens are built with that same component and
 * record. Menu entries and toolbar buttons share one set of actions, and the action handlers open
 * screens through AbrirFilha, which keeps one window per slot.
 */
#include "app/FrmMenu.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/BotaoBarra.h"
#include "app/Controles.h"
#include "app/FrmCadastroClientes.h"
#include "app/FrmCadastroEmitente.h"
#include "app/FrmCadastroNCM.h"
#include "app/FrmCadastroProdutos.h"
#include "app/FrmExportarXml.h"
#include "app/FrmStatusNFCe.h"
#include "app/FrmVendas.h"
#include "app/ImpressaoDANFE.h"
#include "app/Mensagens.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/EmissaoNFCe.h"
#include "app/emissao/Treinamento.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"

namespace balcao::app {

namespace {
// Set by the constructor and cleared by the destructor, so FrmMenu() returns null outside the
// window's lifetime.
TFrmMenu* gFrmMenu = nullptr;

// "Calendário": a month calendar whose weeks start on Sunday.
QWidget* CriarCalendario() {
  // Made without a parent: AbrirFilha hands it to a sub-window, which owns it from then on and
  // deletes it with itself.
  auto* w = new QWidget;
  w->setObjectName("FrmCalendario");
  w->setWindowTitle("Calendário");
  auto* l = new QVBoxLayout(w);
  auto* cal = new QCalendarWidget(w);
  cal->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  cal->setFirstDayOfWeek(Qt::Sunday);
  l->addWidget(cal);
  EnterComoTab(w);
  FecharComEsc(w);
  return w;
}

// "Status Operacional do SAT": a title panel and an empty text box.
QWidget* CriarStatusOperacional() {
  auto* w = new QWidget;
  w->setObjectName("FrmStatusOperacional");
  w->setWindowTitle("Status Operacional do SAT");
  auto* l = new QVBoxLayout(w);
  auto* titulo = new QLabel("Status Operacional do SAT", w);
  titulo->setStyleSheet("background:#2e5e4e; color:white; padding:6px; font-weight:bold;");
  l->addWidget(titulo);
  l->addWidget(new QPlainTextEdit(w), 1);
  w->resize(520, 320);
  return w;
}
// Loads dados/emitente.xml into `t`; false when it is missing, unreadable
// or has no row.
bool EmitenteGravado(TTabela& t) {
  try {
    t.Carregar(ArquivoDados("emitente.xml"));
    return !t.IsEmpty();
  } catch (const std::exception&) {
    // A missing or damaged file counts as having no emitter, so callers need no handler for it.
    // After false, the contents of `t` are not to be relied on.
    return false;
  }
}

}  // namespace

TFrmMenu* FrmMenu() {
  return gFrmMenu;
}

TFrmMenu::TFrmMenu() {
  gFrmMenu = this;
  setObjectName("FrmMenu");
  setWindowTitle(QString::fromUtf8("Balcão - Emissor de NFC-e"));
  mdiArea = new QMdiArea(this);
  mdiArea->setBackground(QColor(0x4a, 0x6d, 0x5f));
  // A maximized registration screen must not make every window opened after
  // it (the calendar, the SAT status) maximized as well.
  mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  menuBar()->setObjectName("MainMenu1");
  statusBar()->setObjectName("StatusBar");
  auto* centro = new QWidget(this);
  auto* layoutCentro = new QVBoxLayout(centro);
  layoutCentro->setContentsMargins(0, 0, 0, 0);
  layoutCentro->setSpacing(0);
  // The banner shares a layout with the MDI area instead of lying inside it, so a child window,
  // even a maximized one, cannot cover it.
  lblTreinamento = new QLabel(centro);
  lblTreinamento->setObjectName("lblTreinamento");
  lblTreinamento->setAlignment(Qt::AlignCenter);
  lblTreinamento->setWordWrap(true);
  lblTreinamento->setStyleSheet(
      "background:#f5a623; color:#3a2000; font-weight:bold; font-size:14pt; padding:6px;");
  lblTreinamento->hide();
  layoutCentro->addWidget(lblTreinamento);
  layoutCentro->addWidget(mdiArea, 1);
  setCentralWidget(centro);

  ComponenteNFe1 = std::make_unique<TComponenteNFeCompleto>();
  FixarConfiguracaoComponente(*ComponenteNFe1);
  DANFEFR1 = std::make_unique<TNFeDANFEFR>();
  FixarConfiguracaoDANFE(*DANFEFR1, PastaPrograma());
  // The printer gets a raw pointer to the component. Members are destroyed in reverse order of
  // declaration, so DANFEFR1 goes first; keep it declared after ComponenteNFe1.
  DANFEFR1->SetComponenteNFe(ComponenteNFe1.get());
  ProgramaSimulador = LocalizarSimulador();

  lblmensagens = new QLabel("Mensagens do Sistema", this);
  lblmensagens->hide();
  lblAvisoIBPT = new QLabel(this);
  lblAvisoIBPT->setObjectName("lblAvisoIBPT");
  lblAvisoIBPT->setStyleSheet("color: red; font-weight: bold");
  lblAvisoIBPT->hide();
  // Permanent widgets are not hidden by temporary status messages, so the warnings stay in sight
  // while they apply.
  statusBar()->addPermanentWidget(lblAvisoIBPT);
  lblAvisoEmitente = new QLabel("Favor Configure os dados do Emitente!", this);
  lblAvisoEmitente->setObjectName("lblAvisoEmitente");
  lblAvisoEmitente->setStyleSheet("color: red; font-weight: bold");
  lblAvisoEmitente->hide();
  statusBar()->addPermanentWidget(lblAvisoEmitente);
  for (int i = 0; i < 4; ++i) {
    auto* painel = new QLabel(this);
    painel->setMinimumWidth(50);
    statusBar()->addWidget(painel);
  }

  auto acao = [this](const char* nomeObjeto, const QString& texto) {
    auto* a = new QAction(texto, this);
    a->setObjectName(nomeObjeto);
    return a;
  };
  ActCadastroClientes = acao("ActCadastroClientes", "Cadastro de Clientes");
  ActCadastroProdutos = acao("ActCadastroProdutos", "Cadastro de Produtos");
  ActEmitente = acao("ActEmitente", "Dados do Emitente");
  ActImportaNCM = acao("ActImportaNCM", "Tabela IBPT");
  ActVerificaStatus = acao("ActVerificaStatus", "Verificar Comunicação SEFAZ");
  ActSAT = acao("ActSAT", "EMISSÃO de NFCe");
  ActEnviaPorEmail = acao("ActEnviaPorEmail", "Compactar XMLs e Enviar por Email");
  ActCalculadora = acao("ActCalculadora", "Calculadora");
  ActCalendario = acao("ActCalendario", "Calendário");
  ActSair = acao("ActSair", "Sair");
  ActStatusOperacional = acao("ActStatusOperacional", "Status Operacional do SAT");
  ActConfigurarSAT = acao("ActConfigurarSAT", "Configurar SAT");
  ActEfetuarLogOf = acao("ActEfetuarLogOf", "Efetuar Log Off");
  ActSairTreinamento = acao("ActSairTreinamento", "Sair do Modo Treinamento");
  // Stays out of the NFce menu until MostrarTreinamento finds the folder in training.
  ActSairTreinamento->setVisible(false);

  auto* cadastros = menuBar()->addMenu("Cadastros");
  cadastros->addActions({ActCadastroClientes, ActCadastroProdutos, ActEmitente, ActImportaNCM});
  auto* nfce = menuBar()->addMenu("NFce");
  nfce->addActions({ActVerificaStatus, ActSAT, ActEnviaPorEmail, ActSairTreinamento});
  auto* utilitarios = menuBar()->addMenu("Utilitários");
  utilitarios->addActions({ActCalculadora, ActCalendario});
  auto* sair = menuBar()->addAction("Sair");
  connect(sair, &QAction::triggered, this, &QWidget::close);

  // Four groups of large buttons with their own captions; each underlined
  // letter (Alt+letter) belongs to one button only.
  struct TBotao {
    QAction* acao;
    const char* texto;
    QStyle::StandardPixmap icone;
  };
  // The captions carry their own mnemonics, so they are kept apart from the action texts. Products
  // take Alt+C, which is why clients are written "C&adastro" and answer to Alt+A; a new button
  // needs a letter still free in all four groups.
  const std::vector<std::vector<TBotao>> grupos = {
      {{ActCadastroProdutos, "&Cadastro de Produtos", QStyle::SP_FileDialogContentsView},
       {ActCadastroClientes, "C&adastro de Clientes", QStyle::SP_FileDialogDetailedView},
       {ActEmitente, "&Dados do Emitente", QStyle::SP_ComputerIcon},
       {ActImportaNCM, "&Tabela IBPT", QStyle::SP_ArrowDown}},
      {{ActVerificaStatus, "&Verificar Comunicação NFCe", QStyle::SP_DriveNetIcon},
       {ActSAT, "&EMISSÃO de NFCe", QStyle::SP_FileIcon},
       {ActEnviaPorEmail, "Compactar XMLs e Enviar por E&mail", QStyle::SP_DialogSaveButton}},
      {{ActCalculadora, "Ca&lculadora", QStyle::SP_DesktopIcon},
       {ActCalendario, "Calendá&rio", QStyle::SP_FileDialogInfoView}},
      {{ActSair, "&Sair", QStyle::SP_DialogCloseButton}}};
  // One name per group, in the order of `grupos`: the loop indexes both with `g`, so a new group
  // needs a new name here.
  const char* nomesGrupos[] = {"Cadastros", "NFCe", "Utilitários", "Sair"};
  for (size_t g = 0; g < grupos.size(); ++g) {
    auto* barra = addToolBar(QString::fromUtf8(nomesGrupos[g]));
    barra->setObjectName(QString("barra%1").arg(g));
    barra->setMovable(false);
    for (const TBotao& b : grupos[g]) {
      auto* botao =
          new TBotaoBarra(QString::fromUtf8(b.texto), style()->standardIcon(b.icone), barra);
      // The button triggers the action instead of repeating its work, so menu and toolbar run the
      // same handler.
      connect(botao, &QToolButton::clicked, b.acao, &QAction::trigger);
      barra->addWidget(botao);
    }
  }

  connect(ActCadastroClientes, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmCadastroClientes, [] { return new TFrmCadastroClientes; }, true);
  });
  connect(ActCadastroProdutos, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmCadastroProdutos, [] { return new TFrmCadastroProdutos; }, true);
  });
  connect(ActEmitente, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmCadastroEmitente,
        [this] {
          auto* tela = new TFrmCadastroEmitente;
          // Connected inside the factory, so the link is made once for each window created and not
          // again when an open one is brought forward.
          connect(tela, &TFrmCadastroEmitente::Gravado, this, &TFrmMenu::AvisarEmitente);
          return tela;
        },
        true);
  });
  connect(ActImportaNCM, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmCadastroNCM, [] { return new TFrmCadastroNCM; }, true);
  });
  connect(ActVerificaStatus, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmStatusNFCe,
        [this] { return new TFrmStatusNFCe(*ComponenteNFe1, Emitente, PastaPrograma()); }, false);
  });
  connect(ActSAT, &QAction::triggered, this, [this] {
    // No NFC-e without its emitter.
    if (!EmitenteCadastrado()) {
      Mensagem(this, "Favor Configure os dados do Emitente!");
      return;
    }
    AbrirFilha(
        FrmVendas, [this] { return new TFrmVendas(*ComponenteNFe1, Emitente); }, true);
  });
  connect(ActEnviaPorEmail, &QAction::triggered, this, [this] {
    AbrirFilha(
        FrmExportarXml, [] { return new TFrmExportarXml(PastaPrograma()); }, false);
  });
  connect(ActCalculadora, &QAction::triggered, this, [this] { Calculadora(); });
  connect(ActCalendario, &QAction::triggered, this,
          [this] { AbrirFilha(FrmCalendario, CriarCalendario, false); });
  connect(ActStatusOperacional, &QAction::triggered, this,
          [this] { AbrirFilha(FrmStatusOperacional, CriarStatusOperacional, false); });
  // Closing the window first lets a screen with unsaved work ask about it.
  connect(ActSair, &QAction::triggered, this, &QWidget::close);
  connect(ActSairTreinamento, &QAction::triggered, this,
          [this] { Protegido(this, [this] { SairDoTreinamento(); }); });
  // ActConfigurarSAT and ActEfetuarLogOf have no handler.
}

TFrmMenu::~TFrmMenu() {
  // The comparison keeps the destruction of one window from clearing the pointer to a newer one.
  if (gFrmMenu == this) gFrmMenu = nullptr;
  Simulador.reset();
}

void TFrmMenu::NaoDisponivel() {
  Mensagem(this, QString::fromUtf8("Esta função ainda não está disponível nesta versão."));
}

// `ref` is the caller's slot for one screen. A QPointer turns null when its sub-window is deleted,
// so a closed screen is built anew through `criar`, while an open one is only activated and
// `criar` is not called. `cadastro` picks a maximized window; the others take their natural size.
QMdiSubWindow* TFrmMenu::AbrirFilha(QPointer<QMdiSubWindow>& ref,
                                    const std::function<QWidget*()>& criar, bool cadastro) {
  if (ref) {
    mdiArea->setActiveSubWindow(ref);
    ref->raise();
    return ref;
  }
  QWidget* tela = criar();
  QMdiSubWindow* sub = mdiArea->addSubWindow(tela);
  // The slot relies on closing to delete the sub-window: one merely hidden would leave `ref` set,
  // and the next command would activate it instead of building a fresh screen.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->setWindowTitle(tela->windowTitle());
  ref = sub;
  if (cadastro) {
    sub->move(0, 0);
    sub->showMaximized();
  } else {
    sub->adjustSize();
    sub->showNormal();
  }
  return sub;
}

bool TFrmMenu::Calculadora() {
  // Tried in this order until one is both found and started: if kcalc is installed but fails to
  // start, galculator is next. Detached, the calculator goes on running after this program ends.
  for (const char* programa :
       {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
    const QString caminho = QStandardPaths::findExecutable(programa);
    if (!caminho.isEmpty() && QProcess::startDetached(caminho, {})) return true;
  }
  Mensagem(this, QString::fromUtf8("Nenhuma calculadora foi encontrada neste sistema."));
  return false;
}

void TFrmMenu::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Qt sends a show event each time the window is shown again, for instance after being hidden;
  // the start-up work must run once.
  if (FMostrada) return;
  FMostrada = true;
  // After the window is on the screen, so that its messages come over it.
  QTimer::singleShot(0, this, [this] { Protegido(this, [this] { FormShow(); }); });
}

void TFrmMenu::FormShow() {
  // On a first start the folder does not exist yet; mkpath also makes its parents and does nothing
  // when it is already there.
  QDir().mkpath(PastaDados());
  const QString arquivo = ArquivoDados("emitente.xml");
  if (QFileInfo::exists(arquivo)) {
    // If this load throws, the exception leaves FormShow for the Protegido in showEvent and none
    // of the steps below run.
    Emitente.Carregar(arquivo);
  } else {
    Mensagem(this, "Favor Configure os dados do Emitente!");
    if (OferecerTreinamento()) Emitente.Carregar(arquivo);
    // Opened whether or not the training offer was taken. The screen does not block, so the steps
    // below run while it is open.
    ActEmitente->trigger();
  }
  // Comes before the recovery below, so that in training the simulator has been started by the
  // time pending documents are looked into. A failed start is handled inside and does not stop the
  // rest.
  if (EmTreinamento(PastaPrograma())) IniciarTreinamento();
  try {
    AjustarNFCe();
  } catch (const std::exception& e) {
    // The set-up may fail on a first start; the screens still open, and
    // the reason goes to the log.
    qWarning("Ajuste do componente fiscal falhou: %s", e.what());
  } catch (...) {
    qWarning("Ajuste do componente fiscal falhou: erro desconhecido");
  }
  // Documents an earlier run left sent without an answer are settled before
  // any sale; the user reads what was recovered in one message.
  if (Emitente.Ativa() && !Emitente.IsEmpty()) {
    // Wrapped on its own, so that an error in the recovery does not take the two warnings below
    // with it.
    Protegido(this, [this] {
      const QString recuperadas = RecuperarEmissoesPendentes(*ComponenteNFe1, PastaPrograma());
      if (!recuperadas.isEmpty()) Mensagem(this, recuperadas);
    });
  }
  AvisarTabelaIBPT();
  AvisarEmitente();
}

bool TFrmMenu::EmitenteCadastrado() const {
  // A throwaway table: the check costs one read of the file and leaves Emitente untouched.
  TTabela t;
  return EmitenteGravado(t);
}

void TFrmMenu::AvisarEmitente() {
  TTabela gravado;
  const bool cadastrado = EmitenteGravado(gravado);
  lblAvisoEmitente->setVisible(!cadastrado);
  // The receipt printer takes a saved choice at once; the rest of the
  // record is taken at the next start.
  if (cadastrado) ConfigurarImpressoraDANFE(*DANFEFR1, gravado, this);
}

void TFrmMenu::AjustarNFCe() {
  // The printer first: its set-up cannot fail, the component's may.
  ConfigurarImpressoraDANFE(*DANFEFR1, Emitente, this);
  // Errors pass to the caller: FormShow logs them and goes on, while SairDoTreinamento lets them
  // out to its own wrapper.
  AjustarDaPasta(*ComponenteNFe1, Emitente, PastaPrograma());
}

bool TFrmMenu::OferecerTreinamento() {
  if (!Pergunta(this, QString::fromUtf8(
                          "Deseja usar o \"Modo treinamento\"?\n\n"
                          "O programa cria um emitente de demonstração, alguns produtos, um "
                          "cliente e um certificado de teste, e emite as NFC-e para um simulador "
                          "local da SEFAZ, sem valor fiscal. Para emitir de verdade, saia do "
                          "treinamento escolhendo o certificado da empresa.")))
    return false;
  bool criado = false;
  Protegido(this, [&] {
    CriarTreinamento(PastaPrograma());
    // Reached only when CriarTreinamento returned without throwing, so after an error the result
    // is false and FormShow does not load the demonstration emitter.
    criado = true;
  });
  return criado;
}

void TFrmMenu::IniciarTreinamento() {
  // An existing simulator object is used again; a new one is made the first time, or after
  // SairDoTreinamento has dropped it.
  if (!Simulador) Simulador = std::make_unique<TSimuladorTreinamento>();
  try {
    Simulador->Iniciar(ProgramaSimulador, PastaPrograma());
    MostrarTreinamento();
  } catch (const std::exception& e) {
    // The folder is still in training when the simulator fails to start, so the banner has to
    // appear all the same; the reason becomes its second line.
    MostrarTreinamento(QString::fromUtf8("Simulador parado: ") + QString::fromUtf8(e.what()));
    MostrarErro(this, QString::fromUtf8(e.what()));
  }
}

void TFrmMenu::MostrarTreinamento(const QString& aviso) {
  // The mode is read from the folder on each call, not passed in, so the same method serves for
  // entering and leaving: banner, menu entry and title change together. `aviso` is seen only while
  // in training, as the label is hidden otherwise.
  const bool treinamento = EmTreinamento(PastaPrograma());
  QString texto = QString::fromUtf8(
      "MODO TREINAMENTO — as NFC-e vão para o simulador local da SEFAZ e não têm valor fiscal");
  if (!aviso.isEmpty()) texto += "\n" + aviso;
  lblTreinamento->setText(texto);
  lblTreinamento->setVisible(treinamento);
  ActSairTreinamento->setVisible(treinamento);
  const QString titulo = QString::fromUtf8("Balcão - Emissor de NFC-e");
  setWindowTitle(treinamento ? titulo + QString::fromUtf8(" — MODO TREINAMENTO") : titulo);
}

void TFrmMenu::SairDoTreinamento() {
  const QString arquivo = QFileDialog::getOpenFileName(
      this, QString::fromUtf8("Certificado digital da empresa (A1)"), QDir::homePath(),
      QString::fromUtf8("Certificado PKCS#12 (*.pfx *.p12)"));
  // Nothing has been changed yet: cancelling this dialog or the next one leaves the training mode
  // as it is.
  if (arquivo.isEmpty()) return;
  bool ok = false;
  const QString senha =
      QInputDialog::getText(this, QString::fromUtf8("Senha do certificado"),
                            QString::fromUtf8("Senha:"), QLineEdit::Password, {}, &ok);
  // `ok` tells a cancelled dialog from a password left blank; the text alone could not.
  if (!ok) return;
  // Goes before the changes below: if it throws, the simulator keeps running and the component
  // keeps its training settings.
  EncerrarTreinamento(PastaPrograma(), arquivo, senha);
  Simulador.reset();
  // The component leaves the simulator: default endpoint table and roots,
  // any address again.
  ComponenteNFe1->SSL().SomenteLoopback = false;
  ComponenteNFe1->Configuracoes().Arquivos().SetIniServicos("");
  ComponenteNFe1->Configuracoes().WebServices().SetPastaCertificadosRaiz("");
  ComponenteNFe1->Configuracoes().WebServices().Params.clear();
  ComponenteNFe1->LerParamsIni(false);
  // The record in memory may date from the start of the program; it is read again so that
  // AjustarNFCe sets the component from what the file holds now.
  Emitente.Carregar(ArquivoDados("emitente.xml"));
  AjustarNFCe();
  // Asks the folder again, which takes away the banner, the menu entry and the title suffix once
  // it is out of training.
  MostrarTreinamento();
  Mensagem(this,
           QString::fromUtf8("Modo treinamento encerrado. Confira os dados do emitente; o ambiente "
                             "continua em Homologação até que você escolha Produção."));
  ActEmitente->trigger();
}

void TFrmMenu::AvisarTabelaIBPT() {
  TTabelaIBPTLocal ibpt;
  // The table is passed as a loader, so ncm.xml is read only when AvisosTabelaIBPT asks for it.
  // The loader returns a reference to `ibpt`, which therefore has to be declared outside the
  // lambda and outlive the call.
  const QStringList avisos = AvisosTabelaIBPT(
      [&ibpt]() -> const TTabelaIBPTLocal& {
        ibpt.Carregar(ArquivoDados("ncm.xml"));
        return ibpt;
      },
      Emitente);
  // The notices share one line, separated by spaces; an empty list clears the text and hides the
  // label.
  lblAvisoIBPT->setText(avisos.join(' '));
  lblAvisoIBPT->setVisible(!avisos.isEmpty());
}

void TFrmMenu::closeEvent(QCloseEvent* e) {
  // The list is a copy, so closing windows does not disturb the loop. The newest is closed first,
  // and the first refusal stops the shutdown. With A, B and C opened in that order, if C closes
  // and B refuses, C is gone while A, B and the main window stay.
  const auto filhas = mdiArea->subWindowList(QMdiArea::CreationOrder);
  for (auto it = filhas.rbegin(); it != filhas.rend(); ++it) {
    if (!(*it)->close()) {
      e->ignore();
      return;
    }
  }
  e->accept();
}

}  // namespace balcao::app
