// balcao-cli formatar: the printed form of a CPF, CNPJ, CEP or telephone.
#include <iostream>

#include "cli/Commands.h"
#include "validators/Formatacao.h"

namespace balcao::cli {
namespace {

const char* const kUso = "uso: formatar cpf|cnpj|cep VALOR | formatar fone VALOR [--ddd DDD]";

// The first word picks the formatter; the rest is parsed on its own, so exactly one value must
// remain after the options are taken out. A missing type, an unknown type or a wrong number of
// values all end in UsageError, which main turns into exit code 2.
int Formatar(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(kUso);
  const std::string tipo = args[0];
  // The set of known options depends on the type: --ddd is declared for fone alone.
  const Args a = Parse(std::vector<std::string>(args.begin() + 1, args.end()),
                       tipo == "fone" ? std::set<std::string>{"--ddd"} : std::set<std::string>{});
  if (a.positional.size() != 1) throw UsageError(kUso);
  const std::string& valor = a.positional[0];

  if (tipo == "cpf") {
    std::cout << FormatarCPF(valor) << "\n";
  } else if (tipo == "cnpj") {
    std::cout << FormatarCNPJ(valor) << "\n";
  } else if (tipo == "cep") {
    std::cout << FormatarCEP(valor) << "\n";
  } else if (tipo == "fone") {
    std::cout << FormatarFone(valor, a.Get("--ddd")) << "\n";
  } else {
    throw UsageError(kUso);
  }
  return 0;
}

// Exists for its initializer, which calls Register during static initialization; main finds
// commands through Registry() and names none itself.
const bool registrado = Register(
    "formatar", "formatar cpf|cnpj|cep|fone VALOR  escreve o número com pontuação", Formatar);

}  // namespace
}  // namespace balcao::cli
