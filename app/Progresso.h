// Long work that must not freeze the window: it runs in a worker thread
// while a modal window tells what is happening. The program stays painted
// but takes no input until the work ends, so nothing else can start
// meanwhile.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace balcao::app {

// Tells the progress window what is happening now; may be called from the
// worker thread.
using TAvisarProgresso = std::function<void(const QString& texto)>;

// Runs `trabalho` in a worker thread and waits for it with the event loop
// running; whatever it raises is raised again here, on the caller's thread.
// `trabalho` must not touch widgets.
void ExecutarComProgresso(QWidget* pai, const QString& titulo, const QString& texto,
                          const std::function<void(const TAvisarProgresso& avisar)>& trabalho);

}  // namespace balcao::app
