#include "app/FrmCadastroEmitente.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/Controles.h"
#include "app/Mensagens.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {
const QString kUfPadrao = QStringLiteral("SP");

bool CaractereDeNome(QChar c) {
  return LetraDigitoOuEspaco(c) || c == '-' || c == '.' || c == '@' || c == '_';
}

QLineEdit* Campo(const char* nomeObjeto, int maximo, bool maiusculas) {
  auto* e = new QLineEdit;
  e->setObjectName(nomeObjeto);
  if (maximo > 0) e->setMaxLength(maximo);
  if (maiusculas) Maiusculas(e);
  return e;
}

// The protected form must fit the field, or the stored secret would be cut.
QString Protegido(const TTabela& tabela, const QString& campo, const QString& claro,
                  const QString& rotulo) {
  const QString protegido = ProtegerSegredo(claro);
  const int largura = tabela.Campos()[tabela.IndiceCampo(campo)].Tamanho;
  if (largura > 0 && protegido.size() > largura)
    throw std::runtime_error(QString::fromUtf8("%1 é longo demais para ser gravado protegido.")
                                 .arg(rotulo)
                                 .toStdString());
  return protegido;
}
}  // namespace

TFrmCadastroEmitente::TFrmCadastroEmitente(QWidget* pai) : QWidget(pai) {
  setObjectName("FrmCadastroEmitente");
  setWindowTitle("Dados do Emitente");
  auto* raiz = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  raiz->addWidget(PageControl, 1);
  auto* aba = new QWidget;
  PageControl->addTab(aba, "EMITENTE");
  auto* la = new QVBoxLayout(aba);

  nome = Campo("nome", 50, true);
  FiltrarTeclas(nome, CaractereDeNome);
  cnpj = Campo("cnpj", 0, false);
  cnpj->setInputMask("99.999.999/9999-99;_");
  ie = Campo("ie", 20, false);
  telefone = Campo("telefone", 0, false);
  telefone->setInputMask("(99)9999-9999;_");
  celular = Campo("celular", 0, false);
  celular->setInputMask("(99)99999-9999;_");
  email = Campo("email", 50, true);
  FiltrarTeclas(email, CaractereDeNome);
  endereco = Campo("endereco", 70, true);
  numero = Campo("numero", 10, true);
  complemento = Campo("complemento", 30, true);
  bairro = Campo("bairro", 60, true);
  cep = Campo("cep", 10, true);
  estado = new QComboBox;
  estado->addItems(Estados());
  cidade = new QComboBox;
  cidade->setEditable(true);
  cidade->setInsertPolicy(QComboBox::NoInsert);
  Maiusculas(cidade);
  codigo_cidade = Campo("codigo_cidade", 20, true);
  rgAmbiente = new TRadioGroup("Tipo Ambiente", {"Produção", "Homologação"}, 0);
  cbRegime = new QComboBox;
  cbRegime->addItems({"0 - SIMPLES NACIONAL",
                      "1 - SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DA RECEITA BRUTA",
                      "2 - NORMAL"});
  certificado = Campo("certificado", 200, false);
  Button1 = new QPushButton("...");
  Button1->setToolTip("Pesquisar Cliente");
  ID_CSC = Campo("ID_CSC", 10, false);
  token_csc = Campo("token_csc", 100, false);
  token_csc->setEchoMode(QLineEdit::Password);
  arquivo_pfx = Campo("arquivo_pfx", 255, false);
  btnArquivoPfx = new QPushButton("...");
  btnArquivoPfx->setToolTip("Escolher arquivo do certificado (PFX)");
  senha_pfx = Campo("senha_pfx", 100, false);
  senha_pfx->setEchoMode(QLineEdit::Password);

  auto* g1 = new QGroupBox("Dados do Emitente");
  auto* f1 = new QFormLayout(g1);
  f1->addRow("Nome / Razão Social", nome);
  f1->addRow("CNPJ", cnpj);
  f1->addRow("Inscrição Estadual", ie);
  f1->addRow("Telefone", telefone);
  f1->addRow("Celular", celular);
  f1->addRow("Email", email);
  auto* g2 = new QGroupBox("Endereço");
  auto* f2 = new QFormLayout(g2);
  f2->addRow("Endereço", endereco);
  f2->addRow("Número", numero);
  f2->addRow("Complemento", complemento);
  f2->addRow("Bairro", bairro);
  f2->addRow("CEP", cep);
  f2->addRow("Estado", estado);
  f2->addRow("Cidade", cidade);
  f2->addRow("Código IBG Cidade", codigo_cidade);
  auto* g3 = new QGroupBox("NFC-e");
  auto* f3 = new QFormLayout(g3);
  f3->addRow(rgAmbiente);
  f3->addRow("Regime Tributário", cbRegime);
  auto* linhaCert = new QHBoxLayout;
  linhaCert->addWidget(certificado, 1);
  linhaCert->addWidget(Button1);
  f3->addRow("Certificado Digital", linhaCert);
  auto* linhaPfx = new QHBoxLayout;
  linhaPfx->addWidget(arquivo_pfx, 1);
  linhaPfx->addWidget(btnArquivoPfx);
  f3->addRow("Arquivo do Certificado (PFX)", linhaPfx);
  f3->addRow("Senha do Certificado", senha_pfx);
  f3->addRow("ID CSC", ID_CSC);
  f3->addRow("TOKEN CSC", token_csc);
  AlinharRotulos({f1, f2});
  const std::pair<QWidget*, int> larguras[] = {
      {cnpj, 22}, {ie, 20},    {telefone, 16},      {celular, 16}, {numero, 12},
      {cep, 12},  {estado, 6}, {codigo_cidade, 12}, {ID_CSC, 12}};
  for (const auto& [campo, n] : larguras) LarguraEmCaracteres(campo, n);
  // Company and address on the left, the NFC-e settings on the right: the
  // Tab key follows the same order.
  auto* grupos = new QHBoxLayout;
  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(g1);
  esquerda->addWidget(g2);
  grupos->addLayout(esquerda, 1);
  auto* direita = new QVBoxLayout;
  direita->addWidget(g3);
  direita->addStretch();
  grupos->addLayout(direita, 1);
  la->addLayout(grupos);
  la->addStretch();

  auto* botoes = new QHBoxLayout;
  btnSalvar = new QPushButton("SALVAR");
  btnCancelar = new QPushButton("CANCELAR");
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  estado->setCurrentText(kUfPadrao);
  PreencherCidades(cidade, kUfPadrao);
  connect(estado, &QComboBox::currentTextChanged, this,
          [this](const QString& uf) { PreencherCidades(cidade, uf); });
  connect(cidade, &QComboBox::activated, this, [this](int i) {
    if (!codigo_cidade->text().trimmed().isEmpty() || i < 0) return;
    const auto municipios = MunicipiosDoEstado(estado->currentText());
    if (i < static_cast<int>(municipios.size())) codigo_cidade->setText(municipios[i].CodigoIBGE);
  });
  connect(btnSalvar, &QPushButton::clicked, this,
          [this] { app::Protegido(this, [this] { Salvar(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { FecharJanelaFilha(this); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { app::Protegido(this, [this] { EscolherCertificado(); }); });
  connect(btnArquivoPfx, &QPushButton::clicked, this, [this] { ProcurarArquivoPfx(); });
}

void TFrmCadastroEmitente::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (FMostrada) return;
  FMostrada = true;
  app::Protegido(this, [this] { FormShow(); });
}

void TFrmCadastroEmitente::FormShow() {
  const QString arquivo = ArquivoDados("emitente.xml");
  AbrirTabela(Tabela, arquivo, CamposEmitente());
  AtualizarTabelaEmitente(Tabela, arquivo);
  if (Tabela.IsEmpty()) {
    Tabela.Append();
  } else {
    CarregarCampos();
    Tabela.Edit();
  }
}

void TFrmCadastroEmitente::CarregarCampos() {
  const std::pair<QLineEdit*, const char*> textos[] = {{nome, "Nome"},
                                                       {cnpj, "cnpj"},
                                                       {ie, "ie"},
                                                       {telefone, "telefone"},
                                                       {celular, "celular"},
                                                       {email, "email"},
                                                       {endereco, "endereco"},
                                                       {cep, "cep"},
                                                       {complemento, "complemento"},
                                                       {numero, "numero"},
                                                       {bairro, "bairro"},
                                                       {codigo_cidade, "codigo_cidade"},
                                                       {certificado, "certificado"},
                                                       {ID_CSC, "id_csc"},
                                                       {arquivo_pfx, "arquivo_pfx"}};
  for (const auto& [edit, campo] : textos) edit->setText(Tabela.AsString(campo));
  const QString uf = Tabela.AsString("estado");
  if (!uf.isEmpty()) estado->setCurrentText(uf);
  cidade->setEditText(Tabela.AsString("cidade"));
  rgAmbiente->SetItemIndex(Tabela.AsInteger("ambiente") == 1 ? 1 : 0);
  cbRegime->setCurrentIndex(Tabela.Valor("regime").isValid() ? Tabela.AsInteger("regime") : -1);
  for (const auto& [edit, campo] :
       {std::pair<QLineEdit*, const char*>{token_csc, "token_csc"}, {senha_pfx, "senha_pfx"}}) {
    try {
      edit->setText(AbrirSegredo(Tabela.AsString(campo)));
    } catch (const std::exception& e) {
      edit->clear();
      Mensagem(this, QString::fromUtf8(e.what()));
    }
  }
}

void TFrmCadastroEmitente::GarantirEdicao() {
  if (Tabela.Estado() == TEstadoTabela::dsInsert || Tabela.Estado() == TEstadoTabela::dsEdit)
    return;
  if (Tabela.IsEmpty())
    Tabela.Append();
  else
    Tabela.Edit();
}

void TFrmCadastroEmitente::Salvar() {
  GarantirEdicao();
  const std::pair<QString, QString> textos[] = {{"Nome", nome->text()},
                                                {"cnpj", TextoMascarado(cnpj)},
                                                {"ie", ie->text()},
                                                {"telefone", TextoMascarado(telefone)},
                                                {"celular", TextoMascarado(celular)},
                                                {"email", email->text()},
                                                {"endereco", endereco->text()},
                                                {"cep", cep->text()},
                                                {"numero", numero->text()},
                                                {"complemento", complemento->text()},
                                                {"bairro", bairro->text()},
                                                {"estado", estado->currentText()},
                                                {"codigo_cidade", codigo_cidade->text()},
                                                {"cidade", cidade->currentText()}};
  // Secrets first: a value too long to store stops the save before anything changes.
  const QString token = Protegido(Tabela, "token_csc", token_csc->text().trimmed(), "O TOKEN CSC");
  const QString senha = Protegido(Tabela, "senha_pfx", senha_pfx->text(), "A senha do certificado");
  for (const auto& [campo, valor] : textos) Tabela.SetValor(campo, SemAcentos(valor).trimmed());
  Tabela.SetValor("ambiente", rgAmbiente->ItemIndex());
  Tabela.SetValor("regime",
                  cbRegime->currentIndex() < 0 ? QVariant() : QVariant(cbRegime->currentIndex()));
  Tabela.SetValor("certificado", certificado->text().trimmed());
  Tabela.SetValor("id_csc", ID_CSC->text().trimmed());
  Tabela.SetValor("token_csc", token);
  Tabela.SetValor("arquivo_pfx", arquivo_pfx->text().trimmed());
  Tabela.SetValor("senha_pfx", senha);
  Tabela.Post();
  SalvarTabela(Tabela, ArquivoDados("emitente.xml"));
  Mensagem(this, "Dados Gravados com sucesso!!");
  Tabela.Edit();
}

void TFrmCadastroEmitente::EscolherCertificado() {
  QStringList avisos;
  const auto lista = ListarCertificados(arquivo_pfx->text(), senha_pfx->text(), avisos);
  if (lista.empty() && !avisos.isEmpty()) Mensagem(this, avisos.join('\n'));
  if (const auto serie = app::EscolherCertificado(this, lista)) certificado->setText(*serie);
}

void TFrmCadastroEmitente::ProcurarArquivoPfx() {
  const QString arquivo =
      QFileDialog::getOpenFileName(this, "Arquivo do Certificado Digital", arquivo_pfx->text(),
                                   "Certificados PKCS#12 (*.pfx *.p12);;Todos os arquivos (*)");
  if (!arquivo.isEmpty()) arquivo_pfx->setText(arquivo);
}

}  // namespace balcao::app
