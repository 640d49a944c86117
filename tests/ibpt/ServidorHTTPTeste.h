/*
 * Answers GET requests on a free loopback port from a map of path to fixed answer, on a thread of
 * its own. The constructor returns only once the server runs, so a test can use URL at once; the
 * destructor stops it and joins the thread. Servir may replace an answer between requests. FTrava
 * guards the map and both logs, because handlers write them on server threads while the test reads
 * copies.
 */
#pragma once
// A plain HTTP server on the loopback interface for download tests: serves
// fixed answers by path, records the paths asked for, and stops with the
// test.

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace balcao::teste {

class ServidorHTTPTeste {
 public:
  struct Resposta {
    int status = 200;
    std::string corpo;
    std::string tipo = "text/csv";
  };

  ServidorHTTPTeste() {
    FServidor.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard trava(FTrava);
      // The target is logged with its query string, while the lookup below uses the bare path. A
      // path with no answer is logged too, before its 404.
      FPedidos.push_back(req.target);
      FAutorizacoesProxy.push_back(req.get_header_value("Proxy-Authorization"));
      auto it = FRespostas.find(req.path);
      if (it == FRespostas.end()) {
        res.status = 404;
        res.set_content("nao encontrado", "text/plain");
        return;
      }
      res.status = it->second.status;
      res.set_content(it->second.corpo, it->second.tipo);
    });
    // Binding before the thread starts means FPorta is set once and never changes under a reader.
    FPorta = FServidor.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServidor.listen_after_bind(); });
    while (!FServidor.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServidorHTTPTeste() {
    FServidor.stop();
    FThread.join();
  }

  void Servir(const std::string& caminho, Resposta r) {
    std::lock_guard trava(FTrava);
    FRespostas[caminho] = std::move(r);
  }
  std::string URL(const std::string& caminho = "") const {
    return "http://127.0.0.1:" + std::to_string(FPorta) + caminho;
  }
  std::vector<std::string> Pedidos() {
    std::lock_guard trava(FTrava);
    return FPedidos;
  }
  // The Proxy-Authorization header of each request, empty when absent.
  std::vector<std::string> AutorizacoesProxy() {
    std::lock_guard trava(FTrava);
    return FAutorizacoesProxy;
  }

 private:
  httplib::Server FServidor;
  int FPorta = 0;
  std::thread FThread;
  std::mutex FTrava;
  std::map<std::string, Resposta> FRespostas;
  std::vector<std::string> FPedidos;
  std::vector<std::string> FAutorizacoesProxy;
};

}  // namespace balcao::teste
