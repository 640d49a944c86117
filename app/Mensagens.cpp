#include "app/Mensagens.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

namespace balcao::app {

namespace {
TInterceptador& Interceptador() {
  static TInterceptador i;
  return i;
}
QString Titulo() {
  return QApplication::applicationDisplayName();
}
}  // namespace

void DefinirInterceptador(TInterceptador interceptador) {
  Interceptador() = std::move(interceptador);
}

void Mensagem(QWidget* pai, const QString& texto) {
  if (Interceptador()) {
    Interceptador()(TTipoMensagem::tmInformacao, texto);
    return;
  }
  QMessageBox::information(pai, Titulo(), texto);
}

bool Pergunta(QWidget* pai, const QString& texto) {
  if (Interceptador()) return Interceptador()(TTipoMensagem::tmPergunta, texto);
  return QMessageBox::question(pai, Titulo(), texto, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

void MostrarErro(QWidget* pai, const QString& texto) {
  if (Interceptador()) {
    Interceptador()(TTipoMensagem::tmErro, texto);
    return;
  }
  QMessageBox::critical(pai, Titulo(), texto);
}

void Protegido(QWidget* pai, const std::function<void()>& acao) {
  try {
    acao();
  } catch (const std::exception& e) {
    MostrarErro(pai, QString::fromUtf8(e.what()));
  }
}

}  // namespace balcao::app
