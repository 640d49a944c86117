// "Compactar XMLs do Mês" from the main window under the offscreen
// platform: it opens on the previous month, writes the chosen month's
// archive and tells the counts (and that e-mail is not available yet); an
// empty month is told and writes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "app/FrmExportarXml.h"
#include "app/FrmMenu.h"
#include "app/emissao/support/DocumentosDoMes.h"
#include "support/TelasTeste.h"

using namespace balcao;
using namespace balcao::app;

namespace {

using ExportarXmlTest = teste::TelasTeste;

TEST_F(ExportarXmlTest, CompactaOMesEscolhidoEContaOQueGravou) {
  teste::GravarDocumentos(dir.path().toStdString() + "/", teste::DocumentosNovembroDezembro());
  QDir().mkpath(dir.path() + "/dados");
  TFrmMenu menu;
  menu.ActEnviaPorEmail->trigger();
  ASSERT_TRUE(menu.FrmExportarXml);
  auto* tela = qobject_cast<TFrmExportarXml*>(menu.FrmExportarXml->widget());
  ASSERT_TRUE(tela);
  const QDate anterior = QDate::currentDate().addMonths(-1);
  EXPECT_EQ(tela->edtMes->date(), QDate(anterior.year(), anterior.month(), 1));
  EXPECT_TRUE(tela->edtArquivo->text().endsWith(anterior.toString("yyyyMM") + ".zip"))
      << tela->edtArquivo->text().toStdString();

  struct Caso {
    QDate mes;
    const char* arquivo;
    bool gravou;
    QString mensagem;
  } casos[] = {
      {{2026, 11, 1},
       "novembro.zip",
       true,
       QString::fromUtf8("NFC-e autorizadas: 2\nNFC-e canceladas: 1\nEventos de cancelamento: 1\n"
                         "Inutilizações: 1\n\nO envio por e-mail ainda não está disponível")},
      {{2026, 10, 1},
       "outubro.zip",
       false,
       QString::fromUtf8("Nenhum documento autorizado, cancelamento ou inutilização em 10/2026")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.arquivo);
    mensagens.clear();
    tela->edtMes->setDate(c.mes);
    const QString arquivo = dir.path() + "/" + c.arquivo;
    tela->edtArquivo->clear();
    QTest::keyClicks(tela->edtArquivo, arquivo);
    QTest::mouseClick(tela->btnExportar, Qt::LeftButton);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(c.mensagem)) << mensagens[0].toStdString();
    EXPECT_EQ(QFileInfo::exists(arquivo), c.gravou);
  }
  // A file typed by the user is not replaced by the next month's default.
  tela->edtMes->setDate({2026, 12, 1});
  EXPECT_EQ(tela->edtArquivo->text(), dir.path() + "/outubro.zip");
}

}  // namespace
