// The sale screen driven as the operator drives it (keys into the item
// grid, a scanner typing a bar code and Enter, the search window, money
// entries), under the offscreen platform. The entry rules run without an
// authority; the issuing, the issued list, cancellation and reprint run
// against the local authority sefaz-sim started by the test, through the
// main window's component.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/FrmPesquisa.h"
#include "app/FrmVendas.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/support/LojaTeste.h"
#include "app/tabelas/ImportacaoIBPT.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/danfe/NFeDANFEFR.h"
#include "fiscal/danfe/support/ReciboTeste.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/support/SimuladorLocal.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

constexpr const char* kEanLeite = "7891234567802";  // product 3, LEITE 1L 4,99

QString Valor(const char* v) {
  return QLocale().toString(Currency::FromString(v).ToDouble(), 'f', 2);
}

class VendasTest : public teste::TelasTeste {
 protected:
  void SetUp() override {
    TelasTeste::SetUp();
    pasta = dir.path() + "/";
    teste::CriarTabelasLoja(pasta.toStdString());
    TTabela p;
    AbrirTabela(p, ArquivoDados("produtos.xml"), CamposProdutos());
    ASSERT_TRUE(p.Localizar("Codigo", 3));
    p.Edit();
    p.SetValor("EAN", kEanLeite);
    p.Post();
    SalvarTabela(p, ArquivoDados("produtos.xml"));
    AbrirTabela(emitente, ArquivoDados("emitente.xml"), CamposEmitente());
    DefinirInterceptadorTexto([this](const QString&, const QString& inicial) {
      iniciais << inicial;
      if (justificativas.isEmpty()) return std::optional<QString>();
      return std::optional<QString>(justificativas.takeFirst());
    });
  }
  void TearDown() override {
    DefinirInterceptadorTexto(nullptr);
    TelasTeste::TearDown();
  }

  std::unique_ptr<TFrmVendas> AbrirTela() {
    auto tela = std::make_unique<TFrmVendas>(componente, emitente);
    tela->resize(1100, 700);
    tela->show();
    QApplication::setActiveWindow(tela.get());
    QApplication::processEvents();
    return tela;
  }
  // Lets the queued steps of an edit run (the cell's commit, the message,
  // the next line).
  static void Processar() {
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
  }
  // The editor open on a line's "Código", or null.
  static QLineEdit* EditorCodigo(TFrmVendas& t, int linha) {
    return qobject_cast<QLineEdit*>(
        t.GridTmpVendas2->indexWidget(t.Itens->index(linha, TItensVendaModel::ccCodigo)));
  }
  // Types into the open "Código" editor of the line, key by key, and Enter.
  static void Bipar(TFrmVendas& t, int linha, const QString& codigo) {
    QLineEdit* editor = EditorCodigo(t, linha);
    ASSERT_NE(editor, nullptr) << "no editor on line " << linha;
    teste::Digitar(editor, codigo);
    QTest::keyClick(editor, Qt::Key_Return);
    Processar();
  }
  static void Quantidade(TFrmVendas& t, int linha, const QString& texto) {
    const QModelIndex i = t.Itens->index(linha, TItensVendaModel::ccQtd);
    t.GridTmpVendas2->setCurrentIndex(i);
    t.GridTmpVendas2->edit(i);
    auto* editor = qobject_cast<QLineEdit*>(t.GridTmpVendas2->indexWidget(i));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    teste::Digitar(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    Processar();
  }
  static QString Celula(TFrmVendas& t, int linha, int coluna) {
    return t.Itens->data(t.Itens->index(linha, coluna)).toString();
  }
  // Leaves `campo` for the "INCLUIR" button, as Tab does.
  static void Sair(TFrmVendas& t, QWidget* campo) {
    campo->setFocus();
    t.BtnIncluir->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  static int Linhas(const QString& arquivo) {
    TTabela t;
    t.Carregar(arquivo);
    return t.Count();
  }
  static int Estoque(int codigo) {
    TTabela t;
    t.Carregar(ArquivoDados("produtos.xml"));
    return t.Lookup("Codigo", codigo, "estoque").toInt();
  }

  QString pasta;
  TComponenteNFeCompleto componente;
  TTabela emitente;
  QStringList justificativas;  // the answers to the justification, in order
  QStringList iniciais;        // what the justification came prefilled with
};

TEST_F(VendasTest, ScannerCodigoEQuantidadesNasLinhas) {
  auto tela = AbrirTela();
  TFrmVendas& t = *tela;
  EXPECT_EQ(t.numero->text(), "1");
  EXPECT_EQ(t.emissao->date(), QDate::currentDate());
  EXPECT_EQ(t.subtotal->text(), Valor("0"));
  EXPECT_EQ(t.debitotroco->text(), QString::fromUtf8("Débito"));

  // A scanner types 13 digits and Enter: one line, no message on the way,
  // and the next line's "Código" waits for the next scan.
  t.BtnIncluir->click();
  Bipar(t, 0, kEanLeite);
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
  ASSERT_EQ(t.Itens->rowCount(), 2);
  EXPECT_EQ(Celula(t, 0, TItensVendaModel::ccDescricao), "LEITE 1L");
  EXPECT_EQ(Celula(t, 0, TItensVendaModel::ccValorTotal), Valor("4.99"));
  QLineEdit* proximo = EditorCodigo(t, 1);
  ASSERT_NE(proximo, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), proximo);

  // A short code is a product code; the same scan again is another line.
  Bipar(t, 1, "2");
  Bipar(t, 2, kEanLeite);
  EXPECT_EQ(Celula(t, 1, TItensVendaModel::ccDescricao), "CAFE 500G");
  EXPECT_EQ(Celula(t, 2, TItensVendaModel::ccDescricao), "LEITE 1L");
  EXPECT_EQ(t.subtotal->text(), Valor("21.98"));

  // Unknown codes: the typed text stays, nothing is priced.
  Bipar(t, 3, "99");
  EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Código Não Encontrado!")});
  EXPECT_EQ(Celula(t, 3, TItensVendaModel::ccCodigo), "99");
  EXPECT_EQ(Celula(t, 3, TItensVendaModel::ccDescricao), "");
  EXPECT_EQ(t.subtotal->text(), Valor("21.98"));

  // Quantities: a decimal one, a refused negative one (back to 1 with its
  // total), an empty one (1).
  mensagens.clear();
  Quantidade(t, 1, QLocale().toString(2.5));
  EXPECT_EQ(Celula(t, 1, TItensVendaModel::ccValorTotal), Valor("30.00"));
  Quantidade(t, 1, "-1");
  EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Quantidade não pode ser menor que 0!")});
  EXPECT_EQ(Celula(t, 1, TItensVendaModel::ccQtd), "1");
  EXPECT_EQ(Celula(t, 1, TItensVendaModel::ccValorTotal), Valor("12.00"));
  EXPECT_EQ(t.subtotal->text(), Valor("21.98"));
  Quantidade(t, 2, "0");
  EXPECT_EQ(t.subtotal->text(), Valor("16.99"));
  Quantidade(t, 2, "");
  EXPECT_EQ(Celula(t, 2, TItensVendaModel::ccQtd), "1");

  // EXCLUIR removes the current line; with the only priced line gone the
  // totals go back to 0.
  for (int linha : {3, 2, 1}) {
    t.GridTmpVendas2->setCurrentIndex(t.Itens->index(linha, 0));
    t.BtnExcluir->click();
  }
  EXPECT_EQ(t.subtotal->text(), Valor("4.99"));
  t.GridTmpVendas2->setCurrentIndex(t.Itens->index(0, 0));
  t.BtnExcluir->click();
  EXPECT_EQ(t.Itens->rowCount(), 0);
  EXPECT_EQ(t.subtotal->text(), Valor("0"));
  EXPECT_EQ(t.totalVenda->text(), Valor("0"));
}

TEST_F(VendasTest, TotaisTrocoDebitoETipoDoCartao) {
  auto tela = AbrirTela();
  TFrmVendas& t = *tela;
  t.BtnIncluir->click();
  Bipar(t, 0, "2");
  Quantidade(t, 0, "3");
  t.acrescimo->SetCentavos(800);
  t.desconto->SetCentavos(170);
  EXPECT_EQ(t.totalVenda->text(), Valor("42.30"));

  struct Caso {
    qlonglong dinheiro, cartao;
    const char* rotulo;
    const char* valor;
    bool tipoCartao;
  };
  const Caso casos[] = {
      {5000, 0, "Troco", "7.70", false},   {4000, 0, "Débito", "2.30", false},
      {4000, 230, "Débito", "0.00", true}, {0, 4230, "Débito", "0.00", true},
      {4230, 0, "Débito", "0.00", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.rotulo + std::string(" ") + c.valor);
    t.dinheiro->SetCentavos(c.dinheiro);
    t.cartao->SetCentavos(c.cartao);
    EXPECT_EQ(t.debitotroco->text(), QString::fromUtf8(c.rotulo));
    EXPECT_EQ(t.debito->text(), Valor(c.valor));
    EXPECT_EQ(t.tipo_cartao->isVisible(), c.tipoCartao);
    EXPECT_EQ(t.lblTipoCartao->isVisible(), c.tipoCartao);
  }
  EXPECT_EQ(t.tipo_cartao->currentText(), QString::fromUtf8("Débito")) << "the default kind";

  // Closing with a sale on screen asks before its lines are lost.
  resposta = false;
  t.close();
  EXPECT_EQ(perguntas, QStringList{"Descartar a venda em andamento?"});
  EXPECT_TRUE(t.isVisible());
  resposta = true;
  t.close();
  EXPECT_FALSE(t.isVisible());
}

// The approximate-tax warnings are on the sale screen too, and a table
// imported while the screen is open is judged at the next sale.
TEST_F(VendasTest, AvisaDaTabelaIBPTSemImpedirAVenda) {
  auto tela = AbrirTela();
  TFrmVendas& t = *tela;
  EXPECT_TRUE(t.lblAvisoIBPT->isHidden()) << t.lblAvisoIBPT->text().toStdString();

  // An expired table of another state.
  const QString csv = dir.path() + "/TabelaIBPTaxRJ24.2.B.csv";
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(
      "codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;"
      "vigenciainicio;vigenciafim;chave;versao;fonte\r\n"
      "19052090;;0;\"Paes\";13.45;18.73;12.00;0.00;01/01/2025;31/01/2025;ABC123;24.2.B;IBPT\r\n");
  f.close();
  TIBPTax ibpt;
  ibpt.AbrirTabela(csv.toStdString());
  GravarTabelaIBPT(ibpt, "RJ", ArquivoDados("ncm.xml"));

  t.IniciaVenda();
  EXPECT_FALSE(t.lblAvisoIBPT->isHidden());
  EXPECT_THAT(t.lblAvisoIBPT->text().toStdString(),
              ::testing::AllOf(::testing::HasSubstr("venceu em 31/01/2025"),
                               ::testing::HasSubstr("não cobre o estado do emitente (SP)")));
  // The sale is not blocked: a line still goes in.
  t.BtnIncluir->click();
  Bipar(t, 0, "2");
  EXPECT_EQ(t.Itens->rowCount(), 2);
}

TEST_F(VendasTest, FinalizarRecusaOQueNaoPodeSerEmitido) {
  struct Caso {
    const char* descricao;
    std::function<void(TFrmVendas&)> preparar;
    QStringList mensagens;
  };
  auto item = [](TFrmVendas& t, const QString& codigo) {
    t.BtnIncluir->click();
    Bipar(t, t.Itens->rowCount() - 1, codigo);
  };
  const QString semValor = "Cupom Sem Valor! Favor confira!";
  const Caso casos[] = {
      {"sem itens", [](TFrmVendas&) {}, {semValor}},
      {"quantidade zero",
       [&](TFrmVendas& t) {
         item(t, "1");
         Quantidade(t, 0, "0");
       },
       {semValor}},
      {"débito",
       [&](TFrmVendas& t) {
         item(t, "2");
         t.dinheiro->SetCentavos(1000);
       },
       {QString::fromUtf8("Venda não pode Deixar Débito")}},
      {"código não encontrado numa linha",
       [&](TFrmVendas& t) {
         item(t, "2");
         Bipar(t, 1, "77");
         t.dinheiro->SetCentavos(1200);
       },
       {QString::fromUtf8("Código Não Encontrado!"),
        QString::fromUtf8("Código Não Encontrado! (\"77\", linha 2): corrija ou exclua a linha.")}},
      {"CPF inválido",
       [&](TFrmVendas& t) {
         item(t, "2");
         t.dinheiro->SetCentavos(1200);
         t.cpf->setText("52998224724");
       },
       {QString::fromUtf8("O CPF Informado é Inválido")}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricao);
    mensagens.clear();
    erros.clear();
    auto tela = AbrirTela();
    c.preparar(*tela);
    tela->BtnSalvar->click();
    QApplication::processEvents();
    EXPECT_EQ(mensagens, c.mensagens);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(tela->BtnSalvar->text(), "Finalizar Venda");
    EXPECT_TRUE(tela->BtnSalvar->isEnabled());
    EXPECT_EQ(Linhas(ArquivoDados("vendas.xml")), 0);
    EXPECT_EQ(tela->nome_cliente->text(), "CONSUMIDOR") << "no code is the anonymous consumer";
  }
  EXPECT_EQ(Estoque(2), 20);
}

TEST_F(VendasTest, ClienteECpfCnpj) {
  GravarClientes({"MARIA DA SILVA"});
  auto tela = AbrirTela();
  TFrmVendas& t = *tela;

  struct Caso {
    const char* digitado;
    const char* mostrado;  // null: refused
  };
  const Caso casos[] = {{"52998224725", "529.982.247-25"},
                        {"52998224724", nullptr},
                        {"06157250000116", "06.157.250/0001-16"},
                        {"06157250000117", nullptr},
                        {"0615725000011", nullptr},
                        // alphanumeric CNPJ, typed in lower case
                        {"12abc34501de35", "12.ABC.345/01DE-35"},
                        {"12abc34501de36", nullptr},
                        {"5299822472a", nullptr},
                        {"", ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.digitado);
    mensagens.clear();
    t.cpf->setFocus();
    t.cpf->clear();
    // digits and letters are taken, letters in capitals; punctuation is not
    teste::Digitar(t.cpf, QString::fromUtf8(c.digitado) + "-.,");
    EXPECT_EQ(t.cpf->text(), QString::fromUtf8(c.digitado).toUpper());
    Sair(t, t.cpf);
    if (c.mostrado) {
      EXPECT_TRUE(mensagens.isEmpty());
      EXPECT_EQ(t.cpf->text(), c.mostrado);
    } else {
      EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("O CPF Informado é Inválido")});
      EXPECT_EQ(QApplication::focusWidget(), t.cpf) << "the focus stays in the field";
    }
  }
  // Back in the field the mask goes away for editing.
  t.cpf->setText("529.982.247-25");
  t.cpf->setFocus();
  EXPECT_EQ(t.cpf->text(), "52998224725");

  // Client code: found fills name and CPF; unknown clears the name.
  mensagens.clear();
  t.codigo_cliente->setFocus();
  teste::Digitar(t.codigo_cliente, "1");
  Sair(t, t.codigo_cliente);
  EXPECT_EQ(t.nome_cliente->text(), "MARIA DA SILVA");
  EXPECT_EQ(QApplication::focusWidget(), t.cpf) << "the CPF comes next";
  EXPECT_EQ(t.cpf->text(), "12345678909") << "bare digits while the CPF is edited";
  t.codigo_cliente->setFocus();
  EXPECT_EQ(t.cpf->text(), "123.456.789-09");
  t.codigo_cliente->setText("9");
  Sair(t, t.codigo_cliente);
  EXPECT_EQ(mensagens, QStringList{QString::fromUtf8("Código Não Encontrado!")});
  EXPECT_EQ(t.nome_cliente->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), t.codigo_cliente);

  // The client search window.
  QTimer::singleShot(0, [] {
    auto* p = qobject_cast<TFrmPesquisa*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    p->txtPesquisa->setText("MARIA");
    p->Pesquisar();
    p->Confirmar();
  });
  t.Button1->click();
  EXPECT_EQ(t.codigo_cliente->text(), "1");
  EXPECT_EQ(t.nome_cliente->text(), "MARIA DA SILVA");
}

// With the local authority: the component set up as the shop's, its
// receipt printer writing PDFs.
class VendasEmitidasTest : public VendasTest {
 protected:
  void SetUp() override {
    VendasTest::SetUp();
    sim = std::make_unique<teste::SimuladorLocal>(pasta.toStdString(), BALCAO_SOURCE_DIR);
    FixarConfiguracaoComponente(componente);  // as the main window makes it
    teste::ConfigurarComoLoja(componente, pasta.toStdString());
    sim->Configurar(componente, BALCAO_SOURCE_DIR);
    teste::ConfigurarImpressora(danfe, pasta.toStdString());
    danfe.SetComponenteNFe(&componente);
  }
  void TearDown() override {
    sim.reset();
    VendasTest::TearDown();
  }
  std::unique_ptr<TFrmVendas> AbrirTelaQueEmite() {
    auto tela = AbrirTela();
    tela->Imprimir = false;
    tela->GerarPDF = true;
    return tela;
  }
  // A sale of one product by code, paid in cash, finished.
  void VenderUm(TFrmVendas& t, const QString& codigo, qlonglong centavos) {
    t.BtnIncluir->click();
    Bipar(t, 0, codigo);
    t.dinheiro->SetCentavos(centavos);
    t.BtnSalvar->click();
    QApplication::processEvents();
  }
  TTabela Vendas() {
    TTabela v;
    v.Carregar(ArquivoDados("vendas.xml"));
    return v;
  }

  std::unique_ptr<teste::SimuladorLocal> sim;
  TNFeDANFEFR danfe;
};

TEST_F(VendasEmitidasTest, VendaDeTresItensAutorizadaGravadaEImpressa) {
  auto tela = AbrirTelaQueEmite();
  TFrmVendas& t = *tela;
  t.cpf->setFocus();
  teste::Digitar(t.cpf, "52998224725");
  t.BtnIncluir->click();
  Bipar(t, 0, kEanLeite);  // by bar code, as a scanner
  Bipar(t, 1, "2");        // by code
  // From the search window, opened with F6 on the waiting line.
  QTimer::singleShot(0, [] {
    auto* p = qobject_cast<TFrmPesquisa*>(QApplication::activeModalWidget());
    ASSERT_NE(p, nullptr);
    p->txtPesquisa->setText("PAO");
    p->Pesquisar();
    p->Confirmar();
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  QApplication::processEvents();
  ASSERT_EQ(Celula(t, 2, TItensVendaModel::ccDescricao), "PAO FRANCES");
  Quantidade(t, 2, "4");
  EXPECT_EQ(t.subtotal->text(), Valor("18.99"));
  teste::Digitar(t.dinheiro, "2000");
  EXPECT_EQ(t.debitotroco->text(), "Troco");
  EXPECT_EQ(t.debito->text(), Valor("1.01"));

  // While the authority is asked: a modal window says what is happening and
  // the button cannot start it again.
  QStringList etapas;
  bool botaoLivre = false;
  QTimer espia;
  QObject::connect(&espia, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* texto = modal ? modal->findChild<QLabel*>("lblProgresso") : nullptr;
    if (!texto) return;
    if (etapas.isEmpty() || etapas.last() != texto->text()) etapas << texto->text();
    botaoLivre = botaoLivre || t.BtnSalvar->isEnabled() || t.BtnSalvar->text() != "Gerando...";
  });
  espia.start(2);
  t.BtnSalvar->click();
  espia.stop();
  EXPECT_TRUE(etapas.contains(QString::fromUtf8("Assinando…"))) << etapas.join('|').toStdString();
  EXPECT_TRUE(etapas.contains(QString::fromUtf8("Enviando…"))) << etapas.join('|').toStdString();
  EXPECT_FALSE(botaoLivre) << etapas.join("|").toStdString();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
  ASSERT_TRUE(t.UltimaEmissao);
  const TResultadoEmissao& r = *t.UltimaEmissao;
  ASSERT_TRUE(r.autorizada) << r.cStat << " " << r.xMotivo;
  EXPECT_EQ(r.cStat, 100);

  // The receipt, the stored sale with its key and protocol, the stock.
  ASSERT_FALSE(r.arquivoPdf.empty());
  const std::string recibo = teste::SemEspacos(teste::TextoDoPDF(r.arquivoPdf));
  EXPECT_NE(recibo.find(r.protocolo), std::string::npos);
  EXPECT_NE(recibo.find("529.982.247-25"), std::string::npos) << recibo;
  TTabela v = Vendas();
  ASSERT_EQ(v.Count(), 1);
  EXPECT_EQ(v.AsInteger("numero"), 1);
  EXPECT_EQ(v.AsString("chaveCfe").toStdString(), r.chave);
  EXPECT_EQ(v.AsString("protocolo").toStdString(), r.protocolo);
  EXPECT_EQ(v.AsString("cpf_cliente"), "529.982.247-25");
  EXPECT_EQ(v.AsInteger("codigo_cliente"), 0);
  EXPECT_EQ(v.AsString("nome_cliente"), "CONSUMIDOR");
  EXPECT_EQ(Currency::FromRaw(v.AsMoeda("dinheiro")), Currency(20));
  EXPECT_EQ(Linhas(ArquivoDados("vendas2.xml")), 3);
  EXPECT_EQ(Estoque(3), 49);
  EXPECT_EQ(Estoque(2), 19);
  EXPECT_EQ(Estoque(1), 96);

  // A new sale is on screen.
  EXPECT_EQ(t.numero->text(), "2");
  EXPECT_EQ(t.Itens->rowCount(), 0);
  EXPECT_EQ(t.subtotal->text(), Valor("0"));
  EXPECT_EQ(t.cpf->text(), "");
  EXPECT_EQ(t.dinheiro->Centavos(), 0);

  // The issued list: one green row.
  t.PageControl->setCurrentWidget(t.tabEmitidos);
  ASSERT_EQ(t.GridVendas1->rowCount(), 1);
  QTableWidgetItem* numero = t.GridVendas1->item(0, TFrmVendas::ceNumero);
  EXPECT_EQ(numero->text(), "1");
  EXPECT_EQ(numero->background().color(), QColor(Qt::green));
  EXPECT_TRUE(numero->font().bold());
  EXPECT_EQ(t.GridVendas1->item(0, TFrmVendas::ceCpf)->text(), "529.982.247-25");

  // Reprint: No prints nothing, Yes prints the stored document.
  t.UltimoPDF.clear();
  resposta = false;
  qobject_cast<QPushButton*>(t.GridVendas1->cellWidget(0, TFrmVendas::ceReimprimir))->click();
  EXPECT_EQ(perguntas, QStringList{"Deseja imprimir NFCe ?"});
  EXPECT_TRUE(t.UltimoPDF.empty());
  resposta = true;
  qobject_cast<QPushButton*>(t.GridVendas1->cellWidget(0, TFrmVendas::ceReimprimir))->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  ASSERT_FALSE(t.UltimoPDF.empty());
  EXPECT_NE(teste::SemEspacos(teste::TextoDoPDF(t.UltimoPDF)).find(r.protocolo), std::string::npos);

  // A sale started in the month before it was issued is still found.
  v.Edit();
  v.SetValor("emissao", QDate::currentDate().addMonths(-1));
  v.Post();
  SalvarTabela(v, ArquivoDados("vendas.xml"));
  t.AtualizarEmitidos();
  t.UltimoPDF.clear();
  qobject_cast<QPushButton*>(t.GridVendas1->cellWidget(0, TFrmVendas::ceReimprimir))->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_FALSE(t.UltimoPDF.empty());
}

TEST_F(VendasEmitidasTest, CancelaSoOUltimoEReimpressaoDeCanceladoERecusada) {
  auto tela = AbrirTelaQueEmite();
  TFrmVendas& t = *tela;
  // The first sale goes with "+" (number 2), its line with it.
  t.BtnIncluir->click();
  Bipar(t, 0, "2");
  t.Button2->click();
  EXPECT_EQ(t.numero->text(), "2");
  t.dinheiro->SetCentavos(1200);
  t.BtnSalvar->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  ASSERT_TRUE(t.UltimaEmissao && t.UltimaEmissao->autorizada);
  EXPECT_EQ(t.UltimaEmissao->chave.substr(25, 9), "000000002");
  TTabela itens;
  itens.Carregar(ArquivoDados("vendas2.xml"));
  ASSERT_EQ(itens.Count(), 1);
  EXPECT_EQ(itens.AsInteger("numero"), 2) << "the line went with the new number";
  EXPECT_EQ(t.numero->text(), "3");
  VenderUm(t, "3", 500);
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  ASSERT_EQ(Vendas().Count(), 2);

  t.PageControl->setCurrentWidget(t.tabEmitidos);
  auto botao = [&](int linha, int coluna) {
    return qobject_cast<QPushButton*>(t.GridVendas1->cellWidget(linha, coluna));
  };
  // Sale 2 is not the last one, though there are two sales stored.
  mensagens.clear();
  botao(0, TFrmVendas::ceCancelar)->click();
  EXPECT_EQ(mensagens,
            QStringList{QString::fromUtf8("Você só pode Cancelar o Último Cupom emitido!")});
  EXPECT_TRUE(iniciais.isEmpty()) << "no justification asked";

  // The older coupon reprinted first; the last one still cancels, after a
  // justification too short and then a good one.
  resposta = true;
  botao(0, TFrmVendas::ceReimprimir)->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  mensagens.clear();
  justificativas = {"curta", "Cliente desistiu da compra"};
  botao(1, TFrmVendas::ceCancelar)->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_EQ(iniciais, (QStringList{"", "curta"})) << "asked again with what was typed";
  EXPECT_EQ(mensagens,
            (QStringList{QString::fromUtf8("A justificativa deve ter de 15 a 255 caracteres."),
                         "NFCe Cancelado com sucesso"}));
  TTabela v = Vendas();
  ASSERT_TRUE(v.Localizar("numero", 3));
  EXPECT_TRUE(v.AsBoolean("cancelado"));
  ASSERT_TRUE(v.Localizar("numero", 2));
  EXPECT_FALSE(v.AsBoolean("cancelado"));
  EXPECT_EQ(t.GridVendas1->item(1, TFrmVendas::ceNumero)->background().color(), QColor(Qt::red));
  EXPECT_EQ(t.GridVendas1->item(0, TFrmVendas::ceNumero)->background().color(), QColor(Qt::green));

  // A cancelled coupon is not reprinted; a cancelled one is not cancelled twice.
  mensagens.clear();
  perguntas.clear();
  t.UltimoPDF.clear();
  botao(1, TFrmVendas::ceReimprimir)->click();
  botao(1, TFrmVendas::ceCancelar)->click();
  EXPECT_EQ(mensagens, (QStringList{QString::fromUtf8("Este Cupom Foi Está cancelado!"),
                                    QString::fromUtf8("Este Cupom Foi Está cancelado!")}));
  EXPECT_TRUE(perguntas.isEmpty());
  EXPECT_TRUE(t.UltimoPDF.empty());
}

TEST_F(VendasEmitidasTest, FalhaERecusaDeixamAVendaNaTelaERecuperadaApareceUmaVez) {
  auto tela = AbrirTelaQueEmite();
  TFrmVendas& t = *tela;
  t.BtnIncluir->click();
  Bipar(t, 0, "2");
  t.dinheiro->SetCentavos(1200);

  // The answer lost after the authority authorized, and the consultation
  // failing too: the transport's message, the sale still on screen.
  sim->Cenario(R"({"servicos": {"NFeAutorizacao4": {"falha": "desconectar", "vezes": 1},
                                 "NFeConsultaProtocolo4": {"falha": "http503", "vezes": 1}}})");
  t.BtnSalvar->click();
  ASSERT_EQ(erros.size(), 1) << mensagens.join('\n').toStdString();
  EXPECT_FALSE(erros[0].isEmpty());
  EXPECT_EQ(t.BtnSalvar->text(), "Finalizar Venda");
  EXPECT_TRUE(t.BtnSalvar->isEnabled());
  EXPECT_EQ(t.numero->text(), "1");
  EXPECT_EQ(t.Itens->Itens().size(), 1u);
  EXPECT_EQ(Vendas().Count(), 0);
  EXPECT_EQ(Estoque(2), 20);

  // Finished again: the authorized document is found and stored once.
  erros.clear();
  t.BtnSalvar->click();
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  ASSERT_TRUE(t.UltimaEmissao);
  EXPECT_TRUE(t.UltimaEmissao->recuperada);
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_TRUE(mensagens[0].contains(QString::fromUtf8("já estava autorizada")));
  EXPECT_EQ(t.numero->text(), "2");
  t.PageControl->setCurrentWidget(t.tabEmitidos);
  ASSERT_EQ(t.GridVendas1->rowCount(), 1);
  EXPECT_EQ(t.GridVendas1->item(0, TFrmVendas::ceNumero)->text(), "1");
  EXPECT_EQ(Estoque(2), 19);

  // Refused by the authority: its reason, the sale still on screen.
  t.PageControl->setCurrentWidget(t.tabEmitir);
  mensagens.clear();
  t.BtnIncluir->click();
  Bipar(t, 0, "3");
  t.dinheiro->SetCentavos(500);
  sim->Cenario(R"({"servicos": {"NFeAutorizacao4": {"cStat": 778, "vezes": 1}}})");
  t.BtnSalvar->click();
  ASSERT_EQ(mensagens.size(), 1);
  EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8("NFC-e não autorizada: 778 - ")))
      << mensagens[0].toStdString();
  EXPECT_EQ(t.numero->text(), "2");
  EXPECT_EQ(t.Itens->Itens().size(), 1u);
  EXPECT_EQ(Vendas().Count(), 1);
  EXPECT_EQ(Estoque(3), 50);
}

}  // namespace
