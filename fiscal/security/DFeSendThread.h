#pragma once
// TDFeSendThread: one HTTPS send in a worker thread, so that the facade can
// give up at its time-out. The worker takes the process-wide send lock.

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fiscal/security/DFeSSLClasses.h"

namespace balcao {

class TDFeSSL;

// The lock that serialises every HTTPS send of the process.
std::mutex& TravaEnvioHTTPS();

class TDFeSendThread {
 public:
  // Starts the worker at once; raises "TDFeSendThread, parâmetros
  // inválidos" for a missing facade or backend, an empty body or URL.
  TDFeSendThread(TDFeSSL* ADFeSSL, const std::string& AMimeType, const std::string& ASoapAction,
                 const std::string& AURL, const std::string& AConteudo,
                 std::unique_ptr<TDFeSSLHttpClass> AHttp);
  // Aborts a send still running and waits for the worker to end, so that it
  // never outlives the facade it reads its settings from.
  ~TDFeSendThread();
  TDFeSendThread(const TDFeSendThread&) = delete;
  TDFeSendThread& operator=(const TDFeSendThread&) = delete;

  // True once the worker has an answer or a failure.
  bool Concluido() const { return FConcluido; }
  std::string Resposta();
  std::exception_ptr Erro();
  // Aborts the backend's send and waits for the worker to end.
  void Abort();

  int HTTPResultCode() const { return FHTTPResultCode; }
  int InternalErrorCode() const { return FInternalErrorCode; }

 private:
  void Run();

  std::string FMimeType, FSoapAction, FURL, FConteudo;
  std::unique_ptr<TDFeSSLHttpClass> FHttp;
  std::mutex FMutex;
  std::string FResposta;
  std::exception_ptr FErro;
  std::atomic<bool> FConcluido{false};
  std::atomic<bool> FTerminar{false};
  std::atomic<int> FHTTPResultCode{0};
  std::atomic<int> FInternalErrorCode{0};
  std::thread FThread;
};

}  // namespace balcao
