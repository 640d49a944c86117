// The application object: Qt's own texts (dialogs, context menus) in
// Portuguese, and errors that escape a handler end in the error dialog while
// the program goes on.
#pragma once

#include <QApplication>

namespace balcao::app {

class TAplicacao : public QApplication {
 public:
  TAplicacao(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
  // Whether Qt's Portuguese translations were found and loaded.
  bool TraducaoCarregada() const { return FTraducao; }

 private:
  bool FTraducao = false;
};

// Takes the program folder's lock; when another copy of the program holds
// it, says so and returns false (the caller ends without showing anything).
bool IniciarUnicaCopia();

}  // namespace balcao::app
