#include "app/Progresso.h"

#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/TarefaSemCongelar.h"

namespace balcao::app {

namespace {

// The progress window: no way to close it while the work goes on.
class TJanelaProgresso : public QDialog {
 public:
  TJanelaProgresso(QWidget* pai, const QString& titulo, const QString& texto) : QDialog(pai) {
    setObjectName("JanelaProgresso");
    setWindowTitle(titulo);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* l = new QVBoxLayout(this);
    Texto = new QLabel(texto, this);
    Texto->setObjectName("lblProgresso");
    Texto->setMinimumWidth(320);
    l->addWidget(Texto);
    auto* barra = new QProgressBar(this);
    barra->setRange(0, 0);  // busy: how long the authority takes is not known
    l->addWidget(barra);
  }
  void Liberar() { FLivre = true; }
  QLabel* Texto;

 protected:
  void reject() override {
    if (FLivre) QDialog::reject();
  }
  void closeEvent(QCloseEvent* e) override {
    if (!FLivre) e->ignore();
  }

 private:
  bool FLivre = false;
};

}  // namespace

void ExecutarComProgresso(QWidget* pai, const QString& titulo, const QString& texto,
                          const std::function<void(const TAvisarProgresso& avisar)>& trabalho) {
  TJanelaProgresso janela(pai, titulo, texto);
  QPointer<QLabel> rotulo = janela.Texto;
  const TAvisarProgresso avisar = [rotulo](const QString& t) {
    // Queued to the window's thread; dropped once the window is gone.
    QMetaObject::invokeMethod(
        rotulo, [rotulo, t] { rotulo->setText(t); }, Qt::QueuedConnection);
  };
  struct Fechar {
    TJanelaProgresso& j;
    ~Fechar() {
      j.Liberar();
      j.close();
    }
  } fechar{janela};
  janela.show();
  ExecutarSemCongelar([&] { trabalho(avisar); });
}

}  // namespace balcao::app
