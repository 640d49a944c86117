#include "app/Progresso.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <exception>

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
    if (!rotulo) return;
    QMetaObject::invokeMethod(
        rotulo, [rotulo, t] { rotulo->setText(t); }, Qt::QueuedConnection);
  };
  std::exception_ptr erro;
  QThread* linha = QThread::create([&] {
    try {
      trabalho(avisar);
    } catch (...) {
      erro = std::current_exception();  // raised again on the caller's thread
    }
  });
  QEventLoop espera;
  QObject::connect(linha, &QThread::finished, &espera, &QEventLoop::quit);
  janela.show();
  linha->start();
  if (!linha->isFinished()) espera.exec();
  linha->wait();
  delete linha;
  janela.Liberar();
  janela.close();
  if (erro) std::rethrow_exception(erro);
}

}  // namespace balcao::app
