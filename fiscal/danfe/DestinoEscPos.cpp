/*
 * Sends raw printer bytes to a device file, a TCP printer or a CUPS queue. LerDestinoEscPos turns
 * the destination text into a DestinoEscPos, and EnviarEscPos picks the route from its type. The
 * three routes share one write loop with a time limit per step and report failures as
 * std::runtime_error, while a bad destination text raises std::invalid_argument.
 */
#include "fiscal/danfe/DestinoEscPos.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fiscal/model/RecursoC.h"
#include "fiscal/model/UtilNumeros.h"

extern char** environ;

namespace balcao {
namespace {

// Reads errno, so it must be called before anything else can change it.
std::string Erro(const std::string& oque) {
  return oque + ": " + std::strerror(errno);
}

// Closes a descriptor when it goes out of scope.
class Descritor {
 public:
  explicit Descritor(int fd = -1) : FFd(fd) {}
  ~Descritor() {
    if (FFd >= 0) ::close(FFd);
  }
  // A copy would close the same descriptor twice, perhaps after its number had been given to
  // another file.
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  int get() const { return FFd; }
  void reset(int fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = fd;
  }
  int release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd;
};

// Writes everything, waiting at most `segundos` for each step.
void EscreverTudo(int fd, const std::string& bytes, int segundos, const std::string& onde) {
  std::size_t enviados = 0;
  while (enviados < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    // The limit restarts with each pass, so a slow printer that keeps accepting data may take
    // longer than `segundos` in total.
    const int r = ::poll(&p, 1, segundos * 1000);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw std::runtime_error(Erro("Falha ao enviar para " + onde));
    if (r == 0) throw std::runtime_error("Tempo esgotado ao enviar para " + onde);
    // MSG_NOSIGNAL turns a connection closed by the peer into an EPIPE error instead of a SIGPIPE
    // signal. A device or pipe is no socket and fails with ENOTSOCK, which leads to write below.
    const ssize_t n = ::send(fd, bytes.data() + enviados, bytes.size() - enviados, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      const ssize_t w = ::write(fd, bytes.data() + enviados, bytes.size() - enviados);
      if (w < 0 && errno != EINTR && errno != EAGAIN)
        throw std::runtime_error(Erro("Falha ao enviar para " + onde));
      if (w > 0) enviados += static_cast<std::size_t>(w);
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN)
      throw std::runtime_error(Erro("Falha ao enviar para " + onde));
    // A partial send is normal: if 4096 of 10000 bytes are taken, the next pass starts at offset
    // 4096.
    if (n > 0) enviados += static_cast<std::size_t>(n);
  }
}

// O_NOCTTY keeps a serial port from becoming the controlling terminal of the process.
void EnviarDispositivo(const std::string& bytes, const std::string& caminho, int segundos) {
  // No O_CREAT: a missing device is an error, not a new file.
  Descritor fd(::open(caminho.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0)
    throw std::runtime_error(Erro("Não foi possível abrir a impressora " + caminho));
  EscreverTudo(fd.get(), bytes, segundos, caminho);
}

void EnviarRede(const std::string& bytes, const DestinoEscPos& d, int segundos) {
  const std::string onde = d.Host + ":" + std::to_string(d.Porta);
  addrinfo dicas{};
  dicas.ai_family = AF_UNSPEC;
  dicas.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  const int r = ::getaddrinfo(d.Host.c_str(), std::to_string(d.Porta).c_str(), &dicas, &lista);
  if (r != 0)
    throw std::runtime_error("Impressora " + onde + " não encontrada: " + gai_strerror(r));
  // Takes ownership after the error check, since a failed getaddrinfo leaves no list to free.
  const RecursoC<addrinfo, ::freeaddrinfo> enderecos(lista);
  // Holds the reason of the latest failed address for the final message; this text remains if no
  // attempt recorded one.
  std::string motivo = "sem endereço";
  for (addrinfo* a = lista; a != nullptr; a = a->ai_next) {
    // Non-blocking, so that connect returns at once with EINPROGRESS and the poll below limits the
    // wait instead of the system's own time-out.
    Descritor s(
        ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (s.get() < 0) continue;
    if (::connect(s.get(), a->ai_addr, a->ai_addrlen) < 0) {
      if (errno != EINPROGRESS) {
        motivo = std::strerror(errno);
        continue;
      }
      pollfd p{s.get(), POLLOUT, 0};
      if (::poll(&p, 1, segundos * 1000) <= 0) {
        motivo = "tempo esgotado";
        continue;
      }
      // A socket also becomes writable when its connection fails; SO_ERROR tells the two cases
      // apart.
      int erro = 0;
      socklen_t tam = sizeof erro;
      ::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &erro, &tam);
      if (erro != 0) {
        motivo = std::strerror(erro);
        continue;
      }
    }
    // An error from here on leaves the function without trying the next address, since part of the
    // receipt may already have been printed.
    EscreverTudo(s.get(), bytes, segundos, onde);
    ::shutdown(s.get(), SHUT_WR);
    return;
  }
  throw std::runtime_error("Não foi possível conectar à impressora " + onde + ": " + motivo);
}

void EnviarCUPS(const std::string& bytes, const std::string& fila, int segundos) {
  int tubo[2];
  // Close-on-exec keeps the write end out of lp; if lp inherited it, its input would never end.
  // The copy that dup2 makes as standard input stays open.
  if (::pipe2(tubo, O_CLOEXEC) != 0) throw std::runtime_error(Erro("Falha ao chamar lp"));
  Descritor leitura(tubo[0]), escrita(tubo[1]);
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, leitura.get(), STDIN_FILENO);
  // argv, not a command line: the queue name reaches lp as one argument.
  std::vector<std::string> args = {"lp", "-s", "-d", fila, "-o", "raw"};
  // These pointers refer to the strings in args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int r = ::posix_spawnp(&pid, "lp", &acoes, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (r != 0) {
    // posix_spawnp returns the error number instead of setting errno, where Erro looks for it.
    errno = r;
    throw std::runtime_error(Erro("Não foi possível executar lp"));
  }
  // With this end left open, the pipe would still have a reader after lp had gone, and a full pipe
  // would hold the sender until its time ran out.
  leitura.reset();
  std::string falha;
  try {
    EscreverTudo(escrita.get(), bytes, segundos, "lp");
  } catch (const std::exception& e) {
    // Kept for later instead of thrown on, so that the pipe is closed and the child is waited for
    // first; otherwise a zombie process would remain.
    falha = e.what();
  }
  // Must come before waitpid: lp reads until end of input, so both processes would wait for each
  // other.
  escrita.reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!falha.empty()) throw std::runtime_error(falha);
  // The exit code has a meaning only after a normal exit, hence the order of the two tests.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("lp recusou a impressão na fila " + fila);
}

// A leading '-' could be taken by lp as an option. "caixa-1" passes; "-caixa" and "caixa 1" do
// not.
bool NomeDeFilaValido(const std::string& fila) {
  if (fila.empty() || fila.size() > 127 || fila[0] == '-') return false;
  for (char c : fila) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.' || c == '@';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

DestinoEscPos LerDestinoEscPos(const std::string& texto) {
  DestinoEscPos d;
  if (texto.starts_with("tcp://")) {
    d.Tipo = TTipoDestinoEscPos::Rede;
    std::string resto = texto.substr(6);
    if (!resto.empty() && resto.back() == '/') resto.pop_back();
    std::string porta;
    // The brackets are needed because an IPv6 address contains colons itself, which the search for
    // the last colon would take as the port separator.
    if (!resto.empty() && resto[0] == '[') {  // [IPv6]:port
      const auto fecha = resto.find(']');
      if (fecha == std::string::npos)
        throw std::invalid_argument("Endereço de impressora inválido: " + texto);
      d.Host = resto.substr(1, fecha - 1);
      if (fecha + 1 < resto.size() && resto[fecha + 1] == ':') porta = resto.substr(fecha + 2);
    } else {
      const auto dois = resto.rfind(':');
      d.Host = resto.substr(0, dois);
      if (dois != std::string::npos) porta = resto.substr(dois + 1);
    }
    if (d.Host.empty()) throw std::invalid_argument("Endereço de impressora inválido: " + texto);
    if (!porta.empty()) {
      // Five digits at most keep the number within int; values such as 0 or 70000 pass this test
      // and are refused by the range test.
      if (porta.size() > 5 || porta.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("Porta de impressora inválida: " + porta);
      d.Porta = LerInteiro(porta).value_or(0);
      if (d.Porta < 1 || d.Porta > 65535)
        throw std::invalid_argument("Porta de impressora inválida: " + porta);
    }
  } else if (texto.starts_with("cups:")) {
    d.Tipo = TTipoDestinoEscPos::FilaCUPS;
    d.Fila = texto.substr(5);
    if (!NomeDeFilaValido(d.Fila))
      throw std::invalid_argument("Nome de fila de impressão inválido: " + d.Fila);
  } else if (!texto.empty() && texto[0] == '/') {
    d.Tipo = TTipoDestinoEscPos::Dispositivo;
    d.Caminho = texto;
  } else {
    throw std::invalid_argument("Destino de impressão inválido: " + texto +
                                " (use /dev/..., tcp://HOST[:PORTA] ou cups:FILA)");
  }
  return d;
}

void EnviarEscPos(const std::string& bytes, const DestinoEscPos& destino, int segundos) {
  switch (destino.Tipo) {
    case TTipoDestinoEscPos::Dispositivo:
      EnviarDispositivo(bytes, destino.Caminho, segundos);
      break;
    case TTipoDestinoEscPos::Rede:
      EnviarRede(bytes, destino, segundos);
      break;
    case TTipoDestinoEscPos::FilaCUPS:
      // Checked again because a DestinoEscPos can be filled in without going through
      // LerDestinoEscPos.
      if (!NomeDeFilaValido(destino.Fila))
        throw std::runtime_error("Nome de fila de impressão inválido: " + destino.Fila);
      EnviarCUPS(bytes, destino.Fila, segundos);
      break;
  }
}

}  // namespace balcao
