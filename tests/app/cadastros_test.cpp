// The registration screens as a shop owner uses them: what is typed or
// pasted is what the table file holds, SALVAR refuses entries the authority
// would refuse (naming the field and putting the focus there), and the
// money and stock entries hold exactly what they show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QLockFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/Aplicacao.h"
#include "app/FrSelecionarCertificado.h"
#include "app/FrmCadastroClientes.h"
#include "app/FrmCadastroEmitente.h"
#include "app/FrmCadastroProdutos.h"
#include "app/FrmMenu.h"
#include "app/tabelas/TravaPrograma.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

// Drives the registration screens and the main window with key events, clicks and the clipboard,
// then reads the table files back from disk to see what was really stored. The fixture fills a
// screen with data that SALVAR accepts, so a case can spoil one field and know which check
// answered. What the screens tell, ask and report gathers in mensagens, perguntas and erros, and
// resposta is the answer a question receives. These outlive a single screen, so tests clear them
// before the step they judge.
class CadastrosTest : public teste::TelasTeste {
 protected:
  // The Brazilian locale is set before a test builds its screens, since a widget takes the default
  // locale when it is created.
  void SetUp() override {
    TelasTeste::SetUp();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  }
  void TearDown() override {
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
    TelasTeste::TearDown();
  }

  // The one row of a table file as stored, or an empty table.
  static TTabela Lida(const char* arquivo) {
    TTabela t;
    // A missing file is a normal state here: when nothing has been saved, the empty table gives
    // the Count() of 0 that refusal tests look for.
    if (QFile::exists(ArquivoDados(arquivo))) t.Carregar(ArquivoDados(arquivo));
    return t;
  }
  // Pastes over the whole entry, as after Ctrl+A.
  static void Colar(QWidget* w, const QString& texto) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    QApplication::clipboard()->setText(texto);
    // The paste goes in as Ctrl+V and not through setText, so the entry's own handling of keys and
    // pasted text takes part.
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
  }
  // A product that SALVAR accepts, fields left for the case to change.
  static void ProdutoValido(TFrmCadastroProdutos& p) {
    // Incluir opens the new row first; the entries filled afterwards belong to it.
    p.Incluir();
    p.nome->setText("PAO DE QUEIJO");
    // The amount is given in cents, so 899 is 8,99.
    p.txtValor->SetCentavos(899);
    p.estoque->setText("10");
    // The code has to exist in the NCM table, as the screen also refuses a well-formed code that
    // is not there.
    p.NCM->setText("19059090");
    p.codigo_cfop->setText("5102");
  }
  static void EmitenteValido(TFrmCadastroEmitente& e) {
    // The state is not set here: the data relies on a new screen standing at SP, to which both the
    // registration number and the city belong. A test that moves to another state must replace
    // both.
    e.nome->setText("PADARIA SAO JOAO");
    e.cnpj->setText("06157250000116");
    e.ie->setText("110.042.490.114");
    e.cep->setText("01001-000");
    e.cidade->setCurrentText("SAO PAULO");
  }
  // A case changes one field of a screen that `preparar` filled validly.
  template <class TTela>
  struct TRecusa {
    // Spoils the field and returns the widget that should receive the focus when SALVAR refuses.
    std::function<QWidget*(TTela&)> mudar;
    // The complete UTF-8 text, compared as a whole and not by a part of it.
    const char* mensagem;
  };
  // SALVAR shows each case's message, puts the focus on its field, keeps
  // the row open and stores nothing.
  template <class TTela>
  void ConferirRecusas(const std::vector<TRecusa<TTela>>& casos,
                       const std::function<void(TTela&)>& preparar, const char* arquivo) {
    for (const TRecusa<TTela>& c : casos) {
      SCOPED_TRACE(c.mensagem);
      mensagens.clear();
      // A new screen per case keeps one case's spoiled field from answering for the next.
      TTela tela;
      tela.show();
      // Qt reports a focus widget only inside the active window, so the screen is activated before
      // the focus is judged.
      QApplication::setActiveWindow(&tela);
      preparar(tela);
      QWidget* campo = c.mudar(tela);
      // The focus is moved away from the field first; finding it there after the click then proves
      // that the refusal put it back.
      tela.btnSalvar->setFocus();
      tela.btnSalvar->click();
      // Comparing the whole list also proves that a single message was shown and that no success
      // message followed it.
      EXPECT_EQ(mensagens, QStringList{QString::fromUtf8(c.mensagem)});
      EXPECT_TRUE(ComFoco(campo));
      EXPECT_TRUE(tela.btnSalvar->isEnabled()) << "the row stays open for the correction";
      // Since no case stores a row, the count stays at 0 from case to case and the file needs no
      // removal in between.
      EXPECT_EQ(Lida(arquivo).Count(), 0);
    }
  }
  static bool ComFoco(QWidget* w) {
    // There may be no focus widget at all. In a compound widget, such as an editable combo box,
    // the focus can sit in a child, so an ancestor of the focus widget counts as well.
    QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
  }
};

TEST_F(CadastrosTest, DigitadoOuColadoFicaGravadoComoAparece) {
  struct Caso {
    const char* entrada;
    const char* gravado;
  } casos[] = {
      {"Pão de Queijo", "PAO DE QUEIJO"},
      {"Padaria São João & Filhos", "PADARIA SAO JOAO & FILHOS"},
      {"Ñandú Açaí-Mix 1/2 (kg)", "NANDU ACAI-MIX 1/2 (KG)"},
      {"Café – Moído", "CAFE  MOIDO"},  // the dash the file cannot hold is dropped
      {"Biscoito de Polvilho Assado Grande", "BISCOITO DE POLVILHO ASSADO GR"},  // 30 fit
  };
  // Letters become upper case and lose their accents. The dash in "Café – Moído" goes while the
  // spaces on both sides stay, which leaves two in a row; the 34 characters of the last name are
  // cut to 30, ending in "GR".
  for (const Caso& c : casos) {
    // Typing delivers one character at a time and pasting the whole text at once, so both ways in
    // have to reach the same result.
    for (bool colado : {false, true}) {
      SCOPED_TRACE(std::string(c.entrada) + (colado ? " (colado)" : " (digitado)"));
      // Removing the file makes the row read back below the one saved in this round.
      QFile::remove(ArquivoDados("produtos.xml"));
      mensagens.clear();
      TFrmCadastroProdutos tela;
      tela.show();
      ProdutoValido(tela);
      tela.nome->clear();
      if (colado)
        Colar(tela.nome, QString::fromUtf8(c.entrada));
      else
        teste::Digitar(tela.nome, QString::fromUtf8(c.entrada));
      // Checked before SALVAR: the entry itself must already show the converted text, so the user
      // sees no difference after saving.
      EXPECT_EQ(tela.nome->text(), QString::fromUtf8(c.gravado)) << "shown as it will be stored";
      tela.btnSalvar->click();
      EXPECT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
      EXPECT_EQ(Lida("produtos.xml").AsString("Nome"), QString::fromUtf8(c.gravado));
    }
  }
}

TEST_F(CadastrosTest, CadaEntradaAceitaOQueOCampoGuarda) {
  // 150 characters typed into every text entry of the three screens: the
  // file holds exactly what the entry kept.
  const QString longo = QString("ABCDEFGHIJ").repeated(15);
  {
    TFrmCadastroClientes tela;
    tela.show();
    tela.Incluir();
    // The customer's city is free text and takes the long string; the emitter screen below accepts
    // only cities from its list, so its city is left out of the test there.
    const std::pair<QLineEdit*, const char*> entradas[] = {{tela.nome, "Nome"},
                                                           {tela.rg, "RG"},
                                                           {tela.endereco, "Endereco"},
                                                           {tela.numero, "Numero"},
                                                           {tela.complemento, "Complemento"},
                                                           {tela.bairro, "Bairro"},
                                                           {tela.cidade->lineEdit(), "Cidade"}};
    QStringList vistos;
    for (const auto& [e, campo] : entradas) {
      teste::Digitar(e, longo);
      // Kept now because the entries are empty after the save.
      vistos << e->text();
    }
    tela.btnSalvar->click();  // empties the entries
    ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
    const TTabela t = Lida("clientes.xml");
    for (int i = 0; i < vistos.size(); ++i) {
      // An entry that took nothing would match an empty stored field, so a minimum length keeps
      // the comparison below from passing on two empty texts.
      EXPECT_GE(vistos[i].size(), 10) << entradas[i].second;
      EXPECT_EQ(t.AsString(entradas[i].second), vistos[i]) << entradas[i].second;
    }
  }
  {
    mensagens.clear();
    TFrmCadastroEmitente tela;
    tela.show();
    EmitenteValido(tela);
    // CNPJ, state registration and CEP are left out too: SALVAR checks their form and would refuse
    // the long text.
    const std::pair<QLineEdit*, const char*> entradas[] = {{tela.nome, "Nome"},
                                                           {tela.email, "email"},
                                                           {tela.endereco, "endereco"},
                                                           {tela.numero, "numero"},
                                                           {tela.complemento, "complemento"},
                                                           {tela.bairro, "bairro"},
                                                           {tela.ID_CSC, "id_csc"},
                                                           {tela.certificado, "certificado"}};
    for (const auto& [e, campo] : entradas) {
      // EmitenteValido has already filled some of these, and the typed text would otherwise be
      // added to it.
      e->clear();
      teste::Digitar(e, longo);
    }
    tela.btnSalvar->click();
    ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
    const TTabela t = Lida("emitente.xml");
    // The entries are read directly after the save, with no copy taken beforehand as for the
    // customer.
    for (const auto& [e, campo] : entradas) EXPECT_EQ(t.AsString(campo), e->text()) << campo;
  }
}

// Goes through the product's fields with one bad value at a time, from an empty name to a short
// CEST, and then checks two EAN values that must pass.
TEST_F(CadastrosTest, ProdutoRecusadoNomeiaOCampoEFicaSemGravar) {
  ConferirRecusas<TFrmCadastroProdutos>(
      {
          {[](auto& p) {
             p.nome->clear();
             return p.nome;
           },
           "Descrição do Produto: deve ser preenchido."},
          {[](auto& p) {
             // Zero is a well-formed amount, yet a product cannot be saved with it;
             // EntradaDeValorGuardaOQueMostra skips its save for the same reason.
             p.txtValor->SetCentavos(0);
             return p.txtValor;
           },
           "VALOR: deve ser maior que zero."},
          {[](auto& p) {
             Colar(p.estoque, "10,5");
             return p.estoque;
           },
           "ESTOQUE: '10,5' não é um número inteiro válido."},
          {[](auto& p) {
             Colar(p.estoque, "-3");
             return p.estoque;
           },
           "ESTOQUE: não pode ser negativo."},
          {[](auto& p) {
             // A whole number that is not negative gets past the two checks above, which leaves
             // only its size to refuse.
             p.estoque->setText("9999999999");
             return p.estoque;
           },
           "ESTOQUE: '9999999999' é maior do que o campo aceita."},
          {[](auto& p) {
             Colar(p.NCM, "ABCDEFGHIJ");
             return p.NCM;
           },
           "Código NCM: deve ter 8 dígitos (apenas números)."},
          {[](auto& p) {
             // Eight digits satisfy the check of the form, so this value reaches the lookup in the
             // NCM table.
             p.NCM->setText("99999999");
             return p.NCM;
           },
           "Código NCM: o código 99999999 não consta da tabela NCM em vigor."},
          {[](auto& p) {
             Colar(p.codigo_cfop, "ABCD");
             return p.codigo_cfop;
           },
           "Código CFOP: deve ter 4 dígitos (apenas números)."},
          {[](auto& p) {
             // The last digit is wrong on purpose. With weights 1 and 3 in turn, 789100010010 adds
             // up to 47, and 3 is what reaches 50; the code ending in 3 is accepted below.
             p.codigo_ean->setText("7891000100104");
             return p.codigo_ean;
           },
           "Código EAN: Código GTIN inválido."},
          {[](auto& p) {
             p.CEST->setText("12");
             return p.CEST;
           },
           "Código CEST: deve ter 7 dígitos (apenas números)."},
      },
      ProdutoValido, "produtos.xml");
  // Accepted: "SEM GTIN" and a GTIN with its right check digit.
  for (const char* ean : {"SEM GTIN", "7891000100103"}) {
    mensagens.clear();
    TFrmCadastroProdutos tela;
    tela.show();
    ProdutoValido(tela);
    tela.codigo_ean->setText(ean);
    tela.btnSalvar->click();
    EXPECT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"}) << ean;
  }
}

TEST_F(CadastrosTest, ClienteEEmitenteRecusadosNomeiamOCampo) {
  ConferirRecusas<TFrmCadastroClientes>(
      {
          {[](auto& c) {
             // Eleven equal digits satisfy the check digit arithmetic, so they need a refusal of
             // their own, and its message differs from the next case's.
             c.cpf->setText("11111111111");
             return c.cpf;
           },
           "CPF: CPF inválido !"},
          {[](auto& c) {
             // The arithmetic for 123456789 gives the digits 09, so 00 fails.
             c.cpf->setText("12345678900");
             return c.cpf;
           },
           "CPF: CPF inválido."},
          {[](auto& c) {
             // The person type is switched before the number is set, because the same entry then
             // holds a CNPJ with its own mask.
             c.pessoa->setCurrentIndex(1);
             c.cpf->setText("12345");  // half typed: "12.345./-"
             return c.cpf;
           },
           "CNPJ: CNPJ deve ter 14 dígitos. (Apenas números)"},
          {[](auto& c) {
             // Qt's setCurrentText keeps a text outside the list only in an editable combo box, so
             // a user can type such a state as well.
             c.estado->setCurrentText("XX");
             return c.estado;
           },
           "Estado: 'XX' não é um Estado da lista."},
          {[](auto& c) {
             // For this person type the rg entry is judged as a state registration. The CNPJ is
             // made valid first so that it does not stop the save, and RS is the state the new
             // screen stands at.
             c.pessoa->setCurrentIndex(1);
             c.cpf->setText("06157250000116");
             c.rg->setText("123");
             return c.rg;
           },
           "Inscrição Estadual: Insc.Estadual inválida para RS Tamanho Inválido"},
          {[](auto& c) {
             c.telefone->setText("5133");
             return c.telefone;
           },
           "Telefone: está incompleto."},
      },
      [](TFrmCadastroClientes& c) {
        // The customer screen needs a new row opened first, and a name alone is enough for SALVAR;
        // the emitter's preparation opens none.
        c.Incluir();
        c.nome->setText("MARIA");
      },
      "clientes.xml");

  ConferirRecusas<TFrmCadastroEmitente>(
      {
          {[](auto& e) {
             // For 123456780001 the right check digits are 95, so 00 is refused although the
             // length is correct.
             e.cnpj->setText("12345678000100");
             return e.cnpj;
           },
           "CNPJ: CNPJ inválido."},
          {[](auto& e) {
             e.ie->setText("123");
             return e.ie;
           },
           "Inscrição Estadual: Insc.Estadual inválida para SP Tamanho Inválido"},
          {[](auto& e) {
             // The letter keeps the shape of the mask but leaves only seven digits.
             e.cep->setText("0100A-000");
             return e.cep;
           },
           "CEP: deve ter 8 dígitos (99999-999)."},
          {[](auto& e) {
             e.cidade->setCurrentText("GOTHAM");
             return e.cidade;
           },
           "Cidade: escolha uma cidade da lista do Estado SP."},
      },
      EmitenteValido, "emitente.xml");
}

TEST_F(CadastrosTest, CnpjAlfanumericoAceitoComSeusDigitosConferidos) {
  struct Caso {
    const char* digitado;
    const char* gravado;  // null: refused
  } casos[] = {{"12abc34501de35", "12.ABC.345/01DE-35"}, {"12ABC34501DE36", nullptr}};
  // Letters count as their ASCII code less 48, so A is 17. For 12ABC34501DE the weighted sums are
  // 459 and 424, whose remainders by 11 are 8 and 6; taken from 11 they give 3 and 5. The number
  // ending in 35 is therefore right, and 36 differs only in the last digit.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.digitado);
    mensagens.clear();
    TFrmCadastroEmitente tela;
    tela.show();
    EmitenteValido(tela);
    tela.cnpj->clear();
    // Typed in lower case and without punctuation; the stored text must be in upper case and carry
    // the mask.
    teste::Digitar(tela.cnpj, c.digitado);
    tela.btnSalvar->click();
    if (c.gravado) {
      ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
      EXPECT_EQ(Lida("emitente.xml").AsString("cnpj"), c.gravado);
    } else {
      EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("CNPJ: CNPJ inválido.")});
    }
  }
}

TEST_F(CadastrosTest, CidadeEscolhidaDaSeuCodigoEOutroEstadoLimpaOs) {
  TFrmCadastroEmitente tela;
  tela.show();
  struct Passo {
    // The steps share one screen, and each starts from what the one before it left, so their order
    // matters.
    std::function<void()> acao;
    const char* cidade;
    // Empty when the text in the city entry matches no city of the state.
    const char* codigo;
  } passos[] = {
      {[&] { tela.cidade->setCurrentIndex(tela.cidade->findText("SAO PAULO")); }, "SAO PAULO",
       "3550308"},
      {[&] { tela.estado->setCurrentText("RJ"); }, "", ""},
      {[&] { teste::Digitar(tela.cidade->lineEdit(), QString::fromUtf8("Rio de Janeiro")); },
       "RIO DE JANEIRO", "3304557"},
      {[&] { teste::Digitar(tela.cidade->lineEdit(), "X"); }, "RIO DE JANEIROX", ""},
  };
  // Choosing from the list and typing the full name both bring the code. Changing the state
  // empties city and code, and one extra letter, giving "RIO DE JANEIROX", removes the code while
  // the typed text stays.
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.cidade);
    p.acao();
    EXPECT_EQ(tela.cidade->currentText(), p.cidade);
    EXPECT_EQ(tela.codigo_cidade->text(), p.codigo);
  }
  EmitenteValido(tela);
  // The state goes before the city, since a change of state empties the city.
  tela.estado->setCurrentText("RJ");
  // The registration number from EmitenteValido is one of SP and would not pass for RJ.
  tela.ie->setText("ISENTO");
  tela.cidade->setCurrentText("NITEROI");
  tela.btnSalvar->click();
  ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
  const TTabela t = Lida("emitente.xml");
  EXPECT_EQ(t.AsString("estado"), "RJ");
  EXPECT_EQ(t.AsString("cidade"), "NITEROI");
  // The code was not entered by the test: it must follow from choosing NITEROI and reach the file
  // with it.
  EXPECT_EQ(t.AsString("codigo_cidade"), "3303302");

  TFrmCadastroEmitente outra;  // the stored code is loaded as stored
  outra.show();
  EXPECT_EQ(outra.codigo_cidade->text(), "3303302");
}

// Leaves a changed entry in four ways, answering the question with No and then with Yes, and
// checks that the text survives the first and is dropped by the second.
TEST_F(CadastrosTest, AlteracoesPerguntamAntesDeSeremDescartadas) {
  // The table is written directly below, before the program has had a chance to create its folder.
  QDir().mkpath(PastaDados());
  {
    // A shop already set up: no first-start question comes in between.
    TTabela e;
    AbrirTabela(e, ArquivoDados("emitente.xml"), CamposEmitente());
    e.Append();
    e.SetValor("Nome", "LOJA");
    e.Post();
    SalvarTabela(e, ArquivoDados("emitente.xml"));
  }
  struct Saida {
    const char* nome;
    std::function<void(TFrmMenu&, TFrmCadastroProdutos&)> sair;
    // CANCELAR drops the entry but leaves the product window open; the other three ways close it
    // when the answer is Yes.
    bool fechaJanela;
  } saidas[] = {
      {"CANCELAR", [](TFrmMenu&, TFrmCadastroProdutos& p) { p.btnCancelar->click(); }, false},
      {"Esc", [](TFrmMenu&, TFrmCadastroProdutos& p) { QTest::keyClick(p.nome, Qt::Key_Escape); },
       true},
      {"botão fechar", [](TFrmMenu& m, TFrmCadastroProdutos&) { m.FrmCadastroProdutos->close(); },
       true},
      {"Sair", [](TFrmMenu& m, TFrmCadastroProdutos&) { m.ActSair->trigger(); }, true},
  };
  for (const Saida& s : saidas) {
    for (bool descartar : {false, true}) {
      SCOPED_TRACE(std::string(s.nome) + (descartar ? " Sim" : " Não"));
      perguntas.clear();
      // The question is answered by the fixture with this value, so it has to be set before the
      // exit is tried.
      resposta = descartar;
      TFrmMenu menu;
      menu.show();
      QApplication::processEvents();  // the start-up runs once the window is up
      QApplication::setActiveWindow(&menu);
      menu.ActCadastroProdutos->trigger();
      // A QPointer turns null when the window is destroyed, which is how the closing is recognised
      // below; a plain pointer would dangle.
      QPointer<QMdiSubWindow> sub = menu.FrmCadastroProdutos;
      auto* tela = qobject_cast<TFrmCadastroProdutos*>(sub->widget());
      menu.mdiArea->setActiveSubWindow(sub);
      tela->Incluir();
      teste::Digitar(tela->nome, "ARROZ");
      s.sair(menu, *tela);
      // Qt puts off a deletion asked for with deleteLater until the event loop runs. No loop is
      // running here, so those deletions are carried out by hand before sub is read.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_EQ(perguntas, QStringList{QString::fromUtf8("Descartar as alterações?")});
      if (!descartar) {
        // Has to stop the test when it fails, because tela belongs to this window and is used
        // next.
        ASSERT_TRUE(sub) << "the screen stays";
        EXPECT_EQ(tela->nome->text(), "ARROZ");
        EXPECT_TRUE(menu.isVisible());
        // Without changes nothing is asked.
        perguntas.clear();
        // Putting the name back to empty undoes the typing, so the screen must judge by its
        // content and not by whether a key was ever pressed.
        tela->nome->setText("");
        tela->btnCancelar->click();
        EXPECT_TRUE(perguntas.isEmpty());
      } else {
        // A null sub means the window was destroyed, so this compares closed with expected to
        // close.
        EXPECT_EQ(!sub, s.fechaJanela);
        if (sub) {
          EXPECT_EQ(tela->nome->text(), "");
        }
      }
      EXPECT_EQ(Lida("produtos.xml").Count(), 0);
    }
  }
  // The emitter screen asks too, and not after its changes were saved.
  perguntas.clear();
  resposta = false;
  {
    TFrmCadastroEmitente tela;
    tela.show();
    EmitenteValido(tela);
    // The answer is No, so this first attempt leaves the screen open with its entries.
    tela.btnCancelar->click();
    EXPECT_TRUE(tela.isVisible());
    tela.btnSalvar->click();
    // After the save the same button closes the screen without asking, and the single question
    // counted below is the one from the first attempt.
    tela.btnCancelar->click();
    EXPECT_FALSE(tela.isVisible());
  }
  EXPECT_EQ(perguntas, QStringList{QString::fromUtf8("Descartar as alterações?")});
}

TEST_F(CadastrosTest, ExcluirPerguntaAntes) {
  GravarProdutos({{1, "ARROZ"}, {2, "FEIJAO"}});
  TFrmCadastroProdutos tela;
  tela.show();
  // No comes first, so both rows are still there when Yes deletes one.
  for (bool sim : {false, true}) {
    resposta = sim;
    perguntas.clear();
    // Rows count from 0, so this is the second one, FEIJAO. Moving the table does not go through
    // the grid, hence the call that reloads the entries.
    tela.Tabela.IrPara(1);
    tela.carregaEdits();
    tela.btnExcluir->click();
    EXPECT_EQ(perguntas, QStringList{"Excluir o registro 2 - FEIJAO?"});
    EXPECT_EQ(Lida("produtos.xml").Count(), sim ? 1 : 2);
  }
}

// Follows the keyboard through the product screen, from the grid to the entry page and from field
// to field, then looks for clashing shortcut letters in the main window.
TEST_F(CadastrosTest, TecladoAbreLinhasSaiDaGradeEAvancaComEnter) {
  GravarProdutos({{1, "ARROZ"}, {2, "FEIJAO"}});
  TFrmCadastroProdutos tela;
  tela.show();
  QApplication::setActiveWindow(&tela);
  tela.grid->setFocus();
  // Row 1 is FEIJAO, not the row a fresh grid would start with, so the name found below shows that
  // the selection was respected.
  tela.grid->setCurrentIndex(tela.grid->model()->index(1, 0));
  QTest::keyClick(tela.grid, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), tela.grid) << "Tab leaves the grid";
  tela.grid->setFocus();
  QTest::keyClick(tela.grid, Qt::Key_Return);
  EXPECT_EQ(tela.PageControl->currentWidget(), tela.tabCadastrar);
  EXPECT_EQ(tela.nome->text(), "FEIJAO") << "Enter opens the selected row";

  // Enter moves to the next field; on a button it presses it.
  tela.btnEditar->setFocus();
  QTest::keyClick(tela.btnEditar, Qt::Key_Return);
  // SALVAR becomes available only if the Enter really pressed EDITAR; without an open row the
  // steps below would say nothing about editing.
  ASSERT_TRUE(tela.btnSalvar->isEnabled()) << "EDITAR pressed by Enter";
  tela.nome->setFocus();
  QTest::keyClick(tela.nome, Qt::Key_Return);
  EXPECT_TRUE(ComFoco(tela.UN));
  // The key goes to whichever widget holds the focus, which may be a child of UN and not UN
  // itself.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(ComFoco(tela.txtValor));

  // One button per underlined letter in the main window.
  QDir().mkpath(PastaDados());
  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  QSet<QChar> letras;
  for (QAbstractButton* b : menu.findChildren<QAbstractButton*>()) {
    const int i = b->text().indexOf('&');
    // Buttons without an underlined letter are passed over, and so is an ampersand at the very
    // end, which has no letter after it.
    if (i < 0 || i + 1 >= b->text().size()) continue;
    // Shortcuts ignore case, so "&sair" and "&Salvar" would clash on S.
    const QChar letra = b->text()[i + 1].toUpper();
    EXPECT_FALSE(letras.contains(letra)) << b->text().toStdString();
    letras.insert(letra);
  }
  // Makes sure the loop did meet buttons; with none found, the test for repeated letters would
  // pass without checking anything.
  EXPECT_GE(letras.size(), 10);
}

TEST_F(CadastrosTest, EscolhaDoCertificadoDoArquivoPfx) {
  const QString pfx =
      QString(BALCAO_SHARED_DIR) + "/fixtures/certs/cert_cnpj_06157250000116_senha_minhasenha.pfx";
  TFrmCadastroEmitente tela;
  tela.show();
  EXPECT_EQ(tela.Button1->toolTip(),
            QString::fromUtf8("Escolher o certificado digital do emitente"));
  tela.arquivo_pfx->setText(pfx);
  struct Caso {
    const char* senha;
    // Whether the list of certificates should open for this password.
    bool listou;
    const char* certificado;
  } casos[] = {{"errada", false, ""},
               {"minhasenha", true, "1082E117E4D7811FCA45E4EDA0D757DD498C3F85"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.senha);
    mensagens.clear();
    tela.senha_pfx->setText(c.senha);
    QStringList linha;
    bool abriu = false;
    // The click below opens a modal dialog and does not return until it is closed. The timer is
    // therefore set beforehand and fires inside the dialog's own event loop, where it reads the
    // row and presses OK.
    QTimer::singleShot(0, [&] {
      auto* j = qobject_cast<TfrSelecionarCertificado*>(QApplication::activeModalWidget());
      // With the wrong password no dialog opens, and the timer finds nothing to act on.
      if (!j) return;
      abriu = true;
      // The texts are copied before OK, since the dialog is gone once the click has been handled.
      for (int col = 0; col < 5; ++col) linha << j->StringGrid1->item(0, col)->text();
      j->btnOK->click();
    });
    tela.Button1->click();
    // When no dialog ran a loop, the timer is still waiting. It must fire here, while linha and
    // abriu, which it holds by reference, still exist.
    QApplication::processEvents();
    EXPECT_EQ(abriu, c.listou);
    EXPECT_EQ(mensagens.isEmpty(), c.listou) << "a wrong password is told, with no list";
    EXPECT_EQ(tela.certificado->text(), c.certificado);
    if (c.listou) {
      // The first column is also what OK writes into the certificado entry, checked just above.
      EXPECT_EQ(linha.mid(0, 3),
                (QStringList{c.certificado, "06.157.250/0001-16", "06157250000116"}));
      EXPECT_EQ(linha[3], "05/06/2034");
    }
  }
  // A CNPJ other than the certificate's is saved after a warning.
  EmitenteValido(tela);
  // This CNPJ has correct check digits, so the save is not refused and the only thing left to
  // remark on is that it differs from the certificate's.
  tela.cnpj->setText("11222333000181");
  mensagens.clear();
  tela.btnSalvar->click();
  // Stops the test unless there are exactly two messages, since both are read by position: the
  // warning first, then the success.
  ASSERT_EQ(mensagens.size(), 2);
  EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("Atenção: o CNPJ do emitente")));
  EXPECT_EQ(mensagens[1], "Dados Gravados com sucesso!!");
}

TEST_F(CadastrosTest, UmaSoCopiaDoProgramaPorPasta) {
  QDir().mkpath(PastaDados());
  {
    // A lock object held by the test plays the running copy. Its destructor releases the lock at
    // the end of this block, which lets the start below succeed.
    QLockFile primeira(ArquivoTrava());  // the copy already running
    // A wait of 0 means try once and answer immediately.
    ASSERT_TRUE(primeira.tryLock(0));
    EXPECT_FALSE(IniciarUnicaCopia());
    EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("O Balcão já está aberto nesta pasta (%1).")
                                         .arg(QDir::toNativeSeparators(PastaPrograma()))});

    // The command line writes no table while the program runs.
    QProcess cli;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Points the command line tool at this test's own folder, the one that is locked; the rest of
    // the environment is passed on unchanged.
    ambiente.insert("BALCAO_HOME", dir.path());
    cli.setProcessEnvironment(ambiente);
    cli.start(QString(BALCAO_BINARY_DIR) + "/cli/balcao-cli",
              {"ibpt", "importar",
               QString(BALCAO_SHARED_DIR) + "/reference/ibpt/TabelaIBPTaxSP25.1.E.csv"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_NE(cli.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                    .contains(QString::fromUtf8("O Balcão está aberto nesta pasta")));
    // A failing exit code alone would not show that the import stopped before writing.
    EXPECT_FALSE(QFile::exists(ArquivoDados("ncm.xml")));
  }
  // Once the first copy is gone the next start takes the folder, and its
  // own saves go on while it holds the lock.
  EXPECT_TRUE(IniciarUnicaCopia());
  mensagens.clear();
  TFrmCadastroProdutos tela;
  tela.show();
  ProdutoValido(tela);
  tela.btnSalvar->click();
  EXPECT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
  // A second lock object for the same file fails while the program holds it, even within one
  // process.
  EXPECT_FALSE(QLockFile(ArquivoTrava()).tryLock(0)) << "held until the program ends";
  LiberarPastaDoPrograma();
  // Taken by a temporary that releases it again at the end of the statement, so the folder is left
  // free.
  EXPECT_TRUE(QLockFile(ArquivoTrava()).tryLock(0));
}

TEST_F(CadastrosTest, PortuguesNosTextosDoQtNaGradeENosErrosDaTabela) {
  // The translations are loaded by the program's own application class, so the test needs to run
  // under that class and not a plain QApplication.
  auto* aplicacao = dynamic_cast<TAplicacao*>(qApp);
  ASSERT_TRUE(aplicacao);
  EXPECT_TRUE(aplicacao->TraducaoCarregada());
  QLineEdit edit;
  // Qt hands this menu over to the caller, who has to delete it. Its texts come from Qt itself, so
  // a Portuguese one proves that Qt's translation is in use.
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList textos;
  // Drops the shortcut mark and whatever follows the tab, so an entry such as "&Colar" with
  // "Ctrl+V" beside it becomes "Colar".
  for (QAction* a : menu->actions()) textos << a->text().remove('&').section('\t', 0, 0);
  EXPECT_TRUE(textos.contains("Colar")) << textos.join('|').toStdString();

  // A damaged table file is reported in Portuguese.
  QDir().mkpath(PastaDados());
  QFile f(ArquivoDados("clientes.xml"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The text stops inside METADATA with both elements still open, so the reader meets the end of
  // the file too early.
  f.write("<DATAPACKET Version=\"2.0\"><METADATA>");
  f.close();
  {
    TFrmCadastroClientes tela;
    tela.show();
  }
  ASSERT_EQ(erros.size(), 1);
  EXPECT_TRUE(erros[0].contains("Fim prematuro do documento")) << erros[0].toStdString();

  // Grid columns carry the screens' captions and codes their meaning.
  QFile::remove(ArquivoDados("clientes.xml"));
  GravarClientes({"MARIA"});
  TFrmCadastroClientes clientes;
  clientes.show();
  TFrmCadastroProdutos produtos;
  produtos.show();
  struct Caso {
    QAbstractItemModel* modelo;
    const char* campo;
    const char* rotulo;
  } casos[] = {
      {clientes.grid->model(), "Pessoa", "Pessoa"},
      {clientes.grid->model(), "Endereco", "Endereço"},
      {produtos.grid->model(), "estoque", "ESTOQUE"},
      {produtos.grid->model(), "CST_ICMS", "CST ICMS"},
      {produtos.grid->model(), "Nome", "Descrição do Produto"},
  };
  for (const Caso& c : casos) {
    // A column's number comes from the table behind the grid, so the table has to be the one that
    // belongs to the model being asked.
    const TTabela& t = c.modelo == produtos.grid->model() ? produtos.Tabela : clientes.Tabela;
    EXPECT_EQ(c.modelo->headerData(t.IndiceCampo(c.campo), Qt::Horizontal).toString(),
              QString::fromUtf8(c.rotulo));
  }
  const QModelIndex pessoa =
      clientes.grid->model()->index(0, clientes.Tabela.IndiceCampo("Pessoa"));
  // The cell shows the word for the person type, where the file holds a code.
  EXPECT_EQ(pessoa.data().toString(), QString::fromUtf8("Física"));
}

TEST_F(CadastrosTest, SemEmitenteAJanelaPrincipalAvisaERecusaAEmissao) {
  resposta = false;  // the training mode is declined
  TFrmMenu menu;
  menu.show();
  // Showing the window only queues the start-up, so no message may exist yet; processEvents then
  // runs it.
  EXPECT_TRUE(mensagens.isEmpty()) << "the main window comes first";
  QApplication::processEvents();
  EXPECT_EQ(mensagens, QStringList{"Favor Configure os dados do Emitente!"});
  ASSERT_TRUE(menu.FrmCadastroEmitente);
  auto* emitente = qobject_cast<TFrmCadastroEmitente*>(menu.FrmCadastroEmitente->widget());
  emitente->btnCancelar->click();  // nothing typed: closes without a question
  // Carries out the put-off deletion, so that the menu's pointer to the screen reads as null
  // below.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu.FrmCadastroEmitente);
  EXPECT_TRUE(menu.lblAvisoEmitente->isVisible()) << "the reminder stays in the status bar";
  EXPECT_EQ(menu.lblAvisoEmitente->text(), "Favor Configure os dados do Emitente!");

  mensagens.clear();
  // Without an emitter, the sale is refused with the same message as at the start.
  menu.ActSAT->trigger();
  EXPECT_EQ(mensagens, QStringList{"Favor Configure os dados do Emitente!"});

  menu.ActEmitente->trigger();
  // The pointer is fetched again because the first screen was destroyed when it closed.
  emitente = qobject_cast<TFrmCadastroEmitente*>(menu.FrmCadastroEmitente->widget());
  EmitenteValido(*emitente);
  emitente->btnSalvar->click();
  EXPECT_FALSE(menu.lblAvisoEmitente->isVisible());
  mensagens.clear();
  menu.ActSAT->trigger();
  // The same action that was refused before now opens the sale without a word, in the same running
  // window and with no restart.
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
  ASSERT_TRUE(menu.FrmVendas) << "with the emitter stored the sale screen opens";
  EXPECT_EQ(menu.FrmVendas->windowTitle(), QString::fromUtf8("Emissão de NFCe"));
}

TEST_F(CadastrosTest, FormularioRolaQuandoPequenoEUsaALarguraQuandoGrande) {
  struct Caso {
    QSize tamanho;
    // Also tells whether the vertical scroll bar should be absent: the large window holds the
    // whole form, the small one does not.
    bool ladoALado;
  } casos[] = {{{1340, 660}, true}, {{1000, 440}, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tamanho.width());
    TFrmCadastroEmitente tela;
    // The size is set before the window is shown and the events are processed after, so positions
    // are read from the finished layout.
    tela.resize(c.tamanho);
    tela.show();
    QApplication::processEvents();
    auto* rolagem = tela.findChild<QScrollArea*>();
    ASSERT_TRUE(rolagem);
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible()) << "nothing cut off at the side";
    // The two fields may have different parents, so both positions are brought into the screen's
    // coordinates before they are compared.
    const QPoint nome = tela.nome->mapTo(&tela, QPoint());
    const QPoint regime = tela.cbRegime->mapTo(&tela, QPoint());
    // Side by side means that the left edge of cbRegime lies beyond the right edge of nome.
    EXPECT_EQ(regime.x() > nome.x() + tela.nome->width(), c.ladoALado);
    // Whatever does not fit is reached by scrolling.
    rolagem->ensureWidgetVisible(tela.token_csc);
    QApplication::processEvents();
    // The visible region is empty while a widget is scrolled out of view, so some height proves
    // that token_csc was reached.
    EXPECT_TRUE(tela.token_csc->visibleRegion().boundingRect().height() > 0);
    EXPECT_EQ(rolagem->verticalScrollBar()->isVisible(), !c.ladoALado);
  }
}

TEST_F(CadastrosTest, EntradaDeValorGuardaOQueMostra) {
  struct Caso {
    // Works on an entry that starts at 0,00. Typed digits push in from the right as cents, while
    // pasted text is read as a written amount: typing "5" shows 0,05 but pasting "7" shows 7,00.
    std::function<void(TEditMoeda*)> acao;
    const char* mostrado;
    // Empty when the entry should accept the input without a message.
    const char* mensagem;
  } casos[] = {
      {[](TEditMoeda* v) { QTest::keyClicks(v, "899"); }, "8,99", ""},
      {[](TEditMoeda* v) {
         QTest::keyClicks(v, "899");
         QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
         Colar(v, "10,00");
       },
       "10,00", ""},
      {[](TEditMoeda* v) {
         QTest::keyClicks(v, "899");
         QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(v, "5");
       },
       "0,05", ""},
      {[](TEditMoeda* v) { Colar(v, "R$ 1.234,5"); }, "1.234,50", ""},
      {[](TEditMoeda* v) { Colar(v, "7"); }, "7,00", ""},
      {[](TEditMoeda* v) {
         // The refused paste has to leave the earlier 8,99 in place instead of clearing it.
         QTest::keyClicks(v, "899");
         Colar(v, "-5,00");
       },
       "8,99", "VALOR: não pode ser negativo."},
      {[](TEditMoeda* v) { Colar(v, "5670419503621161300"); }, "0,00",
       "VALOR: não pode passar de 99.999.999.999,99."},
      {[](TEditMoeda* v) { Colar(v, "1,999"); }, "0,00",
       "VALOR: aceita no máximo duas casas decimais."},
      {[](TEditMoeda* v) { Colar(v, "abc"); }, "0,00",
       "VALOR: 'abc' não é um valor numérico válido."},
      {[](TEditMoeda* v) { QTest::keyClicks(v, "12345678901234567-a"); }, "12.345.678.901,23",
       ""},  // 13 digits fit, the rest and the sign are refused
      {[](TEditMoeda* v) {
         // The four digits show 12,34. Backspace removes the last one and the others move right,
         // giving 1,23.
         QTest::keyClicks(v, "1234");
         QTest::keyClick(v, Qt::Key_Backspace);
       },
       "1,23", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mostrado);
    QFile::remove(ArquivoDados("produtos.xml"));
    mensagens.clear();
    TFrmCadastroProdutos tela;
    tela.show();
    ProdutoValido(tela);
    // ProdutoValido has already put 8,99 here, which would mix with the digits typed by the case.
    tela.txtValor->SetCentavos(0);
    c.acao(tela.txtValor);
    EXPECT_EQ(tela.txtValor->text(), QString::fromUtf8(c.mostrado));
    // Looks at the first character: an empty text begins with its terminator, so the expected list
    // is empty.
    const QStringList avisos =
        *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{};
    EXPECT_EQ(mensagens, avisos);
    // SALVAR refuses a product without a value, so the cases that end at 0,00 stop here.
    if (tela.txtValor->Centavos() == 0) continue;
    mensagens.clear();
    tela.btnSalvar->click();
    ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});
    // The stored number is divided by 100 for Formatar and compared as text, so a difference in a
    // single cent would show.
    EXPECT_EQ(TEditMoeda::Formatar(Lida("produtos.xml").AsMoeda("Valor") / 100),
              QString::fromUtf8(c.mostrado))
        << "stored as shown";
  }
}

}  // namespace
