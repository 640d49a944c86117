/*
 * Edits the single emitter record kept in emitente.xml, with its certificate, NFC-e and printer
 * settings. The first show opens the table, loads the entries and leaves the record in insert or
 * edit state; Salvar checks the entries, protects the two secrets, writes the record and the file,
 * emits Gravado and returns to edit state. Until then the entries live only in the widgets, and
 * FRetrato, taken after loading and after each save, tells whether they changed. FCarregando keeps
 * the state and city handlers from replacing the stored city code during loading, and
 * FCnpjCertificado carries the CNPJ of a picked certificate over to the checks made on saving.
 */
#include "app/FrmCadastroEmitente.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "app/Conferencia.h"
#include "app/Controles.h"
#include "app/Entradas.h"
#include "app/ImpressaoDANFE.h"
#include "app/Mensagens.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"
#include "fiscal/component/PacotesSchemas.h"

namespace balcao::app {

namespace {
// Stands until a record with a state of its own is loaded.
const QString kUfPadrao = QStringLiteral("SP");

// An entry as wide as its field of the emitter table; `maiusculas` entries
// also lose their accents and keep only printable characters.
QLineEdit* Campo(const char* nomeObjeto, const char* campo, bool maiusculas) {
  auto* e = new QLineEdit;
  e->setObjectName(nomeObjeto);
  // A null `campo` leaves the length open, for entries bounded by an input mask or by a limit set
  // by the caller.
  if (campo) LimitarAoCampo(e, CamposEmitente(), campo);
  if (maiusculas) RegraDeTexto(e, true, CaractereDeTexto);
  return e;
}

// The protected form must fit the field, or the stored secret would be cut.
QString Protegido(const TTabela& tabela, const QString& campo, const QString& claro,
                  const QString& rotulo) {
  const QString protegido = ProtegerSegredo(claro);
  // The limit applies to the protected form, not to what was typed. With a Tamanho of 255, a
  // protected text of 255 characters passes and one of 256 throws; a Tamanho of 0 means no check.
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
  auto* formulario = new QWidget;
  PageControl->addTab(ComRolagem(formulario), "EMITENTE");
  auto* la = new QVBoxLayout(formulario);

  nome = Campo("nome", "Nome", true);
  cnpj = Campo("cnpj", nullptr, false);
  // With a mask, text() keeps the separators even when nothing was typed, so the checks and Salvar
  // read masked entries through TextoMascarado.
  cnpj->setInputMask(kMascaraCNPJ);
  ie = Campo("ie", "ie", true);
  telefone = Campo("telefone", nullptr, false);
  telefone->setInputMask("(99)9999-9999;_");
  celular = Campo("celular", nullptr, false);
  celular->setInputMask("(99)99999-9999;_");
  email = Campo("email", "email", false);
  RegraDeTexto(email, true, CaractereDeEmail);
  endereco = Campo("endereco", "endereco", true);
  numero = Campo("numero", "numero", true);
  complemento = Campo("complemento", "complemento", true);
  bairro = Campo("bairro", "bairro", true);
  cep = Campo("cep", "cep", false);
  FiltrarTeclas(cep, [](QChar c) { return c.isDigit() || c == '-'; });
  estado = new QComboBox;
  estado->addItems(Estados());
  cidade = new QComboBox;
  cidade->setEditable(true);
  // Keeps a typed name out of the list, which should hold only the cities of the chosen state.
  cidade->setInsertPolicy(QComboBox::NoInsert);
  RegraDeTexto(cidade->lineEdit(), true, CaractereDeTexto);
  LimitarAoCampo(cidade->lineEdit(), CamposEmitente(), "cidade");
  // Set by the city chosen: a code typed apart from its city could name another one.
  codigo_cidade = Campo("codigo_cidade", "codigo_cidade", false);
  codigo_cidade->setReadOnly(true);
  rgAmbiente = new TRadioGroup("Tipo Ambiente", {"Produção", "Homologação"}, 0);
  // The position in this list is the value stored in "regime", so items must not be reordered or
  // inserted before others.
  cbRegime = new QComboBox;
  cbRegime->addItems({"0 - SIMPLES NACIONAL",
                      "1 - SIMPLES NACIONAL - EXCESSO DE SUBLIMITE DA RECEITA BRUTA",
                      "2 - NORMAL"});
  certificado = Campo("certificado", "certificado", false);
  Button1 = new QPushButton("...");
  Button1->setToolTip(QString::fromUtf8("Escolher o certificado digital do emitente"));
  // Unlike the regime, the version is stored as its text. CarregarCampos compares with "3.00" and
  // ajustarCSC with index 1, so a change to this list affects both.
  cbVersaoQRCode = new QComboBox;
  cbVersaoQRCode->addItems({"2.00", "3.00"});
  cbVersaoQRCode->setToolTip(QString::fromUtf8(
      "2.00: QR Code com o CSC; 3.00: sem CSC, assinado com o certificado na contingência"));
  ID_CSC = Campo("ID_CSC", "id_csc", false);
  token_csc = Campo("token_csc", nullptr, false);
  token_csc->setMaxLength(100);  // stored protected, which takes more room
  token_csc->setEchoMode(QLineEdit::Password);
  arquivo_pfx = Campo("arquivo_pfx", "arquivo_pfx", false);
  btnArquivoPfx = new QPushButton("...");
  btnArquivoPfx->setToolTip("Escolher arquivo do certificado (PFX)");
  senha_pfx = Campo("senha_pfx", nullptr, false);
  senha_pfx->setMaxLength(100);
  senha_pfx->setEchoMode(QLineEdit::Password);
  rgImpressora =
      new TRadioGroup("Impressora do DANFE", {"Impressora do sistema", "Térmica ESC/POS"}, 0);
  porta_escpos = Campo("porta_escpos", "porta_escpos", false);
  porta_escpos->setPlaceholderText("/dev/usb/lp0, tcp://IP:9100 ou cups:FILA");
  // Stored in millimetres, 80 or 58, and not as an index; CarregarCampos and Salvar convert, with
  // index 1 standing for 58.
  cbLarguraPapel = new QComboBox;
  cbLarguraPapel->addItems({"80 mm", "58 mm"});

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
  f3->addRow("Versão QR Code", cbVersaoQRCode);
  f3->addRow("ID CSC", ID_CSC);
  f3->addRow("TOKEN CSC", token_csc);
  auto* g4 = new QGroupBox("Impressão");
  auto* f4 = new QFormLayout(g4);
  f4->addRow(rgImpressora);
  f4->addRow("Porta ESC/POS", porta_escpos);
  f4->addRow("Papel", cbLarguraPapel);
  AlinharRotulos({f1, f2});
  const std::pair<QWidget*, int> larguras[] = {
      {cnpj, 22}, {ie, 20},    {telefone, 16},      {celular, 16}, {numero, 12},
      {cep, 12},  {estado, 6}, {codigo_cidade, 12}, {ID_CSC, 12}};
  for (const auto& [campo, n] : larguras) LarguraEmCaracteres(campo, n);
  // Company and address on the left, the NFC-e settings and the receipt
  // printer on the right (below them in a narrow window): the Tab key follows
  // the same order.
  auto* esquerda = new QWidget;
  auto* colunaEsquerda = new QVBoxLayout(esquerda);
  colunaEsquerda->setContentsMargins(0, 0, 0, 0);
  colunaEsquerda->addWidget(g1);
  colunaEsquerda->addWidget(g2);
  auto* direita = new QWidget;
  auto* colunaDireita = new QVBoxLayout(direita);
  colunaDireita->setContentsMargins(0, 0, 0, 0);
  colunaDireita->addWidget(g3);
  colunaDireita->addWidget(g4);
  la->addWidget(LadoALado(esquerda, direita));
  la->addStretch();

  auto* botoes = new QHBoxLayout;
  btnSalvar = new QPushButton("SALVAR");
  btnCancelar = new QPushButton("CANCELAR");
  botoes->addStretch();
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  // Set before the handlers below are connected, so the cities have to be filled by a direct call.
  // The city code stays empty until a city is chosen or a record is loaded.
  estado->setCurrentText(kUfPadrao);
  PreencherCidades(cidade, kUfPadrao);
  connect(estado, &QComboBox::currentTextChanged, this, [this](const QString& uf) {
    // The code is looked up only after the list holds the new state's cities, because refilling
    // can change the text the lookup uses.
    PreencherCidades(cidade, uf);
    if (!FCarregando) AtualizarCodigoCidade();
  });
  // Fires at each keystroke, so the code is empty while a name is incomplete and appears once the
  // text equals a listed city.
  connect(cidade, &QComboBox::editTextChanged, this, [this] {
    if (!FCarregando) AtualizarCodigoCidade();
  });
  // Changes only the hints; both CSC entries stay editable in either version. Index 1 is "3.00",
  // and the initial index 0 needs no call because its hint is empty.
  auto ajustarCSC = [this](int versao) {
    const QString dica = versao == 1 ? QString::fromUtf8("opcional no QR Code 3.00") : QString();
    ID_CSC->setPlaceholderText(dica);
    token_csc->setPlaceholderText(dica);
  };
  connect(cbVersaoQRCode, &QComboBox::currentIndexChanged, this, ajustarCSC);
  // Agrees with the radio group's initial item 0, the system printer; only item 1 uses the port.
  porta_escpos->setEnabled(false);
  connect(rgImpressora, &TRadioGroup::Mudou, this,
          [this](int i) { porta_escpos->setEnabled(i == 1); });
  // app::Protegido is the two-argument wrapper that runs a callback, not the four-argument
  // Protegido above that prepares a secret for storage.
  connect(btnSalvar, &QPushButton::clicked, this,
          [this] { app::Protegido(this, [this] { Salvar(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { FecharJanelaFilha(this); });
  connect(Button1, &QPushButton::clicked, this,
          [this] { app::Protegido(this, [this] { EscolherCertificado(); }); });
  connect(btnArquivoPfx, &QPushButton::clicked, this, [this] { ProcurarArquivoPfx(); });
}

void TFrmCadastroEmitente::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Later show events must not load the record again, which would overwrite entries not yet saved.
  if (FMostrada) return;
  FMostrada = true;
  EnterComoTab(this);
  app::Protegido(this, [this] { FormShow(); });
  // Taken after FormShow, so the values it loads count as the unchanged state.
  FRetrato = RetratoDosCampos(this);
}

bool TFrmCadastroEmitente::TemAlteracoes() const {
  return RetratoDosCampos(this) != FRetrato;
}

void TFrmCadastroEmitente::closeEvent(QCloseEvent* e) {
  // Refusing to discard keeps the window open. Agreeing needs no undo of field values, since
  // entries are copied to the table only in Salvar.
  if (TemAlteracoes() && !Pergunta(this, QString::fromUtf8("Descartar as alterações?"))) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void TFrmCadastroEmitente::FormShow() {
  const QString arquivo = ArquivoDados("emitente.xml");
  AbrirTabela(Tabela, arquivo, CamposEmitente());
  // The opened table is brought up to date before its fields are read into the entries.
  AtualizarTabelaEmitente(Tabela, arquivo);
  if (Tabela.IsEmpty()) {
    // With no record yet, the entries keep the constructor's defaults, and the insert state lets
    // Salvar recognise a new emitter.
    Tabela.Append();
  } else {
    CarregarCampos();
    Tabela.Edit();
  }
}

// Compares the trimmed name exactly, letter case included. Without a match the code becomes empty,
// which ConferirCampos reports as a city not taken from the list.
void TFrmCadastroEmitente::AtualizarCodigoCidade() {
  const QString nomeCidade = cidade->currentText().trimmed();
  QString codigo;
  for (const TMunicipio& m : MunicipiosDoEstado(estado->currentText()))
    if (m.Nome == nomeCidade) codigo = m.CodigoIBGE;
  codigo_cidade->setText(codigo);
}

// Setting the state and the city triggers the handlers that recompute the code. The rollback
// restores FCarregando when the function ends, also when an exception ends it.
void TFrmCadastroEmitente::CarregarCampos() {
  // The stored code stays as it is, even for a city the list spells otherwise.
  const QScopedValueRollback carregando(FCarregando, true);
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
                                                       {arquivo_pfx, "arquivo_pfx"},
                                                       {porta_escpos, "porta_escpos"}};
  for (const auto& [edit, campo] : textos) edit->setText(Tabela.AsString(campo));
  const QString uf = Tabela.AsString("estado");
  // `estado` is not editable, so a text absent from its list leaves the current choice. An empty
  // stored state likewise keeps the default.
  if (!uf.isEmpty()) estado->setCurrentText(uf);
  // Comes after the state, whose handler refills the cities. As edit text, a name missing from the
  // list is still shown as stored.
  cidade->setEditText(Tabela.AsString("cidade"));
  rgAmbiente->SetItemIndex(Tabela.AsInteger("ambiente") == 1 ? 1 : 0);
  // Separates a regime never stored from the stored value 0: the first shows no choice, the second
  // "0 - SIMPLES NACIONAL".
  cbRegime->setCurrentIndex(Tabela.Valor("regime").isValid() ? Tabela.AsInteger("regime") : -1);
  rgImpressora->SetItemIndex(Tabela.AsInteger("impressora") == 1 ? 1 : 0);
  // Only 58 selects the narrow paper; any other value, a missing one included, shows as 80 mm.
  cbLarguraPapel->setCurrentIndex(Tabela.AsInteger("largura_papel") == 58 ? 1 : 0);
  cbVersaoQRCode->setCurrentIndex(Tabela.AsString("versao_qrcode").trimmed() == "3.00" ? 1 : 0);
  for (const auto& [edit, campo] :
       {std::pair<QLineEdit*, const char*>{token_csc, "token_csc"}, {senha_pfx, "senha_pfx"}}) {
    // Each secret has its own try, so one that cannot be opened is cleared and reported while the
    // other still loads.
    try {
      edit->setText(AbrirSegredo(Tabela.AsString(campo)));
    } catch (const std::exception& e) {
      edit->clear();
      Mensagem(this, QString::fromUtf8(e.what()));
    }
  }
}

// Salvar normally ends by calling Edit, but an exception from SalvarTabela skips that step. The
// next attempt then finds the record posted and reopens it here.
void TFrmCadastroEmitente::GarantirEdicao() {
  if (Tabela.Estado() == TEstadoTabela::dsInsert || Tabela.Estado() == TEstadoTabela::dsEdit)
    return;
  if (Tabela.IsEmpty())
    Tabela.Append();
  else
    Tabela.Edit();
}

bool TFrmCadastroEmitente::ConferirCampos() {
  const QString uf = estado->currentText();
  // Problems are collected for all entries before Confirmar decides, so the user does not meet
  // them one save at a time.
  TConferencia c;
  c.Campo(nome, "Nome / Razão Social", ProblemaObrigatorio(nome->text()));
  c.Campo(cnpj, "CNPJ", ProblemaCpfCnpj(TextoMascarado(cnpj), true, true));
  c.Campo(ie, "Inscrição Estadual", ProblemaIE(ie->text(), uf, true));
  c.Campo(telefone, "Telefone", ProblemaMascara(telefone));
  c.Campo(celular, "Celular", ProblemaMascara(celular));
  c.Campo(cep, "CEP", ProblemaCEP(cep->text(), true));
  c.Campo(estado, "Estado", ProblemaUF(uf));
  // An empty code stands for an unlisted city, since AtualizarCodigoCidade clears it when no name
  // matches. The problem is attached to `cidade` because the code is read-only and the user can
  // act only on the city.
  c.Campo(cidade, "Cidade",
          codigo_cidade->text().trimmed().isEmpty()
              ? QString::fromUtf8("escolha uma cidade da lista do Estado %1.").arg(uf)
              : QString());
  // City codes have seven digits, such as 3550308 for São Paulo. This catches a code loaded from
  // the file that has another length.
  c.Campo(cidade, "Código IBG Cidade", ProblemaDigitos(codigo_cidade->text(), 7, true));
  if (!c.Confirmar(this)) return false;
  // Both numbers are compared without separators: "12.345.678/0001-95" becomes "12345678000195",
  // the form FCnpjCertificado is kept in.
  const QString digitos = RetirarCaracteres(TextoMascarado(cnpj), "./-");
  // A mismatch only warns and the save goes on. The test is skipped until a certificate has been
  // picked on this screen.
  if (!FCnpjCertificado.isEmpty() && FCnpjCertificado != digitos)
    Mensagem(this, QString::fromUtf8("Atenção: o CNPJ do emitente (%1) é diferente do CNPJ do "
                                     "certificado escolhido (%2).")
                       .arg(TextoMascarado(cnpj), FCnpjCertificado));
  return true;
}

void TFrmCadastroEmitente::Salvar() {
  GarantirEdicao();
  if (!ConferirCampos()) return;
  // Plain texts only: the loop below strips accents and outer spaces from all of them. The
  // certificate, file path, printer port and secrets are written separately because losing an
  // accent would alter them.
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
  // Passed untrimmed, unlike the token, because a space can be part of a password.
  const QString senha = Protegido(Tabela, "senha_pfx", senha_pfx->text(), "A senha do certificado");
  const QString escpos = porta_escpos->text().trimmed();
  // Checked only for the thermal printer. No result is used, so it can stop the save only by
  // throwing, which is why it precedes the first SetValor.
  if (rgImpressora->ItemIndex() == 1) ConferirDestinoEscPos(escpos);
  for (const auto& [campo, valor] : textos) Tabela.SetValor(campo, SemAcentos(valor).trimmed());
  Tabela.SetValor("ambiente", rgAmbiente->ItemIndex());
  // No choice is stored as an invalid QVariant, which CarregarCampos turns back into index -1.
  Tabela.SetValor("regime",
                  cbRegime->currentIndex() < 0 ? QVariant() : QVariant(cbRegime->currentIndex()));
  Tabela.SetValor("certificado", certificado->text().trimmed());
  Tabela.SetValor("versao_qrcode", cbVersaoQRCode->currentText());
  Tabela.SetValor("id_csc", ID_CSC->text().trimmed());
  Tabela.SetValor("token_csc", token);
  Tabela.SetValor("arquivo_pfx", arquivo_pfx->text().trimmed());
  Tabela.SetValor("senha_pfx", senha);
  Tabela.SetValor("impressora", rgImpressora->ItemIndex() == 1 ? 1 : 0);
  Tabela.SetValor("porta_escpos", escpos);
  Tabela.SetValor("largura_papel", cbLarguraPapel->currentIndex() == 1 ? 58 : 80);
  // A new emitter validates with the current schema package; an existing
  // one keeps the package it has.
  if (Tabela.Estado() == TEstadoTabela::dsInsert && Tabela.AsString("pacote_schemas").isEmpty())
    Tabela.SetValor("pacote_schemas", kPacoteSchemasAtual);
  // Ends the insert or edit state, so the dsInsert test above has to come before it.
  Tabela.Post();
  SalvarTabela(Tabela, ArquivoDados("emitente.xml"));
  // The saved values become the new reference, and closing right after a save asks nothing.
  FRetrato = RetratoDosCampos(this);
  // Emitted after the file is written, so a receiver that reads it finds the new data.
  emit Gravado();
  Mensagem(this, "Dados Gravados com sucesso!!");
  // The screen stays open after saving, so the record goes straight back to edit state for the
  // next save.
  Tabela.Edit();
}

void TFrmCadastroEmitente::EscolherCertificado() {
  QStringList avisos;
  // Uses the path and password now in the entries, so a certificate file can be tried before the
  // record is saved.
  const auto lista = ListarCertificados(arquivo_pfx->text(), senha_pfx->text(), avisos);
  if (!avisos.isEmpty()) Mensagem(this, avisos.join('\n'));
  // Warnings with some certificates listed still lead to the choice. An empty list without
  // warnings does too, and the dialog then shows its blank row.
  if (lista.empty() && !avisos.isEmpty()) return;  // a wrong password lists nothing
  // The app:: prefix is required: inside the class the bare name finds this member function, which
  // takes no arguments.
  if (const auto escolhido = app::EscolherCertificado(this, lista)) {
    certificado->setText(escolhido->NumeroSerie);
    // Only the serial number is shown and saved; the CNPJ stays in memory for the comparison in
    // ConferirCampos.
    FCnpjCertificado = RetirarCaracteres(escolhido->CNPJ, "./-");
  }
}

void TFrmCadastroEmitente::ProcurarArquivoPfx() {
  const QString arquivo =
      QFileDialog::getOpenFileName(this, "Arquivo do Certificado Digital", arquivo_pfx->text(),
                                   "Certificados PKCS#12 (*.pfx *.p12);;Todos os arquivos (*)");
  // Cancelling the file dialog returns an empty string, which must not erase the path already
  // entered.
  if (!arquivo.isEmpty()) arquivo_pfx->setText(arquivo);
}

}  // namespace balcao::app
