#pragma once
// The HTTPS side of the simulator: TLS 1.2/1.3 with a required client
// certificate, one handler for every service address, the control address
// of the scenario, the faults on demand and the log line of each request.

#include <condition_variable>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "simulador/Cenario.h"
#include "simulador/Certificados.h"
#include "simulador/Simulador.h"

namespace httplib {
class SSLServer;
}

namespace balcao::sim {

// Address of the control service (same port, same client certificate).
inline constexpr const char* kCaminhoCenario = "/sefaz-sim/cenario";

class Servidor {
 public:
  // With `caClientes` empty, a client certificate is accepted when it is
  // valid now and carries a CNPJ (ICP-Brasil other-name); otherwise its
  // chain must lead to a certificate of that file.
  Servidor(const IdentidadeServidor& id, const std::string& caClientes, Simulador& simulador,
           Cenario& cenario, std::ostream& log);
  ~Servidor();

  // Binds (port 0: any free port) and returns the port.
  int Ligar(const std::string& endereco, int porta);
  // Serves until Parar.
  void Atender();
  // From any thread: stops accepting, wakes delayed answers, ends Atender.
  void Parar();

 private:
  void Registrar(const std::string& linha);
  // Waits `segundos` unless the server stops first.
  void Esperar(double segundos);

  std::unique_ptr<httplib::SSLServer> FServidor;
  Simulador& FSimulador;
  Cenario& FCenario;
  std::ostream& FLog;
  std::mutex FMutexLog;
  std::mutex FMutexParada;
  std::condition_variable FParada;
  bool FParando = false;
};

}  // namespace balcao::sim
