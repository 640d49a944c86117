// The service status screen against the local authority sefaz-sim started
// by the test: the authority's reason on screen (the newest one each time),
// the answer's average time becoming the wait before the next sale's first
// poll, the screen turning while the query runs, the transport's error in
// the error dialog with the screen recovering, and the certificate choice
// offered only when the emitter has none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/FrSelecionarCertificado.h"
#include "app/FrmMenu.h"
#include "app/FrmStatusNFCe.h"
#include "app/emissao/ConfiguracaoFiscal.h"
#include "app/emissao/support/LojaTeste.h"
#include "app/tabelas/Segredos.h"
#include "app/tabelas/TabelasLocais.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"
#include "fiscal/webservices/support/SimuladorLocal.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

const QString kTextoBotao = QString::fromUtf8("Clique Aqui para Verificar o Serviço");

class StatusNFCeTest : public teste::TelasTeste {
 protected:
  void SetUp() override {
    TelasTeste::SetUp();
    const std::string pasta = dir.path().toStdString() + "/";
    sim = std::make_unique<teste::SimuladorLocal>(pasta, BALCAO_SOURCE_DIR);
    teste::CriarTabelasLoja(pasta);
    // The program's fixed settings (status answers tune the wait before the
    // first poll), then the shop's and the simulator's.
    FixarConfiguracaoComponente(componente);
    teste::ConfigurarComoLoja(componente, pasta);
    sim->Configurar(componente, BALCAO_SOURCE_DIR);
    emitente.Carregar(ArquivoDados("emitente.xml"));
  }
  void TearDown() override {
    sim.reset();
    TelasTeste::TearDown();
  }

  // The emitter's certificate as the emitter screen records a PKCS#12 file.
  void GravarCertificadoNoEmitente() {
    emitente.Edit();
    emitente.SetValor("arquivo_pfx", QString::fromStdString(sim->Pfx()));
    emitente.SetValor("senha_pfx", ProtegerSegredo(teste::SimuladorLocal::kSenhaPfx));
    emitente.Post();
  }

  // A screen whose certificate list is the test's; `listou` counts the
  // times the list was asked for.
  std::unique_ptr<TFrmStatusNFCe> Tela(int* listou = nullptr) {
    auto tela = std::make_unique<TFrmStatusNFCe>(componente, emitente, dir.path());
    tela->ListarCertificados = [listou](const QString&, const QString&, QStringList&) {
      if (listou) ++*listou;
      return std::vector<TLinhaCertificado>{
          {"0A1B2C3D", "LOJA DE TESTE LTDA", "06.157.250/0001-16", "31/12/2030", "AC TESTE"}};
    };
    tela->show();
    return tela;
  }

  int& AguardarConsultaRet() {
    return componente.Configuracoes().WebServices().AguardarConsultaRet;
  }

  std::unique_ptr<teste::SimuladorLocal> sim;
  TComponenteNFeCompleto componente;
  TTabela emitente;
};

TEST_F(StatusNFCeTest, MostraOMotivoMaisRecenteEAjustaAEsperaDaVenda) {
  GravarCertificadoNoEmitente();
  int listou = 0;
  auto tela = Tela(&listou);
  EXPECT_EQ(tela->Label1->text(), QString::fromUtf8("Status Do Serviço:"));
  EXPECT_EQ(tela->Button1->text(), kTextoBotao);
  EXPECT_TRUE(tela->lblStatus->text().isEmpty());

  // In operation: tMed 1 makes the next sale wait one second before its
  // first poll instead of the fixed fifteen.
  AguardarConsultaRet() = 15000;
  QTest::mouseClick(tela->Button1, Qt::LeftButton);
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_EQ(tela->lblStatus->text(), QString::fromUtf8("Serviço em Operação"));
  EXPECT_EQ(AguardarConsultaRet(), 1000);
  EXPECT_EQ(listou, 0) << "a recorded certificate needs no choice";

  // The service stops and answers slowly: the screen keeps turning while it
  // waits (the timer fires during the query), shows the newest reason, and
  // an answer without tMed takes the wait to zero.
  sim->Cenario(R"({"status": 108, "servicos": {"NFeStatusServico4": {"atraso": 1}}})");
  QString legendaDurante;
  bool habilitadoDurante = true;
  QTimer::singleShot(300, [&] {
    legendaDurante = tela->Button1->text();
    habilitadoDurante = tela->Button1->isEnabled();
  });
  QTest::mouseClick(tela->Button1, Qt::LeftButton);
  EXPECT_EQ(legendaDurante, "Consultando...");
  EXPECT_FALSE(habilitadoDurante);
  ASSERT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
  EXPECT_EQ(tela->lblStatus->text(),
            QString::fromUtf8("Serviço Paralisado Momentaneamente (curto prazo)"));
  EXPECT_EQ(AguardarConsultaRet(), 0);
  EXPECT_EQ(tela->Button1->text(), kTextoBotao);
  EXPECT_TRUE(tela->Button1->isEnabled());
}

TEST_F(StatusNFCeTest, SemAutoridadeOErroDoTransporteEATelaVolta) {
  GravarCertificadoNoEmitente();
  auto tela = Tela();
  QTest::mouseClick(tela->Button1, Qt::LeftButton);
  ASSERT_EQ(tela->lblStatus->text(), QString::fromUtf8("Serviço em Operação"));

  sim.reset();  // the authority is gone: nothing listens on its port
  QTest::mouseClick(tela->Button1, Qt::LeftButton);
  ASSERT_EQ(erros.size(), 1);
  const QString erro = erros[0];
  EXPECT_TRUE(erro.startsWith(
      QString::fromUtf8("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente "
                        "novamente.")))
      << erro.toStdString();
  // Below the prefix, the transport's own reason.
  const QString causa = erro.section("novamente.", 1).trimmed();
  EXPECT_FALSE(causa.isEmpty()) << erro.toStdString();
  EXPECT_TRUE(causa.contains("127.0.0.1") || causa.contains("onnect", Qt::CaseInsensitive))
      << erro.toStdString();
  EXPECT_EQ(tela->lblStatus->text(), QString::fromUtf8("Serviço em Operação"))
      << "the previous answer stays";
  EXPECT_EQ(tela->Button1->text(), kTextoBotao);
  EXPECT_TRUE(tela->Button1->isEnabled());
}

// Without a recorded certificate the choice window opens; the serial chosen
// is kept in the emitter record in memory (not in its file) and given to the
// component, so the next sale uses it too. Cancelling leaves it empty and
// the query still runs with the component's certificate.
TEST_F(StatusNFCeTest, SemCertificadoGravadoOUsuarioEscolhe) {
  struct Caso {
    bool ok;
    const char* certificado;
  } casos[] = {{false, ""}, {true, "0A1B2C3D"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ok);
    emitente.Carregar(ArquivoDados("emitente.xml"));
    int listou = 0;
    auto tela = Tela(&listou);
    bool abriu = false;
    QTimer::singleShot(0, [&] {
      auto* j = qobject_cast<TfrSelecionarCertificado*>(QApplication::activeModalWidget());
      if (!j) return;
      abriu = true;
      j->StringGrid1->selectRow(0);
      (c.ok ? j->btnOK : j->btnCancel)->click();
    });
    erros.clear();
    QTest::mouseClick(tela->Button1, Qt::LeftButton);
    EXPECT_EQ(listou, 1);
    EXPECT_TRUE(abriu);
    EXPECT_EQ(emitente.AsString("certificado"), c.certificado);
    TTabela gravado;
    gravado.Carregar(ArquivoDados("emitente.xml"));
    EXPECT_EQ(gravado.AsString("certificado"), "") << "the emitter file is not written";
    EXPECT_EQ(componente.Configuracoes().Certificados().NumeroSerie(), c.certificado);
    if (!c.ok) {
      EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
      EXPECT_EQ(tela->lblStatus->text(), QString::fromUtf8("Serviço em Operação"));
    }
    EXPECT_EQ(tela->Button1->text(), kTextoBotao);
  }
}

TEST_F(StatusNFCeTest, MenuAbreATelaEEscFecha) {
  TFrmMenu menu;
  menu.show();
  QApplication::processEvents();  // the start-up runs once the window is up
  QApplication::setActiveWindow(&menu);
  menu.ActVerificaStatus->trigger();
  ASSERT_TRUE(menu.FrmStatusNFCe);
  auto* tela = qobject_cast<TFrmStatusNFCe*>(menu.FrmStatusNFCe->widget());
  ASSERT_TRUE(tela);
  EXPECT_EQ(menu.FrmStatusNFCe->windowTitle(), QString::fromUtf8("Consultar Status do Serviço"));
  tela->Button1->setFocus();
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(menu.FrmStatusNFCe) << "closing destroys it";
}

}  // namespace
