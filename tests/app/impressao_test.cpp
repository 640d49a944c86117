// The receipt printer of the program: the printer choice kept with the
// emitter record (system printer or ESC/POS port, paper width) and the
// preview window the printer opens when asked to preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include "app/FrmCadastroEmitente.h"
#include "app/FrmMenu.h"
#include "app/ImpressaoDANFE.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/danfe/support/ReciboTeste.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

class ImpressaoTest : public teste::TelasTeste {
 protected:
  TTabela EmitenteGravado() {
    TTabela t;
    AbrirTabela(t, ArquivoDados("emitente.xml"), CamposEmitente());
    return t;
  }

  // A signed sale with its own component folder (the screens use the
  // fixture's program folder).
  teste::VendaAssinada venda;
};

TEST_F(ImpressaoTest, EmitenteGuardaAImpressoraEConfiguraODANFE) {
  TFrmCadastroEmitente tela;
  tela.show();
  EXPECT_EQ(tela.rgImpressora->ItemIndex(), 0);
  EXPECT_FALSE(tela.porta_escpos->isEnabled());
  tela.nome->setText("LOJA");
  tela.cnpj->setText("06157250000116");
  tela.ie->setText("ISENTO");
  tela.cep->setText("13010-000");
  tela.cidade->setCurrentText("CAMPINAS");
  tela.rgImpressora->SetItemIndex(1);
  EXPECT_TRUE(tela.porta_escpos->isEnabled());

  // A port the printer could not use stops the save with the reason.
  for (const char* ruim : {"", "cups:-o", "tcp://:9100", "impressora"}) {
    erros.clear();
    tela.porta_escpos->setText(ruim);
    tela.btnSalvar->click();
    EXPECT_EQ(erros.size(), 1) << ruim;
    EXPECT_TRUE(EmitenteGravado().IsEmpty()) << ruim;
  }
  EXPECT_TRUE(mensagens.isEmpty());
  erros.clear();

  tela.porta_escpos->setText(" tcp://127.0.0.1:9100 ");
  tela.cbLarguraPapel->setCurrentIndex(1);
  tela.btnSalvar->click();
  EXPECT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"});

  TFrmCadastroEmitente outra;
  outra.show();
  EXPECT_EQ(outra.rgImpressora->ItemIndex(), 1);
  EXPECT_EQ(outra.porta_escpos->text(), "tcp://127.0.0.1:9100");
  EXPECT_EQ(outra.cbLarguraPapel->currentText(), "58 mm");

  TNFeDANFEFR danfe;
  ConfigurarImpressoraDANFE(danfe, EmitenteGravado());
  EXPECT_EQ(danfe.Saida, TSaidaDANFE::sdEscPos);
  EXPECT_EQ(danfe.DestinoImpressora, "tcp://127.0.0.1:9100");
  EXPECT_EQ(danfe.LarguraPapelMM, 58);
  EXPECT_TRUE(static_cast<bool>(danfe.Visualizar));

  // Back to the system printer: the ESC/POS port is no longer asked for.
  outra.rgImpressora->SetItemIndex(0);
  outra.porta_escpos->clear();
  outra.cbLarguraPapel->setCurrentIndex(0);
  outra.btnSalvar->click();
  ConfigurarImpressoraDANFE(danfe, EmitenteGravado());
  EXPECT_EQ(danfe.Saida, TSaidaDANFE::sdSistema);
  EXPECT_EQ(danfe.LarguraPapelMM, 80);
  EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The main window's receipt printer, the one its component prints through,
// takes the emitter's choice at start-up and again as soon as the emitter
// screen saves another one.
TEST_F(ImpressaoTest, JanelaPrincipalImprimeNaImpressoraDoEmitente) {
  {
    TTabela e = EmitenteGravado();
    e.Append();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"Nome", "LOJA"},
             {"cnpj", "06157250000116"},
             {"ie", "ISENTO"},
             {"cep", "13010-000"},
             {"estado", "SP"},
             {"cidade", "CAMPINAS"},
             {"codigo_cidade", "3509502"},
             {"impressora", 1},
             {"porta_escpos", "tcp://127.0.0.1:9100"},
             {"largura_papel", 58}})
      e.SetValor(campo, valor);
    e.Post();
    SalvarTabela(e, ArquivoDados("emitente.xml"));
  }
  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  auto* danfe = dynamic_cast<TNFeDANFEFR*>(menu.ComponenteNFe1->DANFE());
  ASSERT_EQ(danfe, menu.DANFEFR1.get());
  EXPECT_EQ(danfe->Saida, TSaidaDANFE::sdEscPos);
  EXPECT_EQ(danfe->DestinoImpressora, "tcp://127.0.0.1:9100");
  EXPECT_EQ(danfe->LarguraPapelMM, 58);
  EXPECT_TRUE(static_cast<bool>(danfe->Visualizar)) << "the preview is the program's window";

  menu.ActEmitente->trigger();
  ASSERT_TRUE(menu.FrmCadastroEmitente);
  auto* tela = qobject_cast<TFrmCadastroEmitente*>(menu.FrmCadastroEmitente->widget());
  ASSERT_NE(tela, nullptr);
  tela->rgImpressora->SetItemIndex(0);
  tela->cbLarguraPapel->setCurrentIndex(0);
  tela->btnSalvar->click();
  ASSERT_EQ(mensagens, QStringList{"Dados Gravados com sucesso!!"})
      << erros.join('\n').toStdString();
  EXPECT_EQ(danfe->Saida, TSaidaDANFE::sdSistema);
  EXPECT_EQ(danfe->LarguraPapelMM, 80);
}

// With MostrarPreview the printer opens the program's preview window, which
// paints the receipt; nothing goes to a printer unless the user asks.
TEST_F(ImpressaoTest, VisualizacaoMostraORecibo) {
  TNFeDANFEFR danfe;
  teste::ConfigurarImpressora(danfe, venda.Pasta.Caminho());
  ConfigurarImpressoraDANFE(danfe, EmitenteGravado());
  danfe.MostrarPreview = true;

  QString titulo;
  int paginas = -1;
  QTimer::singleShot(0, [&] {
    auto* previa = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(previa, nullptr);
    titulo = previa->windowTitle();
    if (auto* w = previa->findChild<QPrintPreviewWidget*>()) {
      w->updatePreview();
      paginas = w->pageCount();
    }
    previa->reject();
  });
  danfe.ImprimirDANFE(&venda.NFe());
  EXPECT_EQ(titulo, "Visualizar DANFE NFC-e");
  EXPECT_EQ(paginas, 1);
}

}  // namespace
