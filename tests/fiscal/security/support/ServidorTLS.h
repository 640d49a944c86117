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
  // Above 1: the connection stays open for this many requests (answers
  // without "Connection: close"), then the server drops it without a word,
  // as a server that ends an idle connection does.
  int respostasPorConexao = 1;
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
  // Connections whose TLS handshake succeeded.
  int ConexoesAceitas() const { return FAceitas; }
  // Connections dropped after `respostasPorConexao` answers.
  int ConexoesDerrubadas() const { return FDerrubadas; }

 private:
  void Rodar();
  void Atender(int fd);

  ConfigServidor FConfig;
  RecursoC<SSL_CTX, SSL_CTX_free> FCtx;
  int FSocket = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::atomic<int> FRecusadas{0};
  std::atomic<int> FAceitas{0};
  std::atomic<int> FDerrubadas{0};
  bool derrubar = false;  // the connection being served ends dropped
  std::mutex FMutex;
  std::string FRequisicao;
  std::string FSubjectCliente;
  std::thread FThread;
};

}  // namespace balcao::teste
