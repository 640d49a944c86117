// Every message box of the program goes through these functions, so that a
// test can answer them instead of a person.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace balcao::app {

enum class TTipoMensagem { tmInformacao, tmPergunta, tmErro };

// Shows a one-button information box.
void Mensagem(QWidget* pai, const QString& texto);
// Yes/No question; true for Yes.
bool Pergunta(QWidget* pai, const QString& texto);
// The error dialog for errors no screen caught.
void MostrarErro(QWidget* pai, const QString& texto);

// When set, receives every message instead of a box; for questions its
// result is the answer.
using TInterceptador = std::function<bool(TTipoMensagem, const QString&)>;
void DefinirInterceptador(TInterceptador interceptador);

// Asks for one line of text (`inicial` already typed); nullopt when the
// user gives up.
std::optional<QString> PedirTexto(QWidget* pai, const QString& titulo, const QString& rotulo,
                                  const QString& inicial = {});
// When set, answers PedirTexto instead of a window.
using TInterceptadorTexto =
    std::function<std::optional<QString>(const QString& rotulo, const QString& inicial)>;
void DefinirInterceptadorTexto(TInterceptadorTexto interceptador);

// Runs a handler and shows the message of any error it raises in the error
// dialog; the program goes on.
void Protegido(QWidget* pai, const std::function<void()>& acao);

}  // namespace balcao::app
