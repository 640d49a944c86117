#include "app/TarefaSemCongelar.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

namespace balcao::app {

void ExecutarSemCongelar(const std::function<void()>& tarefa) {
  QEventLoop laco;
  std::exception_ptr erro;
  std::thread trabalho([&] {
    try {
      tarefa();
    } catch (...) {
      erro = std::current_exception();  // raised again below, on the caller's thread
    }
    // Queued: delivered once the loop runs, even when the call ended first.
    QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
  });
  laco.exec(QEventLoop::ExcludeUserInputEvents);
  trabalho.join();
  if (erro) std::rethrow_exception(erro);
}

}  // namespace balcao::app
