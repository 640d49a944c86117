#include "ProxyTeste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace balcao::teste {

namespace {

int Escutar(int& porta) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in e{};
  e.sin_family = AF_INET;
  e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || listen(s, 8) != 0) {
    throw std::runtime_error("proxy bind/listen");
  }
  // The zeroed address asked for port 0, so the kernel picked a free one and it has to be read
  // back.
  socklen_t t = sizeof e;
  getsockname(s, reinterpret_cast<sockaddr*>(&e), &t);
  porta = ntohs(e.sin_port);
  return s;
}

void EnviarTudo(int fd, const std::string& s) {
  std::size_t feito = 0;
  while (feito < s.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = send(fd, s.data() + feito, s.size() - feito, MSG_NOSIGNAL);
    if (n <= 0) return;
    feito += static_cast<std::size_t>(n);
  }
}

}  // namespace

ProxyTeste::ProxyTeste(std::string credencialBase64) : FCredencial(std::move(credencialBase64)) {
  FSocket = Escutar(FPorta);
  FThread = std::thread(&ProxyTeste::Rodar, this);
}

ProxyTeste::~ProxyTeste() {
  FParar = true;
  // The thread uses FSocket until it is joined, so the close comes after.
  if (FThread.joinable()) FThread.join();
  close(FSocket);
}

void ProxyTeste::Rodar() {
  while (!FParar) {
    pollfd p{FSocket, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int cliente = accept(FSocket, nullptr, nullptr);
    if (cliente < 0) continue;
    Atender(cliente);
    close(cliente);
  }
}

void ProxyTeste::Atender(int cliente) {
  timeval limite{5, 0};
  setsockopt(cliente, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  std::string pedido;
  char buf[16384];
  while (pedido.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(cliente, buf, sizeof buf, 0);
    if (n <= 0) return;
    pedido.append(buf, static_cast<std::size_t>(n));
  }
  // The line breaks on both sides make this match a whole header line, not the start of a longer
  // credential.
  const bool autorizado =
      pedido.find("\r\nProxy-Authorization: Basic " + FCredencial + "\r\n") != std::string::npos;
  int porta = 0;
  if (pedido.rfind("CONNECT 127.0.0.1:", 0) == 0) porta = std::stoi(pedido.substr(18));
  if (!autorizado || porta == 0) {
    ++FRecusas;
    EnviarTudo(cliente,
               "HTTP/1.1 407 Proxy Authentication Required\r\n"
               "Proxy-Authenticate: Basic realm=\"teste\"\r\nContent-Length: 0\r\n\r\n");
    return;
  }

  int destino = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in e{};
  e.sin_family = AF_INET;
  e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  e.sin_port = htons(static_cast<uint16_t>(porta));
  if (connect(destino, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0) {
    close(destino);
    EnviarTudo(cliente, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  ++FTuneis;
  EnviarTudo(cliente, "HTTP/1.1 200 Connection established\r\n\r\n");
  pollfd fds[2] = {{cliente, POLLIN, 0}, {destino, POLLIN, 0}};
  while (!FParar) {
    if (poll(fds, 2, 50) <= 0) continue;
    bool fim = false;
    for (int i = 0; i < 2 && !fim; ++i) {
      // Hang-ups and errors go on to recv as well, whose result of 0 or less ends the tunnel.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
      if (n <= 0) {
        fim = true;
      } else {
        EnviarTudo(fds[1 - i].fd, std::string(buf, static_cast<std::size_t>(n)));
      }
    }
    if (fim) break;
  }
  close(destino);
}

}  // namespace balcao::teste
