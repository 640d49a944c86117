#pragma once
// A tunnelling HTTP proxy on loopback for the tests: it accepts CONNECT
// only with the expected Basic credentials and relays the bytes.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace balcao::teste {

class ProxyTeste {
 public:
  // credencialBase64: the Base64 of "user:password" that must come in
  // Proxy-Authorization.
  explicit ProxyTeste(std::string credencialBase64);
  ~ProxyTeste();
  ProxyTeste(const ProxyTeste&) = delete;
  ProxyTeste& operator=(const ProxyTeste&) = delete;

  int Porta() const { return FPorta; }
  int TuneisAbertos() const { return FTuneis; }
  int Recusas() const { return FRecusas; }

 private:
  void Rodar();
  void Atender(int cliente);

  std::string FCredencial;
  int FSocket = -1;
  int FPorta = 0;
  std::atomic<bool> FParar{false};
  std::atomic<int> FTuneis{0};
  std::atomic<int> FRecusas{0};
  std::thread FThread;
};

}  // namespace balcao::teste
