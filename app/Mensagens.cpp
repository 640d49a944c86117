/*
 * Shows the program's message boxes and its text prompt, or passes them to a function installed in
 * their place. Each dialog function tests its interceptor first, so once one is set no window is
 * built and the parent goes unused. Protegido ends in MostrarErro, so the errors it catches follow
 * the same route.
 */
#include "app/Mensagens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <exception>

namespace balcao::app {

namespace {
// Created empty on the first call, and an empty function tests false, so real boxes are the
// default.
TInterceptador& Interceptador() {
  static TInterceptador i;
  return i;
}
TInterceptadorTexto& InterceptadorTexto() {
  static TInterceptadorTexto i;
  return i;
}
QString Titulo() {
  return QApplication::applicationDisplayName();
}
}  // namespace

// Passing an empty function brings the real boxes back.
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
  // Built by hand instead of with QMessageBox::question because the two buttons are relabelled
  // before the box is shown.
  QMessageBox caixa(QMessageBox::Question, Titulo(), texto, QMessageBox::Yes | QMessageBox::No,
                    pai);
  caixa.button(QMessageBox::Yes)->setText("Sim");
  caixa.button(QMessageBox::No)->setText(QString::fromUtf8("Não"));
  return caixa.exec() == QMessageBox::Yes;
}

void MostrarErro(QWidget* pai, const QString& texto) {
  if (Interceptador()) {
    Interceptador()(TTipoMensagem::tmErro, texto);
    return;
  }
  QMessageBox::critical(pai, Titulo(), texto);
}

void DefinirInterceptadorTexto(TInterceptadorTexto interceptador) {
  InterceptadorTexto() = std::move(interceptador);
}

std::optional<QString> PedirTexto(QWidget* pai, const QString& titulo, const QString& rotulo,
                                  const QString& inicial) {
  // The interceptor receives the label and the initial text but not the title.
  if (InterceptadorTexto()) return InterceptadorTexto()(rotulo, inicial);
  QInputDialog caixa(pai);
  caixa.setWindowTitle(titulo);
  caixa.setLabelText(rotulo);
  caixa.setTextValue(inicial);
  caixa.setOkButtonText("OK");
  caixa.setCancelButtonText("Cancelar");
  caixa.resize(480, caixa.sizeHint().height());
  if (caixa.exec() != QDialog::Accepted) return std::nullopt;
  // Accepting an empty field returns an empty string, which callers must tell apart from nullopt.
  return caixa.textValue();
}

// Only exceptions derived from std::exception stop here; others pass on to the caller.
void Protegido(QWidget* pai, const std::function<void()>& acao) {
  try {
    acao();
  } catch (const std::exception& e) {
    MostrarErro(pai, QString::fromUtf8(e.what()));
  }
}

}  // namespace balcao::app
