// Runs a slow blocking call (a query to the authority) on a worker thread
// while the window keeps painting: a local event loop turns until the call
// ends, taking no keyboard or mouse input meanwhile, so nothing else can be
// started. The call's exception is raised again on the caller's thread.
#pragma once

#include <functional>

namespace balcao::app {

void ExecutarSemCongelar(const std::function<void()>& tarefa);

}  // namespace balcao::app
