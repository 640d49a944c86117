// Fixture of the screen tests: the application under the offscreen
// platform, a fresh program folder per test, message boxes answered and
// recorded, and small writers of the local tables.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <utility>
#include <vector>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/tabelas/TabelasLocais.h"

QT_BEGIN_NAMESPACE
// Readable failures for Qt text.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (const QString& s : l) *os << " \"" << s.toStdString() << '"';
  *os << " }";
}
QT_END_NAMESPACE

namespace balcao::teste {

// Types text key by key into the widget, accented letters included.
inline void Digitar(QWidget* w, const QString& texto) {
  for (QChar c : texto) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

class TelasTeste : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!qApp) {
      static int argc = 1;
      static char nome[] = "telas_test";
      static char* argv[] = {nome, nullptr};
      static app::TAplicacao* aplicacao = new app::TAplicacao(argc, argv);
      (void)aplicacao;
    }
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("BALCAO_HOME", dir.path().toLocal8Bit());
    app::DefinirInterceptador([this](app::TTipoMensagem tipo, const QString& texto) {
      if (tipo == app::TTipoMensagem::tmPergunta) {
        perguntas << texto;
        return resposta;
      }
      (tipo == app::TTipoMensagem::tmErro ? erros : mensagens) << texto;
      return true;
    });
  }
  void TearDown() override {
    app::DefinirInterceptador(nullptr);
    qunsetenv("BALCAO_HOME");
  }

  // Products with a valid NCM, CFOP 5102, price 2,50 and stock 10.
  void GravarProdutos(const std::vector<std::pair<int, QString>>& linhas) {
    app::TTabela t;
    app::AbrirTabela(t, app::ArquivoDados("produtos.xml"), app::CamposProdutos());
    for (const auto& [codigo, nome] : linhas) {
      t.Append();
      t.SetValor("Codigo", codigo);
      t.SetValor("Nome", nome);
      t.SetValor("UN", "UN");
      t.SetValor("Valor", QString("2.5"));
      t.SetValor("NCM", "19059090");
      t.SetValor("CFOP", "5102");
      t.SetValor("estoque", 10);
      t.Post();
    }
    app::SalvarTabela(t, app::ArquivoDados("produtos.xml"));
  }
  void GravarClientes(const QStringList& nomes) {
    app::TTabela t;
    app::AbrirTabela(t, app::ArquivoDados("clientes.xml"), app::CamposClientes());
    int codigo = 1;
    for (const QString& n : nomes) {
      t.Append();
      t.SetValor("Codigo", codigo++);
      t.SetValor("Nome", n);
      t.SetValor("Pessoa", 0);
      t.SetValor("CPF", "123.456.789-09");
      t.Post();
    }
    app::SalvarTabela(t, app::ArquivoDados("clientes.xml"));
  }

  QTemporaryDir dir;
  QStringList mensagens;
  QStringList erros;
  QStringList perguntas;
  bool resposta = true;  // the answer given to questions
};

}  // namespace balcao::teste
