/*
 * Replaces the local table dados/ncm.xml from a chosen file or a download and shows the table in
 * force. The first showing of the screen opens that table and fills the download settings. A click
 * goes through BtnAtualizaNCMClick to atualizaNCM, where both sources meet in Dir: the file is
 * parsed in memory, refused if it has a bad row or no row, and only then written over ncm.xml and
 * reopened by RecriaXml. The grid reads Tabela through FModelo, so the two must be set up and torn
 * down in step.
 */
#include "app/FrmCadastroNCM.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/FrmMenu.h"
#include "app/Mensagens.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"

namespace balcao::app {

namespace {

// The port is text like the other columns; its 5 characters are enough for 65535.
TDefCampos CamposConfiguracaoIBPT() {
  return {{"URL", TTipoCampoTabela::ftString, 255},
          {"TOKEN", TTipoCampoTabela::ftString, 255},
          {"PROXY_HOST", TTipoCampoTabela::ftString, 255},
          {"PROXY_PORTA", TTipoCampoTabela::ftString, 5},
          {"PROXY_USUARIO", TTipoCampoTabela::ftString, 255},
          {"PROXY_SENHA", TTipoCampoTabela::ftString, 255}};
}

// Gives an empty state when there is no main window, so the screen can also be opened without one.
QString UFDoEmitente() {
  const TFrmMenu* menu = FrmMenu();
  return menu ? EstadoDoEmitente(menu->Emitente) : QString();
}

}  // namespace

QString ArquivoConfiguracaoIBPT() {
  return ArquivoDados("ibpt.xml");
}

TFrmCadastroNCM::TFrmCadastroNCM(QWidget* pai) : QWidget(pai) {
  setObjectName("FrmCadastroNCM");
  setWindowTitle(QString::fromUtf8("Importação da Tabela IBPT"));
  auto* layout = new QVBoxLayout(this);

  Label1 = new QLabel(QString::fromUtf8("TABELA DE CÓDIGOS NCM"), this);
  QFont fonte = Label1->font();
  fonte.setPointSize(18);
  fonte.setBold(true);
  Label1->setFont(fonte);
  Label1->setStyleSheet("color: red");
  layout->addWidget(Label1);

  auto* linha = new QHBoxLayout;
  tipo = new TRadioGroup(QString::fromUtf8("Médodo de Importação"), {"Arquivo", "Online"}, 1, this);
  linha->addWidget(tipo);
  auto* config = new QGroupBox(QString::fromUtf8("Download da Tabela"), this);
  auto* form = new QFormLayout(config);
  txtURLTabela = new QLineEdit(config);
  txtURLTabela->setPlaceholderText("https://servidor/Arquivos_Sistemas/NCM/{UF}.csv");
  txtToken = new QLineEdit(config);
  txtToken->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8("Endereço ({UF} = estado)"), txtURLTabela);
  form->addRow("Token", txtToken);
  txtProxyHost = new QLineEdit(config);
  txtProxyHost->setPlaceholderText(QString::fromUtf8("sem proxy"));
  txtProxyPorta = new QLineEdit("8080", config);
  // The validator stops keystrokes that cannot lead to a number from 1 to 65535, but the field can
  // still be left empty, and atualizaNCM passes on whatever text is there.
  txtProxyPorta->setValidator(new QIntValidator(1, 65535, txtProxyPorta));
  txtProxyPorta->setMaximumWidth(80);
  txtProxyUsuario = new QLineEdit(config);
  txtProxySenha = new QLineEdit(config);
  txtProxySenha->setEchoMode(QLineEdit::Password);
  auto* proxy = new QHBoxLayout;
  proxy->addWidget(txtProxyHost, 1);
  proxy->addWidget(new QLabel("Porta", config));
  proxy->addWidget(txtProxyPorta);
  form->addRow("Proxy", proxy);
  auto* acesso = new QHBoxLayout;
  acesso->addWidget(txtProxyUsuario, 1);
  acesso->addWidget(new QLabel("Senha", config));
  acesso->addWidget(txtProxySenha, 1);
  form->addRow(QString::fromUtf8("Usuário do proxy"), acesso);
  linha->addWidget(config, 1);
  BtnAtualizaNCM = new QPushButton("IMPORTAR TABELA", this);
  linha->addWidget(BtnAtualizaNCM);
  layout->addLayout(linha);

  Label2 = new QLabel("AGUARDE...", this);
  Label2->hide();
  layout->addWidget(Label2);
  cxProgressBar1 = new QProgressBar(this);
  cxProgressBar1->setValue(0);
  layout->addWidget(cxProgressBar1);

  auto* grupo = new QGroupBox("Dados da Tabela Atual", this);
  auto* lg = new QVBoxLayout(grupo);
  lblDadosTabela = new QLabel(grupo);
  lblAvisos = new QLabel(grupo);
  lblAvisos->setStyleSheet("color: red; font-weight: bold");
  lblAvisos->setWordWrap(true);
  grid = new QTableView(grupo);
  FModelo = new TTabelaModel(Tabela, this);
  grid->setModel(FModelo);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lg->addWidget(lblDadosTabela);
  lg->addWidget(lblAvisos);
  lg->addWidget(grid, 1);
  layout->addWidget(grupo, 1);

  EscolherArquivo = [](QWidget* tela) {
    QFileDialog dialogo(tela, "Selecione o Arquivo", PastaPrograma(),
                        "Arquivos De Excel (*.xls;*.xlsx;*.csv)");
    // Takes the place of the filter given to the constructor; Qt expects the patterns between the
    // parentheses to be separated by spaces.
    dialogo.setNameFilter("Arquivos De Excel (*.xls *.xlsx *.csv)");
    dialogo.setDefaultSuffix("XLS");
    dialogo.setFileMode(QFileDialog::ExistingFile);
    return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
  };
  // The function is stored, not its result, so each use asks the main window again for the state.
  EstadoEmitente = UFDoEmitente;
  connect(BtnAtualizaNCM, &QPushButton::clicked, this, [this] { BtnAtualizaNCMClick(); });
  EnterComoTab(this);
  FecharComEsc(this);
}

// Tabela is a member and is destroyed before the QWidget base deletes its children, so a model
// left to its parent would outlive the table it reads. The callback goes first because it uses
// FModelo, then the grid lets go of the model, and only then is it deleted.
TFrmCadastroNCM::~TFrmCadastroNCM() {
  // The grid must not read the table after it is gone.
  Tabela.OnMudanca = nullptr;
  grid->setModel(nullptr);
  delete FModelo;
}

// Only the first showing loads anything, so hiding and showing the screen again keeps what was
// typed. The flag is set before FormShow runs, so a load that fails is not repeated at the next
// showing.
void TFrmCadastroNCM::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!FMostrada) {
    FMostrada = true;
    Protegido(this, [this] { FormShow(); });
  }
}

void TFrmCadastroNCM::FormShow() {
  Tabela.OnMudanca = [this] { FModelo->Recarregar(); };
  RecriaXml();
  LerConfiguracao();
}

// Runs at the first showing and again after a successful import, so the grid and the labels move
// to the new file together.
void TFrmCadastroNCM::RecriaXml() {
  AbrirTabela(Tabela, ArquivoDados("ncm.xml"), CamposNcm());
  FModelo->Recarregar();
  MostrarDadosTabela();
}

// Reads ncm.xml again into its own object instead of using Tabela, so it shows what is on disk and
// has to run after the file is written.
void TFrmCadastroNCM::MostrarDadosTabela() {
  TTabelaIBPTLocal local;
  local.Carregar(ArquivoDados("ncm.xml"));
  if (local.Count() == 0) {
    lblDadosTabela->setText(QString::fromUtf8("Nenhuma tabela importada."));
  } else {
    // The values go in through a single arg call, which replaces all the markers in one pass; a
    // value that itself contains "%5" is left as it is.
    lblDadosTabela->setText(
        QString::fromUtf8("Versão: %1   Chave: %2   Fonte: %3   Estado: %4   Vigência: %5 a %6")
            .arg(local.Versao, local.Chave, local.Fonte, local.UF.isEmpty() ? "?" : local.UF,
                 local.InicioVigencia.toString("dd/MM/yyyy"),
                 local.FimVigencia.toString("dd/MM/yyyy")));
  }
  lblAvisos->setText(
      local.Avisos(QDate::currentDate(), EstadoEmitente ? EstadoEmitente() : QString()).join('\n'));
}

// With no saved row the fields keep what the constructor gave them, such as port 8080.
void TFrmCadastroNCM::LerConfiguracao() {
  TTabela config;
  AbrirTabela(config, ArquivoConfiguracaoIBPT(), CamposConfiguracaoIBPT());
  if (config.IsEmpty()) return;
  config.First();
  txtURLTabela->setText(config.AsString("URL"));
  txtToken->setText(AbrirSegredo(config.AsString("TOKEN")));
  // A settings file written before the proxy fields keeps the defaults.
  if (!config.TemCampo("PROXY_HOST")) return;
  txtProxyHost->setText(config.AsString("PROXY_HOST"));
  txtProxyPorta->setText(config.AsString("PROXY_PORTA"));
  txtProxyUsuario->setText(config.AsString("PROXY_USUARIO"));
  txtProxySenha->setText(AbrirSegredo(config.AsString("PROXY_SENHA")));
}

// Builds a new one-row table from the fields instead of editing the saved one, so every column
// must be set here or its old value is lost.
void TFrmCadastroNCM::GravarConfiguracao() {
  TTabela config;
  config.DefinirCampos(CamposConfiguracaoIBPT());
  config.Append();
  config.SetValor("URL", txtURLTabela->text().trimmed());
  config.SetValor("TOKEN", ProtegerSegredo(txtToken->text().trimmed()));
  config.SetValor("PROXY_HOST", txtProxyHost->text().trimmed());
  config.SetValor("PROXY_PORTA", txtProxyPorta->text().trimmed());
  config.SetValor("PROXY_USUARIO", txtProxyUsuario->text().trimmed());
  // The proxy password is the one value not trimmed, since a space at either end may belong to it.
  config.SetValor("PROXY_SENHA", ProtegerSegredo(txtProxySenha->text()));
  config.Post();
  SalvarTabela(config, ArquivoConfiguracaoIBPT());
}

void TFrmCadastroNCM::BtnAtualizaNCMClick() {
  Label2->show();
  // Painted at once because the import holds the event loop, and AGUARDE... might otherwise not
  // appear until it ends.
  repaint();
  BtnAtualizaNCM->setEnabled(false);
  // The destructor restores the label and the button on every way out, including the early returns
  // of atualizaNCM and an exception.
  struct Fim {
    TFrmCadastroNCM* tela;
    ~Fim() {
      tela->Label2->hide();
      tela->BtnAtualizaNCM->setEnabled(true);
    }
  } fim{this};
  Protegido(this, [this] { atualizaNCM(); });
}

void TFrmCadastroNCM::atualizaNCM() {
  TIBPTax ibpt;
  ibpt.ProxyHost = txtProxyHost->text().trimmed().toStdString();
  ibpt.ProxyPort = txtProxyPorta->text().trimmed().toStdString();
  ibpt.ProxyUser = txtProxyUsuario->text().trimmed().toStdString();
  ibpt.ProxyPass = txtProxySenha->text().toStdString();
  // Segredos gathers the proxy password and later the token for Mascarar, which the text of a
  // download error goes through before it is shown.
  if (!ibpt.ProxyPass.empty()) ibpt.Segredos.push_back(ibpt.ProxyPass);
  QString uf;
  if (tipo->ItemIndex() == 1) {
    uf = EstadoEmitente ? EstadoEmitente() : QString();
    if (!Estados().contains(uf)) return;
    // Saved before the address check and the download, so the settings survive a failed attempt.
    // An import from a file does not save them.
    GravarConfiguracao();
    const QString modelo = txtURLTabela->text().trimmed();
    if (modelo.isEmpty()) {
      Mensagem(this, QString::fromUtf8("Informe o endereço de download da tabela IBPT."));
      return;
    }
    ibpt.Token = txtToken->text().trimmed().toStdString();
    ibpt.Segredos.push_back(ibpt.Token);
    // The state takes the place of {UF}: with SP, NCM/{UF}.csv becomes NCM/SP.csv.
    const std::string url = MontarURLTabelaIBPT(modelo.toStdString(), uf.toStdString(), ibpt.Token);
    // The download lands in tabelancm.csv only when it is complete.
    const QString baixado = PastaPrograma() + "/tabelancm.csv";
    // A failure to download or to write the file ends here, with ncm.xml still untouched.
    try {
      const std::string bytes = ibpt.HTTPGet(url);
      GravarArquivoAtomico(baixado, QByteArray::fromStdString(bytes));
    } catch (const std::exception& e) {
      Mensagem(this, QString::fromUtf8("Não Foi Possivel Fazer o download do novo arquivo, tente "
                                       "novamente mais tarde!\n\n") +
                         QString::fromStdString(ibpt.Mascarar(e.what())));
      return;
    }
    Dir = baixado;
  } else {
    Dir = EscolherArquivo ? EscolherArquivo(this) : QString();
    // For a chosen file the state comes from its path, not from the emitter's record.
    uf = UFDoArquivoIBPT(Dir);
  }
  // A cancelled dialog leaves Dir empty and ends the import without a message.
  if (Dir.isEmpty() || !QFileInfo::exists(Dir)) return;

  // A table with rows that cannot be read is damaged (cut short, edited by
  // hand): it does not replace a good one.
  QStringList rejeitadas;
  // Collects the row errors during the reading, so the decision to refuse the table is taken once,
  // after the whole file was read.
  ibpt.OnErroImportacao = [&rejeitadas](const std::string&, const std::string& erro) {
    rejeitadas << QString::fromStdString(erro);
  };
  // Only EIBPTax is handled here; another exception leaves atualizaNCM and reaches the Protegido
  // call in BtnAtualizaNCMClick.
  try {
    ibpt.AbrirTabela(Dir.toStdString());
  } catch (const EIBPTax& e) {
    Mensagem(this, QString::fromStdString(e.what()));
    return;
  }
  if (!rejeitadas.isEmpty()) {
    // The message gives the full count but lists at most five errors: with 12 bad rows it says 12
    // and shows the first 5.
    Mensagem(this, QString::fromUtf8("A tabela tem %1 linha(s) inválida(s) e não foi importada; a "
                                     "tabela atual foi mantida.\n")
                           .arg(rejeitadas.size()) +
                       QStringList(rejeitadas.mid(0, 5)).join('\n'));
    return;
  }
  // A file can have no bad row and still no table row. Stopping here also keeps the bar's maximum
  // above 0, since Qt shows a busy indicator when minimum and maximum are both 0.
  if (ibpt.Itens.Count() == 0) {
    Mensagem(this, QString::fromUtf8("O arquivo não tem nenhuma linha de tabela IBPT; a tabela "
                                     "atual foi mantida."));
    return;
  }

  try {
    cxProgressBar1->setMaximum(static_cast<int>(ibpt.Itens.Count()));
    // With 250 rows the bar moves at 100, 200 and 250; the comparison with the maximum is what
    // takes it to the end when the count is not a multiple of 100.
    GravarTabelaIBPT(ibpt, uf, ArquivoDados("ncm.xml"), [this](int n, int) {
      // A repaint per hundred rows keeps the bar moving without costing the import.
      if (n % 100 == 0 || n == cxProgressBar1->maximum()) {
        cxProgressBar1->setValue(n);
        cxProgressBar1->repaint();
      }
    });
    RecriaXml();
  } catch (const std::exception& e) {
    Mensagem(this, "Erro ao Importar" + QString::fromStdString(e.what()));
    return;
  }
  // The main window is told only after the new table is written and reopened.
  if (TFrmMenu* menu = FrmMenu()) menu->AvisarTabelaIBPT();
  Mensagem(this, "Tabela Atualizada com Sucesso");
}

}  // namespace balcao::app
