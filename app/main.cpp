// Balcão: start-up. Splash, main window, event loop.
//
// Hidden option for documentation and checks: "--screenshot DIR" opens every
// screen in turn, saves a picture of each into DIR and ends.
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/Aplicacao.h"
#include "app/FrSelecionarCertificado.h"
#include "app/FrmCadastroClientes.h"
#include "app/FrmCadastroProdutos.h"
#include "app/FrmMenu.h"
#include "app/FrmPesquisa.h"
#include "app/FrmSplash.h"
#include "app/FrmVendas.h"
#include "app/Mensagens.h"

using namespace balcao::app;

namespace {

// Walks the screens in a fixed order, since later steps use windows that the menu actions opened
// earlier. It drives the real widgets, so the sale steps run the same handlers as a user's clicks.
void Fotografar(TFrmMenu& menu, const QString& pasta) {
  // Messages go to stderr and are answered with true, so no box stops the run.
  DefinirInterceptador([](TTipoMensagem, const QString& texto) {
    std::fprintf(stderr, "mensagem: %s\n", texto.toUtf8().constData());
    return true;
  });
  QDir().mkpath(pasta);
  auto salvar = [&](QWidget* w, const QString& nome) {
    // Pending layout and paint events must run first, or the picture could show the screen as it
    // was before the last change.
    QApplication::processEvents();
    w->grab().save(pasta + '/' + nome + ".png");
  };
  salvar(&menu, "01-menu");
  for (QAction* a :
       {menu.ActEmitente, menu.ActCadastroProdutos, menu.ActCadastroClientes, menu.ActImportaNCM,
        menu.ActVerificaStatus, menu.ActCalendario, menu.ActStatusOperacional}) {
    a->trigger();
    salvar(&menu, "02-" + a->objectName());
  }
  // The pointer is null when the action opened no window, and the cast fails for another kind of
  // widget; in both cases the picture is skipped.
  if (menu.FrmCadastroProdutos) {
    if (auto* p = qobject_cast<TFrmCadastroProdutos*>(menu.FrmCadastroProdutos->widget())) {
      menu.mdiArea->setActiveSubWindow(menu.FrmCadastroProdutos);
      p->Incluir();
      p->PageControl->setCurrentWidget(p->tabCadastrar);
      salvar(&menu, "03-produto-incluir");
      // Ends the insertion begun for the picture, so the screen is not left in the middle of one.
      p->Cancelar();
    }
  }
  if (menu.FrmCadastroClientes) {
    if (auto* c = qobject_cast<TFrmCadastroClientes*>(menu.FrmCadastroClientes->widget())) {
      menu.mdiArea->setActiveSubWindow(menu.FrmCadastroClientes);
      c->Incluir();
      c->PageControl->setCurrentWidget(c->tabCadastrar);
      salvar(&menu, "03-cliente-incluir");
      c->Cancelar();
    }
  }
  // The sale screen during a sale, then its issued list once it is issued
  // (in a training folder the simulator authorizes it).
  menu.ActSAT->trigger();
  if (menu.FrmVendas) {
    if (auto* v = qobject_cast<TFrmVendas*>(menu.FrmVendas->widget())) {
      menu.mdiArea->setActiveSubWindow(menu.FrmVendas);
      v->Imprimir = false;
      // Requests for text are answered with the initial text they offer, so they do not wait
      // either.
      DefinirInterceptadorTexto(
          [](const QString&, const QString& inicial) { return std::optional<QString>(inicial); });
      v->produtos.First();
      // Takes up to three products from the top of the table; a shorter table gives a shorter
      // sale.
      for (int i = 0; i < 3 && !v->produtos.Eof(); ++i, v->produtos.Next()) {
        const QString codigo = v->produtos.AsString("Codigo");
        const int linha = v->Itens->Incluir();
        v->Itens->setData(v->Itens->index(linha, TItensVendaModel::ccCodigo), codigo);
      }
      v->cpf->setText("52998224725");
      v->SairCpf();
      // The field takes cents: 10000 is R$ 100,00, and the 5000 of the second sale is R$ 50,00.
      v->dinheiro->SetCentavos(10000);
      salvar(&menu, "06-venda");
      v->BtnSalvar->click();
      // A second sale, cancelled: the list shows both colours.
      const int linha = v->Itens->Incluir();
      v->produtos.First();
      v->Itens->setData(v->Itens->index(linha, TItensVendaModel::ccCodigo),
                        v->produtos.AsString("Codigo"));
      v->dinheiro->SetCentavos(5000);
      v->BtnSalvar->click();
      v->PageControl->setCurrentWidget(v->tabEmitidos);
      // Cancels the last row only when there are at least two, so one sale is left uncancelled for
      // the picture.
      if (v->GridVendas1->rowCount() > 1) v->CancelarCupom(v->GridVendas1->rowCount() - 1);
      salvar(&menu, "07-nfce-emitidos");
    }
  }
  // Shown with show(), which does not block as exec() would. Being local, it is destroyed before
  // its parent menu, so Qt does not delete it twice.
  TFrmPesquisa pesquisa(&menu);
  pesquisa.pesquisade = 2;
  pesquisa.show();
  salvar(&pesquisa, "04-pesquisa");
  pesquisa.close();
  TfrSelecionarCertificado cert(&menu);
  // Filled with an invented row, so the picture does not depend on the certificates installed.
  cert.Preencher({{"1A2B3C", "LOJA EXEMPLO LTDA", "06157250000116", "31/12/2030", "AC TESTE"}});
  cert.show();
  salvar(&cert, "05-certificado");
  cert.close();
}

}  // namespace

int main(int argc, char** argv) {
  TAplicacao app(argc, argv);
  // A refused start ends with exit code 1 before any window is created.
  if (!IniciarUnicaCopia()) return 1;
  QString pastaFotos;
  const QStringList args = QApplication::arguments();
  // The option without a folder after it is ignored and the program starts normally.
  if (const int i = args.indexOf("--screenshot"); i >= 0 && i + 1 < args.size())
    pastaFotos = args[i + 1];

  {
    // The block destroys the splash before the menu is built. The event loop is not running yet,
    // so repaint and processEvents are needed for it to appear.
    TFrmSplash splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();
    if (!pastaFotos.isEmpty()) {
      QDir().mkpath(pastaFotos);
      splash.grab().save(pastaFotos + "/00-splash.png");
    }
    splash.Progresso();
  }

  TFrmMenu menu;
  // Set before the menu is shown, because a message may come up before the timer calls Fotografar,
  // which sets its own.
  if (!pastaFotos.isEmpty()) {
    // No box may wait for a person while the pictures are taken.
    DefinirInterceptador([](TTipoMensagem, const QString& texto) {
      std::fprintf(stderr, "mensagem: %s\n", texto.toUtf8().constData());
      return true;
    });
    menu.resize(menu.screen()->availableGeometry().size());  // no window manager maximizes
    menu.show();
    // Runs once the event loop is going, 300 ms later, giving the window time to be laid out.
    // Capturing by reference works because the locals of main outlive exec(); closing the menu
    // then lets the loop end.
    QTimer::singleShot(300, &menu, [&] {
      Fotografar(menu, pastaFotos);
      menu.close();
    });
  } else {
    menu.showMaximized();
  }
  return app.exec();
}
