// One program per program folder: the window program holds the lock file
// "balcao.lock" in the program folder while it runs, and every table save of
// another process (the command line) is refused while that lock is held, so
// two programs never overwrite each other's tables.
#pragma once

#include <QString>
#include <functional>

namespace balcao::app {

// The lock file of the current program folder.
QString ArquivoTrava();
// Takes the program folder's lock for the rest of this process; false when
// another process holds it.
bool TravarPastaDoPrograma();
// Lets go of the lock TravarPastaDoPrograma took (also done when the process ends).
void LiberarPastaDoPrograma();
// Throws ETabela when another process holds the program folder's lock;
// otherwise holds the lock itself until `acao` returns.
void ComPastaLivre(const std::function<void()>& acao);

}  // namespace balcao::app
