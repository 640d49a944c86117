/*
 * Answers HTTPS requests on loopback from one background thread, which serves each connection to
 * its end before it takes the next. The constructor prepares the TLS context and the listening
 * socket before it starts the thread; the destructor stops and joins the thread before it closes
 * the socket. Depending on the configuration, a connection is answered once and shut down,
 * answered several times and dropped, or held open in silence. The last request and the client's
 * subject reach the test's thread under a mutex, the counters as atomics.
 */
#include "ServidorTLS.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace balcao::teste {

ServidorTLS::ServidorTLS(ConfigServidor config) : FConfig(std::move(config)) {
  FCtx.reset(SSL_CTX_new(TLS_server_method()));
  if (!FCtx || !FConfig.servidor) throw std::runtime_error("SSL_CTX_new");
  // OpenSSL takes its own references to the certificate, the key and the trusted certificates, so
  // the caller's objects need to last only through this constructor.
  SSL_CTX_use_certificate(FCtx.get(), FConfig.servidor->cert.get());
  SSL_CTX_use_PrivateKey(FCtx.get(), FConfig.servidor->chave.get());
  if (FConfig.versaoMinima) SSL_CTX_set_min_proto_version(FCtx.get(), FConfig.versaoMinima);
  if (FConfig.versaoMaxima) SSL_CTX_set_max_proto_version(FCtx.get(), FConfig.versaoMaxima);
  X509_STORE* store = SSL_CTX_get_cert_store(FCtx.get());
  for (X509* c : FConfig.clientesConfiaveis) X509_STORE_add_cert(store, c);
  // The client must present a certificate the store accepts.
  SSL_CTX_set_verify(FCtx.get(), SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
  // A client that comes back resumes its session, as with a real server.
  static const unsigned char kContexto[] = "servidor-teste";
  // When client certificates are verified, OpenSSL refuses to resume a session unless a context id
  // is set. The -1 leaves out the terminating NUL.
  SSL_CTX_set_session_id_context(FCtx.get(), kContexto, sizeof kContexto - 1);

  FSocket = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  endereco.sin_port = 0;
  if (bind(FSocket, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
      listen(FSocket, 8) != 0) {
    throw std::runtime_error("bind/listen");
  }
  socklen_t tamanho = sizeof endereco;
  getsockname(FSocket, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  FPorta = ntohs(endereco.sin_port);
  FThread = std::thread(&ServidorTLS::Rodar, this);
}

ServidorTLS::~ServidorTLS() {
  FParar = true;
  if (FThread.joinable()) FThread.join();
  close(FSocket);
}

std::string ServidorTLS::URL(const std::string& caminho) const {
  return "https://127.0.0.1:" + std::to_string(FPorta) + caminho;
}

std::string ServidorTLS::UltimaRequisicao() {
  std::lock_guard<std::mutex> g(FMutex);
  return FRequisicao;
}

std::string ServidorTLS::SubjectDoCliente() {
  std::lock_guard<std::mutex> g(FMutex);
  return FSubjectCliente;
}

void ServidorTLS::Rodar() {
  while (!FParar) {
    pollfd p{FSocket, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept(FSocket, nullptr, nullptr);
    if (fd < 0) continue;
    derrubar = false;
    Atender(fd);
    close(fd);
    // Counted after the close, so a test that sees the number rise knows that the socket is
    // already gone.
    if (derrubar) ++FDerrubadas;
  }
}

void ServidorTLS::Atender(int fd) {
  // Bounded waits: a test never hangs on a silent client.
  timeval limite{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limite, sizeof limite);
  const RecursoC<SSL, SSL_free> conexao(SSL_new(FCtx.get()));
  SSL* ssl = conexao.get();
  SSL_set_fd(ssl, fd);
  // A client without an accepted certificate ends here. The OpenSSL error queue belongs to the
  // thread, which goes on to other connections, so it is emptied before returning.
  if (SSL_accept(ssl) != 1) {
    ++FRecusadas;
    ERR_clear_error();
    return;
  }
  std::string subject;
  if (const X509_ptr cliente{SSL_get1_peer_certificate(ssl)}) {
    char buf[512];
    X509_NAME_oneline(X509_get_subject_name(cliente.get()), buf, sizeof buf);
    subject = buf;
  }

  ++FAceitas;
  char buf[4096];
  const bool manter = FConfig.respostasPorConexao > 1;
  for (int atendidas = 0;; ++atendidas) {
    std::string requisicao;
    // npos is the largest size_t, so the size test below cannot succeed until the header is
    // complete and the real length is known.
    std::size_t esperado = std::string::npos;
    while (!FParar) {
      int n = SSL_read(ssl, buf, sizeof buf);
      if (n <= 0) break;
      requisicao.append(buf, static_cast<std::size_t>(n));
      std::size_t fimCabecalho = requisicao.find("\r\n\r\n");
      if (fimCabecalho != std::string::npos && esperado == std::string::npos) {
        std::size_t tamanho = 0;
        std::size_t p = requisicao.find("Content-Length:");
        if (p != std::string::npos && p < fimCabecalho)
          tamanho = std::stoul(requisicao.substr(p + 15));
        // With the blank line found at 100 and "Content-Length: 20", the request is complete at
        // 100 + 4 + 20 = 124 bytes. Without the header, the body counts as empty.
        esperado = fimCabecalho + 4 + tamanho;
      }
      if (requisicao.size() >= esperado) break;
    }
    if (manter && requisicao.empty()) break;  // the client left
    {
      // Stored before the answer is written, so a client that has its answer can already read the
      // request back.
      std::lock_guard<std::mutex> g(FMutex);
      FRequisicao = requisicao;
      FSubjectCliente = subject;
    }
    // A connection with a single answer, or one that must stay silent, leaves after its first
    // request and is finished below the loop.
    if (!manter || !FConfig.responder) break;
    if (FConfig.antesDeResponder) FConfig.antesDeResponder();
    const std::string resposta = "HTTP/1.1 " + std::to_string(FConfig.status) +
                                 " Status\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                                 "Content-Length: " +
                                 std::to_string(FConfig.corpo.size()) + "\r\n\r\n" + FConfig.corpo;
    SSL_write(ssl, resposta.data(), static_cast<int>(resposta.size()));
    // With respostasPorConexao at 2, the first pass compares 1 with 2 and goes on; the second
    // compares 2 with 2 and drops the connection.
    if (atendidas + 1 >= FConfig.respostasPorConexao) {
      // Dropped: no close_notify, no "Connection: close".
      ERR_clear_error();
      derrubar = true;
      return;
    }
  }
  // Reached when the client left, or the server stopped, before the last answer was due; derrubar
  // stays false, so this is not counted as a drop.
  if (manter && FConfig.responder) {
    ERR_clear_error();
    return;
  }

  if (FConfig.responder) {
    if (FConfig.antesDeResponder) FConfig.antesDeResponder();
    std::string resposta = "HTTP/1.1 " + std::to_string(FConfig.status) +
                           " Status\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
                           "Content-Length: " +
                           std::to_string(FConfig.corpo.size()) + "\r\nConnection: close\r\n\r\n" +
                           FConfig.corpo;
    SSL_write(ssl, resposta.data(), static_cast<int>(resposta.size()));
    SSL_shutdown(ssl);
  } else {
    // Keep the connection open and silent until the client leaves or the
    // server stops.
    while (!FParar) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char c;
        // MSG_PEEK leaves the byte in the socket, so SSL_read still gets a whole TLS record. A
        // result of 0 means that the client closed.
        if (recv(fd, &c, 1, MSG_PEEK) <= 0) break;
        if (SSL_read(ssl, buf, sizeof buf) <= 0) break;
      }
    }
  }
  ERR_clear_error();
}

}  // namespace balcao::teste
