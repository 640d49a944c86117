// The screen tests' fixture (a fresh program folder in BALCAO_HOME, the
// offscreen application, message boxes answered and recorded) for the
// set-up and training tests: the folder's path, and questions answered "No"
// unless a test says otherwise.
#pragma once

#include <QString>

#include "app/support/TelasTeste.h"

namespace balcao::teste {

class PastaDoPrograma : public TelasTeste {
 protected:
  void SetUp() override {
    TelasTeste::SetUp();
    pasta = dir.path();
    resposta = false;
  }
  QString pasta;
};

}  // namespace balcao::teste
