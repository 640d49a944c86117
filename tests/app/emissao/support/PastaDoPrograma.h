// A fresh program folder for the set-up and training tests: BALCAO_HOME
// points at a temporary folder, one QApplication (offscreen) serves the
// suite, and every message box is answered by the test (questions with
// `resposta`) and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"

namespace balcao::teste {

class PastaDoPrograma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!qApp) {
      static int argc = 1;
      static char nome[] = "emissao_test";
      static char* argv[] = {nome, nullptr};
      static app::TAplicacao* aplicacao = new app::TAplicacao(argc, argv);
      (void)aplicacao;
    }
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    pasta = dir.path();
    qputenv("BALCAO_HOME", pasta.toLocal8Bit());
    app::DefinirInterceptador([this](app::TTipoMensagem tipo, const QString& texto) {
      switch (tipo) {
        case app::TTipoMensagem::tmPergunta:
          perguntas << texto;
          return resposta;
        case app::TTipoMensagem::tmErro:
          erros << texto;
          return true;
        case app::TTipoMensagem::tmInformacao:
          mensagens << texto;
          return true;
      }
      return true;
    });
  }
  void TearDown() override {
    app::DefinirInterceptador(nullptr);
    qunsetenv("BALCAO_HOME");
  }

  QTemporaryDir dir;
  QString pasta;
  bool resposta = false;
  QStringList perguntas, mensagens, erros;
};

}  // namespace balcao::teste
