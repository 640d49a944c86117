#include "app/tabelas/TravaPrograma.h"

#include <QLockFile>
#include <memory>

#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelasLocais.h"

namespace balcao::app {

namespace {
// The lock this process holds for its whole run (the window program's).
std::unique_ptr<QLockFile>& TravaDoProcesso() {
  static std::unique_ptr<QLockFile> trava;
  return trava;
}
}  // namespace

QString ArquivoTrava() {
  return PastaPrograma() + "/balcao.lock";
}

bool TravarPastaDoPrograma() {
  auto trava = std::make_unique<QLockFile>(ArquivoTrava());
  trava->setStaleLockTime(0);  // left by a crashed run: taken over once its process is gone
  if (!trava->tryLock(0)) return false;
  TravaDoProcesso() = std::move(trava);
  return true;
}

void LiberarPastaDoPrograma() {
  TravaDoProcesso().reset();
}

void ComPastaLivre(const std::function<void()>& acao) {
  const auto& nossa = TravaDoProcesso();
  if (nossa && nossa->isLocked() && nossa->fileName() == ArquivoTrava()) {
    acao();
    return;
  }
  QLockFile trava(ArquivoTrava());
  trava.setStaleLockTime(0);
  if (!trava.tryLock(0) && trava.error() == QLockFile::LockFailedError)
    throw ETabela(QString::fromUtf8("O Balcão está aberto nesta pasta (%1): feche o programa "
                                    "antes de alterar as tabelas.")
                      .arg(PastaPrograma())
                      .toStdString());
  // A folder where no lock can be written holds no table that could be written either.
  acao();
}

}  // namespace balcao::app
