#pragma once
// Faults on demand, for tests of a client's recovery: per service, answer
// late, drop the connection after reading the request, answer HTTP 500 or
// 503, answer a malformed body, or answer a chosen cStat; and the state of
// the service (107, or 108/109 when stopped). Set from a JSON scenario file
// at start or through the control address while running.

#include <map>
#include <mutex>
#include <string>

namespace balcao::sim {

struct Falha {
  enum class Tipo { Nenhuma, Desconectar, Http500, Http503, Malformado };
  Tipo tipo = Tipo::Nenhuma;
  double atraso = 0;  // seconds before the answer (or the fault)
  int cStat = 0;      // nonzero: answer this code instead of judging the request
};

class Cenario {
 public:
  // Replaces the scenario by a JSON text such as
  //   {"status": 108, "servicos": {"NFeAutorizacao4":
  //       {"atraso": 3, "falha": "desconectar", "cStat": 0, "vezes": 1}}}
  // Throws std::runtime_error naming what is wrong; the scenario is then unchanged.
  void Carregar(const std::string& json);
  std::string Json() const;
  // The fault for one request of `servico` (consuming one of its "vezes").
  Falha Proxima(const std::string& servico);
  // 107, or the 108/109 every service answers while the service is stopped.
  int StatusServico() const;

 private:
  struct Regra {
    Falha falha;
    int vezes = -1;  // -1: every request
  };
  mutable std::mutex FMutex;
  int FStatus = 107;
  std::map<std::string, Regra> FRegras;
};

}  // namespace balcao::sim
