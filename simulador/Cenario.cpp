/*
 * Turns a JSON scenario into fault rules per service and hands them out one request at a time.
 * Carregar checks the whole text into local variables and swaps them in only at the end, so a text
 * that throws leaves the earlier scenario in force. Proxima looks up the rule of a service and
 * uses up its count, while Json writes the current rules in the form Carregar reads. FStatus and
 * FRegras are shared state, touched only with FMutex held.
 */
#include "simulador/Cenario.h"

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

namespace balcao::sim {

namespace {

// Read in both directions: Carregar looks up the type of a text, and Json searches for the text of
// a type. Each type needs exactly one text here, or Json would report whichever matches last.
const std::map<std::string, Falha::Tipo> kTipos = {{"", Falha::Tipo::Nenhuma},
                                                   {"desconectar", Falha::Tipo::Desconectar},
                                                   {"http500", Falha::Tipo::Http500},
                                                   {"http503", Falha::Tipo::Http503},
                                                   {"malformado", Falha::Tipo::Malformado}};

// Carregar refuses a name outside this set, so a misspelt service is an error at load instead of a
// rule that sits unused.
const std::set<std::string> kServicos = {"NFeStatusServico4",  "NFeAutorizacao4",
                                         "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
                                         "NFeRecepcaoEvento4", "NFeInutilizacao4"};

}  // namespace

void Cenario::Carregar(const std::string& texto) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(texto);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("Cenário: JSON inválido: ") + e.what());
  }
  if (!j.is_object()) throw std::runtime_error("Cenário: o JSON deve ser um objeto");
  // Starting values for what the text leaves out. A load replaces and does not merge: {} gives
  // status 107 and no rules.
  int status = 107;
  std::map<std::string, Regra> regras;
  // Only the library's own exceptions, such as a text where a number is expected, are reworded
  // below; the runtime_errors thrown inside pass through unchanged.
  try {
    for (const auto& [nome, valor] : j.items()) {
      if (nome == "status") {
        status = valor.get<int>();
        if (status != 107 && status != 108 && status != 109)
          throw std::runtime_error("Cenário: status deve ser 107, 108 ou 109");
      } else if (nome == "servicos") {
        for (const auto& [servico, r] : valor.items()) {
          if (!kServicos.count(servico))
            throw std::runtime_error("Cenário: serviço desconhecido '" + servico + "'");
          Regra regra;
          for (const auto& [campo, v] : r.items()) {
            if (campo == "atraso") {
              regra.falha.atraso = v.get<double>();
              if (regra.falha.atraso < 0 || regra.falha.atraso > 600)
                throw std::runtime_error("Cenário: atraso fora de 0 a 600 segundos");
            } else if (campo == "falha") {
              const auto it = kTipos.find(v.get<std::string>());
              if (it == kTipos.end())
                throw std::runtime_error("Cenário: falha desconhecida '" + v.get<std::string>() +
                                         "'");
              regra.falha.tipo = it->second;
            } else if (campo == "cStat") {
              regra.falha.cStat = v.get<int>();
              if (regra.falha.cStat < 0 || regra.falha.cStat > 999)
                throw std::runtime_error("Cenário: cStat fora de 0 a 999");
            } else if (campo == "vezes") {
              regra.vezes = v.get<int>();
            } else {
              throw std::runtime_error("Cenário: campo desconhecido '" + campo + "'");
            }
          }
          // A count of 0 must not be stored, because Proxima counts down only values above zero
          // and would apply the rule forever. Negative counts, like the default -1, are kept and
          // never run out.
          if (regra.vezes != 0) regras[servico] = regra;
        }
      } else {
        throw std::runtime_error("Cenário: campo desconhecido '" + nome + "'");
      }
    }
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("Cenário: valor de tipo errado: ") + e.what());
  }
  std::lock_guard lock(FMutex);
  FStatus = status;
  FRegras = std::move(regras);
}

std::string Cenario::Json() const {
  std::lock_guard lock(FMutex);
  nlohmann::json j;
  j["status"] = FStatus;
  j["servicos"] = nlohmann::json::object();
  for (const auto& [servico, regra] : FRegras) {
    std::string tipo;
    for (const auto& [nome, t] : kTipos)
      if (t == regra.falha.tipo) tipo = nome;
    // The count shown is what remains, not what was loaded: a rule loaded with 3 shows 1 after two
    // requests.
    j["servicos"][servico] = {{"atraso", regra.falha.atraso},
                              {"falha", tipo},
                              {"cStat", regra.falha.cStat},
                              {"vezes", regra.vezes}};
  }
  return j.dump();
}

Falha Cenario::Proxima(const std::string& servico) {
  std::lock_guard lock(FMutex);
  const auto it = FRegras.find(servico);
  if (it == FRegras.end()) return {};
  // Copied first, because erasing the entry destroys the rule it points to.
  Falha f = it->second.falha;
  // With a count of 2, the first request leaves 1, the second reaches 0 and removes the rule, and
  // the third finds none and gets a default Falha.
  if (it->second.vezes > 0 && --it->second.vezes == 0) FRegras.erase(it);
  return f;
}

int Cenario::StatusServico() const {
  std::lock_guard lock(FMutex);
  return FStatus;
}

}  // namespace balcao::sim
