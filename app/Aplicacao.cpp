#include "app/Aplicacao.h"

#include <exception>

#include "app/Mensagens.h"

namespace balcao::app {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("balcao");
  setApplicationDisplayName(QString::fromUtf8("Balcão"));
  setOrganizationName("balcao");
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (const std::exception& e) {
    MostrarErro(activeWindow(), QString::fromUtf8(e.what()));
  } catch (...) {
    MostrarErro(activeWindow(), QString::fromUtf8("Erro desconhecido."));
  }
  return false;
}

}  // namespace balcao::app
