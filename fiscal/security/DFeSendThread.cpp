/*
 * Runs one send on a worker thread that the constructor starts, and keeps the answer or the
 * exception for the owner to collect. Workers queue on one process-wide mutex; FMutex guards just
 * the result, while atomics carry the flags and codes.
 */
#include "fiscal/security/DFeSendThread.h"

#include "fiscal/model/DFeException.h"

namespace balcao {

std::mutex& TravaEnvioHTTPS() {
  static std::mutex trava;
  return trava;
}

TDFeSendThread::TDFeSendThread(TDFeSSL* ADFeSSL, const std::string& AMimeType,
                               const std::string& ASoapAction, const std::string& AURL,
                               const std::string& AConteudo,
                               std::unique_ptr<TDFeSSLHttpClass> AHttp)
    : FMimeType(AMimeType),
      FSoapAction(ASoapAction),
      FURL(AURL),
      FConteudo(AConteudo),
      FHttp(std::move(AHttp)) {
  if (!ADFeSSL || !FHttp || FConteudo.empty() || FURL.empty()) {
    throw EDFeException("TDFeSendThread, parâmetros inválidos");
  }
  FThread = std::thread(&TDFeSendThread::Run, this);
}

TDFeSendThread::~TDFeSendThread() {
  Abort();
}

void TDFeSendThread::Run() {
  std::lock_guard<std::mutex> trava(TravaEnvioHTTPS());
  // Tested only once the lock is held, so an Abort during the wait skips the send; FConcluido
  // still becomes true, with an empty answer and no error.
  if (!FTerminar) {
    try {
      std::string resposta = FHttp->Enviar(FConteudo, FURL, FSoapAction, FMimeType);
      std::lock_guard<std::mutex> g(FMutex);
      FResposta = std::move(resposta);
    } catch (...) {
      std::lock_guard<std::mutex> g(FMutex);
      FErro = std::current_exception();
    }
    FHTTPResultCode = FHttp->GetHTTPResultCode();
    FInternalErrorCode = FHttp->GetInternalErrorCode();
  }
  // Set last, so whoever sees true also finds the result and both codes stored.
  FConcluido = true;
}

std::string TDFeSendThread::Resposta() {
  std::lock_guard<std::mutex> g(FMutex);
  return FResposta;
}

std::exception_ptr TDFeSendThread::Erro() {
  std::lock_guard<std::mutex> g(FMutex);
  return FErro;
}

void TDFeSendThread::Abort() {
  FTerminar = true;
  if (!FConcluido) FHttp->Abortar();
  // A second call, such as the destructor's after an explicit Abort, finds nothing left to join.
  if (FThread.joinable()) FThread.join();
}

}  // namespace balcao
