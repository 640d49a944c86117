// balcao-cli validar: checks a CPF, CNPJ, GTIN or state registration.
#include <iostream>

#include "cli/Commands.h"
#include "validators/Validador.h"

namespace balcao::cli {
namespace {

const char* const kUso = "uso: validar cpf|cnpj|gtin VALOR | validar ie VALOR --uf UF";

// Each validator answers with a message that is empty when the number is valid; that one string
// gives both the output and the exit code.
int Validar(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(kUso);
  const std::string tipo = args[0];
  // --uf is declared for ie alone, the only type whose check also takes the state.
  const Args a = Parse(std::vector<std::string>(args.begin() + 1, args.end()),
                       tipo == "ie" ? std::set<std::string>{"--uf"} : std::set<std::string>{});
  if (a.positional.size() != 1) throw UsageError(kUso);
  const std::string& valor = a.positional[0];

  std::string msg;
  if (tipo == "cpf") {
    msg = ValidarCPF(valor);
  } else if (tipo == "cnpj") {
    msg = ValidarCNPJ(valor);
  } else if (tipo == "gtin") {
    msg = ValidarGTIN(valor);
  } else if (tipo == "ie") {
    msg = ValidarIE(valor, a.Require("--uf"));
  } else {
    throw UsageError(kUso);
  }
  // The verdict goes to standard output in both cases, so a script should test the exit code: 0
  // valid, 1 invalid, and 2 from main for wrong usage.
  std::cout << (msg.empty() ? "OK" : msg) << "\n";
  return msg.empty() ? 0 : 1;
}

const bool registrado =
    Register("validar", "validar cpf|cnpj|gtin|ie VALOR  confere o número e seus dígitos", Validar);

}  // namespace
}  // namespace balcao::cli
