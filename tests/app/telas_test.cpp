// Screens under the offscreen platform: start-up, child windows, the
// registration screens, the search window and the certificate choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/Aplicacao.h"
#include "app/BotaoBarra.h"
#include "app/Controles.h"
#include "app/FrSelecionarCertificado.h"
#include "app/FrmCadastroClientes.h"
#include "app/FrmCadastroEmitente.h"
#include "app/FrmCadastroProdutos.h"
#include "app/FrmMenu.h"
#include "app/FrmPesquisa.h"
#include "app/Mensagens.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

using teste::Digitar;
using TelasTest = teste::TelasTeste;

// The answer is set before the window shows because the training-mode question is asked during
// start-up. Refusing it leaves the shop without an emitter, so start-up shows the message and
// opens the emitter registration by itself.
TEST_F(TelasTest, PrimeiroInicioSemDadosPedeOEmitente) {
  resposta = false;  // no training mode
  TFrmMenu menu;
  // Building the menu must leave the disk alone. The data folder may appear only once the start-up
  // has run, which is why it is checked on both sides of show and processEvents.
  ASSERT_FALSE(QDir(PastaDados()).exists());
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  EXPECT_TRUE(QDir(PastaDados()).exists());
  EXPECT_EQ(mensagens, QStringList{"Favor Configure os dados do Emitente!"});
  EXPECT_EQ(perguntas.size(), 1);
  ASSERT_TRUE(menu.FrmCadastroEmitente);
  EXPECT_TRUE(qobject_cast<TFrmCadastroEmitente*>(menu.FrmCadastroEmitente->widget()));
  EXPECT_FALSE(menu.Emitente.Ativa());
  // The set-up ran without a record: the component's folders are the program's.
  EXPECT_EQ(menu.ComponenteNFe1->Configuracoes().Arquivos().PathSalvar(),
            (dir.path() + "/GERADAS/").toStdString());
  EXPECT_TRUE(erros.isEmpty());
}

// The state follows the record from file to component. RS is used because the emitter screen
// proposes SP on an empty table, so finding RS in the web service settings shows that the stored
// row was read before the component was configured.
TEST_F(TelasTest, InicioComEmitenteCarregaORegistroAntesDoAjuste) {
  TTabela e;
  AbrirTabela(e, ArquivoDados("emitente.xml"), CamposEmitente());
  // Append opens a new row, SetValor fills it and Post commits it. Saving comes last so that the
  // file holds the finished row.
  e.Append();
  e.SetValor("Nome", "LOJA");
  e.SetValor("estado", "RS");
  e.Post();
  SalvarTabela(e, ArquivoDados("emitente.xml"));

  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  EXPECT_TRUE(mensagens.isEmpty());
  EXPECT_FALSE(menu.FrmCadastroEmitente);
  EXPECT_EQ(menu.Emitente.AsString("Nome"), "LOJA");
  EXPECT_EQ(menu.ComponenteNFe1->Configuracoes().WebServices().UF(), "RS");
}

TEST_F(TelasTest, AcaoRepetidaTrazAJanelaExistenteEFecharDestroiTodas) {
  QDir().mkpath(PastaDados());
  resposta = false;  // no training mode: the shop has no emitter yet
  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  // The start-up has already queued the emitter message. Dropping it here lets the later size
  // check count just the message raised by the NFC-e action.
  mensagens.clear();
  menu.ActCadastroProdutos->trigger();
  EXPECT_TRUE(menu.FrmCadastroProdutos->isMaximized()) << "registration screens open maximized";
  for (QAction* a : {menu.ActCadastroProdutos, menu.ActCadastroClientes, menu.ActCalendario}) {
    a->trigger();
    a->trigger();
  }
  // Seven triggers have been fired so far, three of them for products, yet each screen has one
  // window: products, clients, calendar and the emitter screen opened by the start-up make four.
  EXPECT_EQ(menu.mdiArea->subWindowList().size(), 4);  // with the emitter screen
  // A QPointer turns null when its window is destroyed, so this copy cannot dangle after the close
  // below. The expectation then compares window identity, showing that a repeated action brings
  // the same window forward.
  QPointer<QMdiSubWindow> produtos = menu.FrmCadastroProdutos;
  menu.ActCadastroProdutos->trigger();
  EXPECT_EQ(menu.mdiArea->activeSubWindow(), produtos.data());

  produtos->close();
  // Closing only schedules the deletion. Outside a running event loop processEvents does not
  // deliver DeferredDelete events, so they are sent by hand; without this the menu's reference
  // would still be set at the next check.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu.FrmCadastroProdutos) << "closing destroys and clears the reference";
  menu.ActCadastroProdutos->trigger();
  EXPECT_TRUE(menu.FrmCadastroProdutos);

  menu.ActVerificaStatus->trigger();
  EXPECT_TRUE(menu.FrmStatusNFCe) << "the status screen opens";
  menu.ActSAT->trigger();
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_EQ(mensagens[0], "Favor Configure os dados do Emitente!") << "no emitter, no NFC-e";
  // "Tabela IBPT" opens its import screen, maximized.
  menu.ActImportaNCM->trigger();
  ASSERT_TRUE(menu.FrmCadastroNCM);
  EXPECT_TRUE(menu.FrmCadastroNCM->isMaximized());
  EXPECT_EQ(menu.FrmCadastroNCM->windowTitle(), QString::fromUtf8("Importação da Tabela IBPT"));

  // Closing the menu has to be accepted and has to take the open child windows with it. Their
  // deletion is deferred too, hence the same flush before the references are read.
  EXPECT_TRUE(menu.close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu.FrmCadastroProdutos);
  EXPECT_FALSE(menu.FrmCadastroClientes);
  EXPECT_FALSE(menu.FrmCalendario);
  EXPECT_FALSE(menu.FrmCadastroEmitente);
  EXPECT_FALSE(menu.FrmCadastroNCM);
}

TEST_F(TelasTest, BarraMostraOsDezComandosNumaTelaDe1280Pixels) {
  QDir().mkpath(PastaDados());
  TFrmMenu menu;
  menu.resize(1280, 800);
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  QApplication::processEvents();
  const QStringList esperados = {"&Cadastro de Produtos",
                                 "C&adastro de Clientes",
                                 "&Dados do Emitente",
                                 "&Tabela IBPT",
                                 "&Verificar Comunicação NFCe",
                                 "&EMISSÃO de NFCe",
                                 "Compactar XMLs e Enviar por E&mail",
                                 "Ca&lculadora",
                                 "Calendá&rio",
                                 "&Sair"};
  QStringList vistos;
  // The commands are spread over four toolbars, barra0 to barra3. Reading them in that order into
  // one list checks the order of the bars as well as the order of the buttons inside each one.
  for (int g = 0; g < 4; ++g) {
    auto* barra = menu.findChild<QToolBar*>(QString("barra%1").arg(g));
    ASSERT_TRUE(barra);
    for (QAction* a : barra->actions()) {
      auto* b = qobject_cast<TBotaoBarra*>(barra->widgetForAction(a));
      // A separator or an ordinary tool button fails the cast, so every action on these bars must
      // be shown by a TBotaoBarra. The assert also protects the uses of b below.
      ASSERT_TRUE(b);
      vistos << b->text();
      // QToolBar hides the buttons that do not fit and moves them to an extension menu. A hidden
      // button therefore means the bar is too narrow for its contents.
      EXPECT_TRUE(b->isVisible()) << b->text().toStdString() << " hidden in the overflow";
      // The button's right edge is translated into the menu's coordinates, since b->x() would be
      // relative to the toolbar. It may touch the window's right border but not pass it.
      EXPECT_LE(b->mapTo(&menu, QPoint(b->width(), 0)).x(), menu.width())
          << b->text().toStdString();
    }
  }
  EXPECT_EQ(vistos, esperados);
  // Position 8, counting from zero, is the ninth caption of the expected list, the calendar.
  // findChildren follows the object tree, so this relies on the buttons being created in the order
  // in which they are shown.
  auto* calendario = menu.findChildren<TBotaoBarra*>().at(8);
  calendario->click();
  EXPECT_TRUE(menu.FrmCalendario) << "the button runs its action";
}

// QMdiArea by default maximizes a window activated while the current one is maximized. Small
// windows such as the calendar must escape that rule without un-maximizing the registration screen
// beneath them.
TEST_F(TelasTest, CalendarioAbreNormalSobreCadastroMaximizadoEFechaComEsc) {
  QDir().mkpath(PastaDados());
  TFrmMenu menu;
  menu.resize(1280, 800);
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  // focusWidget returns null while the application has no active window, and the Esc key below is
  // sent to whatever it returns. The menu is therefore made active explicitly.
  QApplication::setActiveWindow(&menu);
  menu.ActCadastroProdutos->trigger();
  ASSERT_TRUE(menu.FrmCadastroProdutos->isMaximized());
  for (QAction* a : {menu.ActCalendario, menu.ActStatusOperacional}) a->trigger();
  ASSERT_TRUE(menu.FrmCalendario);
  EXPECT_FALSE(menu.FrmCalendario->isMaximized());
  EXPECT_FALSE(menu.FrmStatusOperacional->isMaximized());
  EXPECT_TRUE(menu.FrmCadastroProdutos->isMaximized());
  EXPECT_EQ(menu.FrmCalendario->windowTitle(), "Calendário");

  auto* cal = menu.FrmCalendario->widget()->findChild<QCalendarWidget*>();
  ASSERT_TRUE(cal);
  EXPECT_EQ(cal->firstDayOfWeek(), Qt::Sunday);
  menu.mdiArea->setActiveSubWindow(menu.FrmCalendario);
  cal->setFocus();
  QApplication::processEvents();
  // The key goes to the widget that really holds the focus, which can be an inner view of the
  // calendar. This way the test also covers Esc being handled when a child receives it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu.FrmCalendario) << "Esc closes the calendar";
  EXPECT_TRUE(menu.FrmCadastroProdutos);
}

TEST_F(TelasTest, ArquivoIlegivelNaoESubstituidoPeloSalvar) {
  // The XML stops in the middle of an attribute, as a file cut short by an interrupted write
  // would. It is not empty, so it must not be taken for a new table.
  const QByteArray danificado = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=";
  QDir().mkpath(PastaDados());
  for (const char* nome : {"produtos.xml", "emitente.xml"}) {
    SCOPED_TRACE(nome);
    QFile f(ArquivoDados(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(danificado);
    // Closing flushes the bytes to disk before the screen tries to load them. It also lets the
    // same QFile be opened again for reading at the end of the pass.
    f.close();
    // Errors are counted per file. Without this the two errors of the products pass would satisfy
    // the check for the emitter pass.
    erros.clear();
    // The products screen needs a new row before its fields can be filled, while the emitter
    // screen works on a single record and has no such step.
    if (QString(nome) == "produtos.xml") {
      TFrmCadastroProdutos tela;
      tela.show();
      tela.btnIncluir->click();
      tela.nome->setText("ARROZ");
      tela.btnSalvar->click();
    } else {
      TFrmCadastroEmitente tela;
      tela.show();
      tela.nome->setText("LOJA");
      tela.btnSalvar->click();
    }
    EXPECT_GE(erros.size(), 2) << "the failed load and the refused change are both reported";
    EXPECT_FALSE(mensagens.contains("Dados Gravados com sucesso!!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so even rewriting the file as a valid empty table would
    // fail. Whatever can still be recovered from the damaged file has to survive a press of the
    // save button.
    EXPECT_EQ(f.readAll(), danificado);
    f.close();
  }
}

TEST_F(TelasTest, TabDoEmitenteSegueEmpresaEnderecoENfce) {
  TFrmCadastroEmitente tela;
  tela.show();
  const std::vector<QWidget*> ordem = {
      tela.nome,        tela.cnpj,      tela.ie,          tela.telefone,      tela.celular,
      tela.email,       tela.endereco,  tela.numero,      tela.complemento,   tela.bairro,
      tela.cep,         tela.estado,    tela.cidade,      tela.codigo_cidade, tela.cbRegime,
      tela.certificado, tela.Button1,   tela.arquivo_pfx, tela.btnArquivoPfx, tela.senha_pfx,
      tela.ID_CSC,      tela.token_csc, tela.btnSalvar,   tela.btnCancelar};
  std::vector<QWidget*> visitados;
  QWidget* w = tela.nome;
  // The focus chain is a ring that also holds widgets outside the list, which are skipped, and
  // each listed one is recorded at its first visit. The 500-step limit ends the walk if a listed
  // widget is missing from the ring.
  for (int passos = 0; passos < 500 && visitados.size() < ordem.size(); ++passos) {
    if (std::find(ordem.begin(), ordem.end(), w) != ordem.end() &&
        std::find(visitados.begin(), visitados.end(), w) == visitados.end())
      visitados.push_back(w);
    w = w->nextInFocusChain();
  }
  // Both lists must have the same length before the loop below indexes them together. A widget
  // that was not reached stops the test here.
  ASSERT_EQ(visitados.size(), ordem.size());
  for (size_t i = 0; i < ordem.size(); ++i)
    EXPECT_EQ(visitados[i], ordem[i])
        << "position " << i << ": " << visitados[i]->objectName().toStdString();
}

TEST_F(TelasTest, EntradaDePrecoECodigosDosProdutos) {
  TFrmCadastroProdutos tela;
  tela.show();
  tela.Incluir();
  EXPECT_EQ(tela.codigo->text(), "1") << "first product of an empty table";
  EXPECT_FALSE(tela.btnIncluir->isEnabled());
  EXPECT_TRUE(tela.btnSalvar->isEnabled());
  EXPECT_TRUE(tela.grupo1->isEnabled());

  const QLocale loc;
  const QStringList esperados = {"0.01", "0.12", "1.23", "12.34", "123.45", "1234.56"};
  // Digits enter from the right as cents: 1 gives 0.01, then 2 gives 0.12, and 6 ends at 1234.56.
  // The expected text goes through QLocale because the decimal separator depends on the machine's
  // locale.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(tela.txtValor, Qt::Key(Qt::Key_1 + i));
    EXPECT_EQ(tela.txtValor->text(), loc.toString(esperados[i].toDouble(), 'f', 2));
  }
  QTest::keyClicks(tela.txtValor, "a-");
  EXPECT_EQ(tela.txtValor->text(), loc.toString(1234.56, 'f', 2)) << "only digits are accepted";

  Digitar(tela.nome, QString::fromUtf8("Pão 1"));
  EXPECT_EQ(tela.nome->text(), "PAO 1") << "typed accented letters lose their accents";
  // setText does not pass through the key handling that strips accents, so this text reaches the
  // save with them. The file is later expected to hold PAO DE ACUCAR, which means saving has to
  // strip them as well.
  tela.nome->setText(QString::fromUtf8("PÃO DE AÇÚCAR"));  // set apart from typing
  tela.codigo_cfop->setText("5102");
  tela.NCM->setText("19059090");
  tela.CST_ICMS->setCurrentIndex(12);
  tela.estoque->setText("3");
  tela.btnSalvar->click();
  EXPECT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
  EXPECT_TRUE(tela.btnIncluir->isEnabled());

  TTabela t;
  t.Carregar(ArquivoDados("produtos.xml"));
  ASSERT_EQ(t.Count(), 1);
  // Money is held as an integer with four decimal places: 1234.56 times 10000 is 12345600. Note
  // that SetCentavos on the price field takes cents instead.
  EXPECT_EQ(t.AsMoeda("Valor"), 12345600);
  EXPECT_EQ(t.AsString("Nome"), "PAO DE ACUCAR");
  EXPECT_EQ(t.AsInteger("estoque"), 3);
  EXPECT_EQ(t.AsString("UN"), "UN");
  EXPECT_EQ(t.AsString("CST_ICMS"),
            "102 - TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSAO DE CREDITO");
  EXPECT_EQ(t.AsString("CST_PIS"), "");

  tela.Incluir();
  // The suggested code can be overwritten. With codes 1 and 5 stored the next suggestion is 6, so
  // it continues from the existing codes; counting the two rows would have given 3.
  tela.codigo->setText("5");
  tela.nome->setText("CAFE");
  tela.txtValor->SetCentavos(1000);
  tela.NCM->setText("09012100");
  tela.codigo_cfop->setText("5102");
  tela.btnSalvar->click();
  tela.Incluir();
  EXPECT_EQ(tela.codigo->text(), "6");
  tela.btnCancelar->click();
  EXPECT_EQ(tela.codigo->text(), "");
}

TEST_F(TelasTest, EstoqueInvalidoParaOSalvarEMantemAEdicao) {
  TFrmCadastroProdutos tela;
  tela.show();
  tela.Incluir();
  tela.nome->setText("ARROZ");
  tela.txtValor->SetCentavos(500);
  tela.estoque->setText("muito");  // pasted: keys would refuse the letters
  tela.btnSalvar->click();
  EXPECT_EQ(mensagens,
            QStringList{QString::fromUtf8("ESTOQUE: 'muito' não é um número inteiro válido.")});
  EXPECT_TRUE(erros.isEmpty());
  // The refused save leaves the row in insert state and the save button enabled, so the user can
  // correct the stock and try again without losing what was typed.
  EXPECT_EQ(tela.Tabela.Estado(), TEstadoTabela::dsInsert);
  EXPECT_TRUE(tela.btnSalvar->isEnabled());
}

// The table is empty, so there is no current row to edit or delete. Both buttons must only warn,
// and an enabled Incluir shows that the screen did not enter editing mode.
TEST_F(TelasTest, EditarEExcluirSemRegistroAvisam) {
  TFrmCadastroProdutos tela;
  tela.show();
  tela.btnEditar->click();
  tela.btnExcluir->click();
  EXPECT_EQ(mensagens, (QStringList{"Nenhum Registro Selecionado para Alteração",
                                    "Nenhum Registro Selecionado para ser Excluído!"}));
  EXPECT_TRUE(tela.btnIncluir->isEnabled());
}

TEST_F(TelasTest, ProdutoCarregadoEditadoEExcluido) {
  GravarProdutos({{1, "ARROZ"}, {2, "FEIJAO"}});
  TFrmCadastroProdutos tela;
  tela.show();
  ASSERT_EQ(tela.Tabela.Count(), 2);
  // Rows count from zero, so 1 is the second product. Moving the table directly does not stand for
  // a click in the grid, so carregaEdits is called to copy the row into the fields.
  tela.Tabela.IrPara(1);
  tela.carregaEdits();
  EXPECT_EQ(tela.nome->text(), "FEIJAO");
  EXPECT_EQ(tela.txtValor->text(), QLocale().toString(2.5, 'f', 2));
  EXPECT_EQ(tela.CST_ICMS->currentIndex(), -1);
  tela.btnEditar->click();
  tela.nome->setText("FEIJAO PRETO");
  tela.btnSalvar->click();
  // The first row, ARROZ, is deleted after the second was edited. The survivor must keep its new
  // name and its code 2, which shows that deleting does not renumber the products.
  tela.Tabela.IrPara(0);
  tela.carregaEdits();
  tela.btnExcluir->click();
  EXPECT_EQ(mensagens, (QStringList{"Dados Gravados com sucesso!!", "Registro Excluído!"}));
  TTabela t;
  t.Carregar(ArquivoDados("produtos.xml"));
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.AsString("Nome"), "FEIJAO PRETO");
  EXPECT_EQ(t.AsInteger("Codigo"), 2);
}

TEST_F(TelasTest, PesquisaPorNomeEPorCodigo) {
  GravarClientes({"JOAO", "MARIA", "MARCOS", "ANA"});
  TFrmCadastroClientes tela;
  tela.show();
  // The search ignores case: "mar" finds MARIA and MARCOS among the four clients. Count, the
  // current row and the grid all have to reflect the filtered view, with the first match selected.
  tela.txtPesquisa->setText("mar");
  tela.btnPesquisar->click();
  ASSERT_EQ(tela.Tabela.Count(), 2);
  EXPECT_EQ(tela.Tabela.RecNo(), 0);
  EXPECT_EQ(tela.Tabela.AsString("Nome"), "MARIA");
  EXPECT_EQ(tela.grid->model()->rowCount(), 2);

  // The cases run in order on the same screen, so each starts from the rows left by the previous
  // one. An unknown code leaves none, code 3 leaves one, and refused or blank text must bring back
  // all four.
  struct Caso {
    QString texto;
    QString mensagem;
    int linhas;
  } casos[] = {
      {"99", "Código Não Encontrado!", 0},
      {"3", "", 1},
      {"1A", "Pesquisa por Código não pode conter Letras", 4},
      {"  ", "", 4},
  };
  tela.rgPesquisa->SetItemIndex(0);
  for (const Caso& c : casos) {
    mensagens.clear();
    tela.txtPesquisa->setText(c.texto);  // as if pasted: keys would refuse letters
    tela.btnPesquisar->click();
    EXPECT_EQ(mensagens, c.mensagem.isEmpty() ? QStringList{} : QStringList{c.mensagem})
        << c.texto.toStdString();
    EXPECT_EQ(tela.Tabela.Count(), c.linhas) << c.texto.toStdString();
  }
  tela.txtPesquisa->clear();
  QTest::keyClicks(tela.txtPesquisa, "4x2");
  EXPECT_EQ(tela.txtPesquisa->text(), "42") << "code mode takes digits only";
  // Item 0 is already selected, so the selection goes to the name search and back to make it
  // change again. It is that change which empties the text.
  tela.rgPesquisa->SetItemIndex(1);
  tela.rgPesquisa->SetItemIndex(0);
  EXPECT_EQ(tela.txtPesquisa->text(), "") << "choosing Código clears the text";
}

TEST_F(TelasTest, PessoaFisicaOuJuridicaMudaRotulosEMascara) {
  TFrmCadastroClientes tela;
  tela.show();
  tela.Incluir();  // the fields take keys only while a row is being edited
  struct Caso {
    int pessoa;
    QString cpf, rg, mascara, digitado, esperado;
  } casos[] = {
      {1, "CNPJ", "Inscrição Estadual", kMascaraCNPJ, "06157250000116", "06.157.250/0001-16"},
      // alphanumeric CNPJ: letters typed in lower case are shown in capitals
      {1, "CNPJ", "Inscrição Estadual", kMascaraCNPJ, "12abc34501de35", "12.ABC.345/01DE-35"},
      {0, "CPF", "RG", "999.999.999-99;_", "90483926086", "904.839.260-86"},
  };
  for (const Caso& c : casos) {
    // The person type is chosen first because it sets the labels and the mask, and the mask
    // decides which keys the field accepts and where the separators fall.
    tela.pessoa->setCurrentIndex(c.pessoa);
    EXPECT_EQ(tela.lblCpf->text(), c.cpf);
    EXPECT_EQ(tela.lblRg->text(), c.rg);
    EXPECT_EQ(tela.cpf->inputMask(), c.mascara);
    tela.cpf->clear();
    tela.cpf->setFocus();
    // With an input mask the typed characters go in from the cursor position. Moving it to the
    // start makes 90483926086 fill the mask from its first place and read 904.839.260-86.
    tela.cpf->home(false);
    QTest::keyClicks(tela.cpf, c.digitado);
    EXPECT_EQ(tela.cpf->text(), c.esperado);
  }
  // The list holds the 26 states and the Federal District. Changing the state must replace the
  // cities rather than add to them, so PORTO ALEGRE is gone once PE is chosen.
  EXPECT_EQ(tela.estado->count(), 27);
  EXPECT_EQ(tela.estado->currentText(), "RS");
  EXPECT_GT(tela.cidade->count(), 400);
  EXPECT_GE(tela.cidade->findText("PORTO ALEGRE"), 0);
  tela.estado->setCurrentText("PE");
  EXPECT_GE(tela.cidade->findText("RECIFE"), 0);
  EXPECT_LT(tela.cidade->findText("PORTO ALEGRE"), 0);
}

TEST_F(TelasTest, EmitenteSalvoDuasVezesComSegredosCifrados) {
  TFrmCadastroEmitente tela;
  tela.show();
  EXPECT_EQ(tela.estado->currentText(), "SP");
  EXPECT_EQ(tela.Tabela.Estado(), TEstadoTabela::dsInsert);
  tela.nome->setText(QString::fromUtf8("PADARIA SÃO JOSÉ"));
  tela.cnpj->setText("06157250000116");
  tela.ie->setText("110.042.490.114");
  tela.cep->setText("13010-000");
  const int campinas = tela.cidade->findText("CAMPINAS");
  ASSERT_GE(campinas, 0);
  tela.cidade->setCurrentIndex(campinas);
  // QComboBox emits activated only when the user picks an item, not on setCurrentIndex. The test
  // emits it by hand because the city code is filled in response to it.
  emit tela.cidade->activated(campinas);
  EXPECT_EQ(tela.codigo_cidade->text(), "3509502");
  tela.rgAmbiente->SetItemIndex(1);
  tela.cbRegime->setCurrentIndex(2);
  EXPECT_EQ(tela.cbVersaoQRCode->currentText(), "2.00");
  EXPECT_TRUE(tela.ID_CSC->placeholderText().isEmpty());
  tela.cbVersaoQRCode->setCurrentText("3.00");
  EXPECT_EQ(tela.ID_CSC->placeholderText(), QString::fromUtf8("opcional no QR Code 3.00"));
  // The surrounding spaces imitate a careless paste. The value opened from the saved file has
  // none, so the token is trimmed before it is encrypted.
  tela.token_csc->setText(" SEGREDO-DO-CSC-123 ");
  tela.senha_pfx->setText("minhasenha");
  EXPECT_EQ(tela.token_csc->echoMode(), QLineEdit::Password);
  EXPECT_EQ(tela.senha_pfx->echoMode(), QLineEdit::Password);
  tela.btnSalvar->click();
  // The second save, from the same open screen, must update the row inserted by the first. The
  // file is later expected to hold one record, with ISENTO in this field.
  tela.ie->setText("ISENTO");
  tela.btnSalvar->click();
  EXPECT_EQ(mensagens,
            (QStringList{"Dados Gravados com sucesso!!", "Dados Gravados com sucesso!!"}));
  EXPECT_TRUE(erros.isEmpty());

  QFile f(ArquivoDados("emitente.xml"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The raw bytes are read instead of the table's fields, so a secret in clear would be found
  // anywhere in the file, whatever field it was written to.
  const QByteArray bruto = f.readAll();
  EXPECT_FALSE(bruto.contains("SEGREDO")) << "the CSC never reaches the file in clear";
  EXPECT_FALSE(bruto.contains("minhasenha"));

  TTabela t;
  t.Carregar(ArquivoDados("emitente.xml"));
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.AsString("Nome"), "PADARIA SAO JOSE");
  EXPECT_EQ(t.AsString("cnpj"), "06.157.250/0001-16");
  EXPECT_EQ(t.AsString("ie"), "ISENTO");
  EXPECT_EQ(t.AsString("cidade"), "CAMPINAS");
  EXPECT_EQ(t.AsInteger("ambiente"), 1);
  EXPECT_EQ(t.AsInteger("regime"), 2);
  EXPECT_EQ(AbrirSegredo(t.AsString("token_csc")), "SEGREDO-DO-CSC-123");
  EXPECT_EQ(AbrirSegredo(t.AsString("senha_pfx")), "minhasenha");
  EXPECT_EQ(t.AsString("versao_qrcode"), "3.00");

  // A second screen reads the file back from scratch. The secrets must appear decrypted in the
  // fields, and since a record now exists the table opens in edit state instead of insert.
  TFrmCadastroEmitente outra;
  outra.show();
  EXPECT_EQ(outra.token_csc->text(), "SEGREDO-DO-CSC-123");
  EXPECT_EQ(outra.rgAmbiente->ItemIndex(), 1);
  EXPECT_EQ(outra.cbVersaoQRCode->currentText(), "3.00");
  EXPECT_EQ(outra.Tabela.Estado(), TEstadoTabela::dsEdit);
}

TEST_F(TelasTest, EmitenteAntigoComCscEmClaroEAtualizado) {
  TDefCampos antigos = CamposEmitente();
  // No certificate-file, printer or QR-code version fields.
  std::erase_if(antigos, [](const TDefCampo& c) {
    return QStringList{"arquivo_pfx",  "senha_pfx",     "impressora",
                       "porta_escpos", "largura_papel", "versao_qrcode"}
        .contains(c.Nome);
  });
  TTabela velho;
  // The table is defined with the reduced field list, so the file saved from it lacks the newer
  // fields altogether, which is different from having them empty.
  velho.DefinirCampos(antigos);
  velho.Append();
  velho.SetValor("Nome", "LOJA");
  const std::pair<const char*, const char*> valores[] = {
      {"cnpj", "06.157.250/0001-16"}, {"ie", "110.042.490.114"},
      {"cep", "01001-000"},           {"estado", "SP"},
      {"cidade", "SAO PAULO"},        {"codigo_cidade", "3550308"}};
  for (const auto& [campo, valor] : valores) velho.SetValor(campo, valor);
  velho.SetValor("token_csc", "CSC-EM-CLARO");
  velho.Post();
  QDir().mkpath(PastaDados());
  SalvarTabela(velho, ArquivoDados("emitente.xml"));

  TFrmCadastroEmitente tela;
  tela.show();
  EXPECT_EQ(tela.token_csc->text(), "CSC-EM-CLARO");
  EXPECT_EQ(tela.cbVersaoQRCode->currentText(), "2.00");
  // One save upgrades the file: the absent fields appear with their defaults, such as 80 for the
  // paper width, and the token that was stored in clear is written back protected with the same
  // content.
  tela.btnSalvar->click();
  TTabela t;
  t.Carregar(ArquivoDados("emitente.xml"));
  EXPECT_TRUE(t.TemCampo("arquivo_pfx"));
  EXPECT_EQ(t.AsInteger("largura_papel"), 80);
  EXPECT_EQ(t.AsString("versao_qrcode"), "2.00");
  EXPECT_TRUE(SegredoProtegido(t.AsString("token_csc")));
  EXPECT_EQ(AbrirSegredo(t.AsString("token_csc")), "CSC-EM-CLARO");
}

TEST_F(TelasTest, JanelaDePesquisaDevolveOProdutoOuCancela) {
  GravarProdutos({{1, "ARROZ"}, {7, "MACARRAO"}, {9, "MANTEIGA"}});
  {
    TFrmPesquisa p;
    // The kind of search is set before show, because the window loads its table when it opens.
    // Here 2 searches the products and, in the second block, 1 searches the clients.
    p.pesquisade = 2;
    p.show();
    p.txtPesquisa->setText("MA");
    p.btnPesquisar->click();
    EXPECT_EQ(p.Tabela.Count(), 2);
    // The row number refers to the filtered grid. "MA" leaves MACARRAO and MANTEIGA, so row 1 is
    // MANTEIGA with code 9, although it is the third product in the file.
    p.grid->selectRow(1);
    p.btnConfirmar->click();
    EXPECT_FALSE(p.cancelou);
    EXPECT_EQ(p.codigo, 9);
    EXPECT_EQ(p.nome, "MANTEIGA");
    EXPECT_EQ(p.un, "UN");
    EXPECT_EQ(p.cfop, "5102");
    EXPECT_EQ(p.valor, 25000);
  }
  {
    TFrmPesquisa p;
    p.pesquisade = 1;
    p.show();
    EXPECT_TRUE(QFile::exists(ArquivoDados("clientes.xml"))) << "a missing file is created";
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_TRUE(p.cancelou);
    EXPECT_FALSE(p.isVisible());
  }
}

TEST_F(TelasTest, EscolhaDeCertificadoListaSoOsQueTemCnpj) {
  TfrSelecionarCertificado janela(nullptr);
  EXPECT_EQ(janela.windowTitle(), "Selecione o Certificado Digital");
  janela.Preencher({});
  // An empty list still leaves one blank row in the grid, so the row count alone cannot tell
  // whether there is a certificate. The empty serial number does.
  EXPECT_EQ(janela.StringGrid1->rowCount(), 1);
  EXPECT_EQ(janela.NumeroSerieSelecionado(), "");
  janela.Preencher({{"01", "SEM CNPJ", "", "01/01/2030", "AC"},
                    {"0A1B", "LOJA A", "06157250000116", "01/01/2030", "AC"},
                    {"0C", "LOJA B", "90483926086", "02/02/2031", "AC"}});
  // The entry without a CNPJ is skipped, so three certificates give two rows and LOJA B moves up
  // to row 1. The serial number must follow the grid row, not the position in the list passed in.
  ASSERT_EQ(janela.StringGrid1->rowCount(), 2);
  EXPECT_EQ(janela.StringGrid1->item(1, 1)->text(), "LOJA B");
  EXPECT_EQ(janela.StringGrid1->horizontalHeaderItem(0)->text(), "Num.Série");
  EXPECT_EQ(janela.StringGrid1->columnWidth(1), 250);
  janela.StringGrid1->selectRow(1);
  EXPECT_EQ(janela.NumeroSerieSelecionado(), "0C");
}

TEST_F(TelasTest, BotaoDoCertificadoPreencheONumeroDeSerie) {
  TFrmCadastroEmitente tela;
  tela.show();
  QString pfxRecebido;
  // The listing function is replaced so that the result does not depend on the certificates
  // installed on the machine. It also records the path, to show that the screen passes on what was
  // typed in the file field.
  tela.ListarCertificados = [&](const QString& pfx, const QString&, QStringList&) {
    pfxRecebido = pfx;
    return std::vector<TLinhaCertificado>{{"ABC123", "LOJA", "06157250000116", "01/01/2030", "AC"}};
  };
  tela.arquivo_pfx->setText("/tmp/loja.pfx");
  // The click on Button1 blocks while the modal dialog is open, so the answer is queued
  // beforehand. The timer fires inside the dialog's own event loop, when activeModalWidget already
  // returns it.
  QTimer::singleShot(0, [] {
    auto* j = qobject_cast<TfrSelecionarCertificado*>(QApplication::activeModalWidget());
    if (j) j->btnOK->click();
  });
  tela.Button1->click();
  EXPECT_EQ(pfxRecebido, "/tmp/loja.pfx");
  EXPECT_EQ(tela.certificado->text(), "ABC123");

  QTimer::singleShot(0, [] {
    if (auto* j = qobject_cast<TfrSelecionarCertificado*>(QApplication::activeModalWidget()))
      j->btnCancel->click();
  });
  tela.Button1->click();
  EXPECT_EQ(tela.certificado->text(), "ABC123") << "cancel keeps the field";
}

TEST_F(TelasTest, CertificadoDoArquivoPfxEntraNaLista) {
  const QString pasta = QString(BALCAO_SHARED_DIR) + "/fixtures/certs/";
  QStringList avisos;
  const auto lista =
      CertificadosDisponiveis(pasta + "novo_expired_certificate.pfx", "associacao", avisos);
  ASSERT_EQ(lista.size(), 1u) << avisos.join('\n').toStdString();
  EXPECT_EQ(lista[0].CNPJ, "99999090910270");
  EXPECT_FALSE(lista[0].NumeroSerie.isEmpty());
  EXPECT_TRUE(QDate::fromString(lista[0].Validade, "dd/MM/yyyy").isValid())
      << lista[0].Validade.toStdString();

  // The CNPJ also comes from the standalone ICP-Brasil extension; a
  // certificate of a person (CPF only) is read but not offered.
  struct Caso {
    const char* arquivo;
    const char* cnpj;
    const char* serie;
  } casos[] = {
      {"cert_cnpj_06157250000116_senha_minhasenha.pfx", "06157250000116",
       "1082E117E4D7811FCA45E4EDA0D757DD498C3F85"},
      {"cert_cpf_90483926086_minhasenha.pfx", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    const auto lida = CertificadosDisponiveis(pasta + c.arquivo, "minhasenha", avisos);
    ASSERT_EQ(lida.size(), 1u);
    EXPECT_EQ(lida[0].CNPJ, c.cnpj);
    TfrSelecionarCertificado janela(nullptr);
    janela.Preencher(lida);
    // Both cases give one row: the real certificate for the first, the blank row for the one
    // without a CNPJ. The serial number checked next is what tells them apart.
    EXPECT_EQ(janela.StringGrid1->rowCount(), 1);
    EXPECT_EQ(janela.NumeroSerieSelecionado(), c.serie);
  }

  // The warnings pile up in the same list across calls, so it is emptied to count just those of
  // this one. A wrong password must give an empty list and one warning, not an exception.
  avisos.clear();
  EXPECT_TRUE(
      CertificadosDisponiveis(pasta + "novo_expired_certificate.pfx", "errada", avisos).empty());
  ASSERT_EQ(avisos.size(), 1) << avisos.join('\n').toStdString();
  EXPECT_FALSE(avisos[0].contains("LerCertificadosStore")) << "only the file's problem is told";

  // No store and no file: the user is told where the certificate must come from.
  avisos.clear();
  EXPECT_TRUE(CertificadosDisponiveis("", "", avisos).empty());
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_TRUE(avisos[0].contains("Arquivo do Certificado (PFX)")) << avisos[0].toStdString();
}

TEST_F(TelasTest, ErroNaoTratadoVaiParaODialogoDeErro) {
  // Protegido has to catch what the function throws and pass the text to the error dialog
  // unchanged. An exception that escaped it would fail the test before the check.
  Protegido(nullptr, [] { throw ETabela("Campo 'X' não encontrado"); });
  EXPECT_EQ(erros, QStringList{"Campo 'X' não encontrado"});
}

}  // namespace
