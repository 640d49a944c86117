#pragma once
// A small HTTPS server on loopback for the tests: one thread, an ephemeral
// port, a client certificate required, and a fixed answer (or none).

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Certificados.h"

namespace balcao::teste {

struct ConfigServidor {
  const Certificado* servidor = nullptr;  // certificate and key presented
  std::vector<X509*> clientesConfiaveis;  // accepted client certificates (or roots)
  int versaoMinima = 0;                   // e.g. TLS1_2_VERSION; 0 = library default
  int versaoMaxima = 0;
  bool responder = true;  // false: read the request, never answer
  int status = 200;
  std::string corpo = "<resposta>ok</resposta>";
  // Called on the server's thread after the request is read, before the
  // answer is written (holds the answer back while it runs).
  std::function<void()> antesDeResponder;
};

class ServidorTLS {
 public:
  explicit ServidorTLS(ConfigServidor config);
  ~ServidorTLS();
  ServidorTLS(const ServidorTLS&) = delete;
  ServidorTLS& operator=(const ServidorTLS&) = delete;

  int Porta() const { return FPorta; }
  std::string URL(const std::string& caminho = "/ws") const;

  // What the last completed request carried.
  std::string UltimaRequisicao();
  std::string SubjectDoCliente();
  int ConexoesRecusadas() const { return FRecusadas; }

 private:
  void Rodar();
  void Atender(int fd);

  ConfigServidor FConfig;
  RecursoC<SSL_CTX, SSL_CTX_free> FCtx;
  int FSocket = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::atomic<int> FRecusadas{0};
  std::mutex FMutex;
  std::string FRequisicao;
  std::string FSubjectCliente;
  std::thread FThread;
};

}  // namespace balcao::teste
