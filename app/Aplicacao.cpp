/*
 * Starts the Qt application with its Brazilian Portuguese texts and shields the event loop: notify
 * wraps event delivery, so an exception leaving a handler becomes an error dialog instead of
 * unwinding through Qt. The one-copy check is a free function that the caller runs apart from the
 * constructor.
 */
#include "app/Aplicacao.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

#include "app/Mensagens.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/TravaPrograma.h"

namespace balcao::app {

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("balcao");
  setApplicationDisplayName(QString::fromUtf8("Balcão"));
  setOrganizationName("balcao");
  auto* traducao = new QTranslator(this);
  // The && installs the translator only after its file has loaded, so FTraducao is true only when
  // both steps succeeded.
  FTraducao = traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
              installTranslator(traducao);
}

bool IniciarUnicaCopia() {
  if (TravarPastaDoPrograma()) return true;
  Mensagem(nullptr, QString::fromUtf8("O Balcão já está aberto nesta pasta (%1).")
                        .arg(QDir::toNativeSeparators(PastaPrograma())));
  return false;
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
