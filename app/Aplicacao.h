// The application object: errors that escape a handler end in the error
// dialog and the program goes on.
#pragma once

#include <QApplication>

namespace balcao::app {

class TAplicacao : public QApplication {
 public:
  TAplicacao(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
};

}  // namespace balcao::app
