/*
 * Accepts HTTPS requests, passes them to the simulator and sends back its answer, altered by
 * whatever fault the scenario asked for. The constructor sets up TLS and the routes, Ligar must
 * then bind the port before Atender blocks in the serving loop, and Parar ends that loop from
 * another thread. Handlers can run at the same time on the library's threads, so the log has its
 * own mutex, and the stop flag shares another with the condition variable that delayed answers
 * sleep on.
 */
#include "simulador/Servidor.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <ostream>
#include <stdexcept>

#include "simulador/Codificacao.h"

namespace balcao::sim {

namespace {

// Without a CA file: the leaf must be valid now and carry a CNPJ; the chain
// above it is not judged, as the homologation servers take test certificates.
int VerificarIcpBrasil(int, X509_STORE_CTX* ctx) {
  // Depth 0 is the client's own certificate; returning 1 for the levels above lets OpenSSL go on
  // towards it. Returning 0 at the leaf ends the handshake.
  if (X509_STORE_CTX_get_error_depth(ctx) != 0) return 1;
  X509* cert = X509_STORE_CTX_get_current_cert(ctx);
  return ValidoAgora(cert) && !CnpjDoCertificado(cert).empty() ? 1 : 0;
}

// A false return leaves the server invalid, which the constructor turns into an exception.
bool ConfigurarTls(SSL_CTX& ctx, const IdentidadeServidor& id, const std::string& caClientes) {
  SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  if (SSL_CTX_use_certificate(&ctx, id.certificado.get()) != 1 ||
      SSL_CTX_use_PrivateKey(&ctx, id.chave.get()) != 1)
    return false;
  // The rest of a PKCS#12 chain goes along in the handshake.
  BioPtr bio(BIO_new_mem_buf(id.certificadoPem.data(), static_cast<int>(id.certificadoPem.size())));
  // The first certificate in the PEM is the leaf, already installed above, so it is read only to
  // move past it and is freed by its handle. The following ones pass into the context's ownership
  // (add0) and must not be freed here.
  X509Ptr primeiro(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  while (X509* extra = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
    SSL_CTX_add0_chain_cert(&ctx, extra);
  // The loop ends on a read error at the end of the PEM; left in the queue, it could be reported
  // later as the cause of an unrelated failure.
  ERR_clear_error();
  static const unsigned char kContexto[] = "sefaz-sim";
  // OpenSSL needs a session context to resume sessions when client certificates are verified. The
  // size leaves out the terminating zero.
  SSL_CTX_set_session_id_context(&ctx, kContexto, sizeof kContexto - 1);
  const int modo = SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
  if (caClientes.empty()) {
    SSL_CTX_set_verify(&ctx, modo, VerificarIcpBrasil);
  } else {
    if (SSL_CTX_load_verify_locations(&ctx, caClientes.c_str(), nullptr) != 1) return false;
    SSL_CTX_set_client_CA_list(&ctx, SSL_load_client_CA_file(caClientes.c_str()));
    SSL_CTX_set_verify(&ctx, modo, nullptr);
  }
  return true;
}

// get1 adds a reference to the certificate, which the handle gives back.
std::string CnpjDoCliente(const httplib::Request& req) {
  if (!req.ssl) return {};
  X509Ptr cert(SSL_get1_peer_certificate(req.ssl));
  return CnpjDoCertificado(cert.get());
}

const char* NomeFalha(Falha::Tipo t) {
  switch (t) {
    case Falha::Tipo::Desconectar:
      return "desconectar";
    case Falha::Tipo::Http500:
      return "http500";
    case Falha::Tipo::Http503:
      return "http503";
    case Falha::Tipo::Malformado:
      return "malformado";
    case Falha::Tipo::Nenhuma:
      break;
  }
  return "";
}

}  // namespace

Servidor::Servidor(const IdentidadeServidor& id, const std::string& caClientes,
                   Simulador& simulador, Cenario& cenario, std::ostream& log)
    : FSimulador(simulador), FCenario(cenario), FLog(log) {
  FServidor = std::make_unique<httplib::SSLServer>(
      [&](SSL_CTX& ctx) { return ConfigurarTls(ctx, id, caClientes); });
  if (!FServidor->is_valid()) {
    char erro[256] = "";
    ERR_error_string_n(ERR_get_error(), erro, sizeof erro);
    throw std::runtime_error(std::string("Falha ao configurar o TLS: ") + erro);
  }
  // Headers and body leave at once (no 40 ms wait for a delayed ACK).
  FServidor->set_tcp_nodelay(true);
  FServidor->set_keep_alive_max_count(1000000);
  FServidor->set_keep_alive_timeout(5);
  FServidor->set_read_timeout(30);
  // 4 MiB is well above the 500 KiB message limit, so a 600 KiB message still reaches the
  // simulator and gets its 214 instead of an HTTP refusal.
  FServidor->set_payload_max_length(4 * 1024 * 1024);

  FServidor->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    const auto inicio = std::chrono::steady_clock::now();
    if (req.path == kCaminhoCenario) {
      try {
        FCenario.Carregar(req.body);
        res.set_content(FCenario.Json() + "\n", "application/json");
      } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(std::string(e.what()) + "\n", "text/plain; charset=utf-8");
      }
      Registrar(DataHora(Agora()) + " cenario - http=" + std::to_string(res.status) + " 0ms");
      return;
    }
    Resposta r;
    try {
      r = FSimulador.Atender(
          {req.path, req.get_header_value("Content-Type"), req.body, CnpjDoCliente(req)});
    } catch (const std::exception& e) {
      // A fault of the simulator itself: the client sees a SOAP Receiver fault.
      r = FalhaInterna(e.what());
    }
    // The wait comes after judging, so whatever was stored is already in place while the client
    // waits, and the logged time includes the delay.
    if (r.falha.atraso > 0) Esperar(r.falha.atraso);
    res.status = r.status;
    switch (r.falha.tipo) {
      case Falha::Tipo::Desconectar:
        // The request was judged (a document may be authorized); the client
        // never hears the answer.
        if (req.ssl) ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        res.set_header("Connection", "close");
        break;
      case Falha::Tipo::Http500:
        res.status = 500;
        r.corpo = "Internal Server Error\n";
        r.contentType = "text/plain";
        break;
      case Falha::Tipo::Http503:
        res.status = 503;
        r.corpo = "Service Unavailable\n";
        r.contentType = "text/plain";
        break;
      case Falha::Tipo::Malformado:
        // A body of 2001 bytes goes out as its first 1000. The length header is set from the cut
        // text, so HTTP stays whole and only the XML is broken.
        r.corpo = r.corpo.substr(0, r.corpo.size() / 2);
        break;
      case Falha::Tipo::Nenhuma:
        break;
    }
    res.set_content(r.corpo, r.contentType);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - inicio)
                        .count();
    std::string linha = DataHora(Agora()) + " " + r.servico + " " + r.referencia +
                        " cStat=" + std::to_string(r.cStat) + " " + std::to_string(ms) + "ms";
    if (res.status != 200) linha += " http=" + std::to_string(res.status);
    if (r.falha.tipo != Falha::Tipo::Nenhuma)
      linha += std::string(" falha=") + NomeFalha(r.falha.tipo);
    Registrar(linha);
  });
  FServidor->Get(kCaminhoCenario, [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(FCenario.Json() + "\n", "application/json");
  });
}

// Defined here because the header only declares SSLServer, and unique_ptr needs the full type to
// delete it.
Servidor::~Servidor() = default;

// Throws when the port cannot be opened, so a returned number is a bound port.
int Servidor::Ligar(const std::string& endereco, int porta) {
  if (porta == 0) {
    const int p = FServidor->bind_to_any_port(endereco);
    if (p <= 0) throw std::runtime_error("Não foi possível abrir uma porta em " + endereco);
    return p;
  }
  if (!FServidor->bind_to_port(endereco, porta))
    throw std::runtime_error("Não foi possível abrir a porta " + std::to_string(porta) + " em " +
                             endereco);
  return porta;
}

void Servidor::Atender() {
  FServidor->listen_after_bind();
}

void Servidor::Parar() {
  {
    // Setting the flag under the mutex keeps a waiter from testing it, missing the notification
    // and sleeping its full delay. It is never reset, so later waits return at once.
    std::lock_guard lock(FMutexParada);
    FParando = true;
  }
  FParada.notify_all();
  FServidor->stop();
}

void Servidor::Esperar(double segundos) {
  std::unique_lock lock(FMutexParada);
  FParada.wait_for(lock, std::chrono::duration<double>(segundos), [this] { return FParando; });
}

void Servidor::Registrar(const std::string& linha) {
  std::lock_guard lock(FMutexLog);
  FLog << linha << std::endl;
}

}  // namespace balcao::sim
