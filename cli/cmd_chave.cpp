// balcao-cli chave: builds, checks and formats the 44-digit access key.
#include <charconv>
#include <cstdint>
#include <iostream>

#include "cli/Commands.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilNumeros.h"

namespace balcao::cli {
namespace {

const char* const kUso =
    "uso: chave gerar --uf UF --emissao AAAA-MM-DD --cnpj CNPJ --modelo 65 --serie N "
    "--numero N [--tpemis N] [--codigo N] | chave validar CHAVE | chave formatar CHAVE";

// Only --codigo takes negative values (-1 draws a code, -2 means the code 0).
std::int64_t Inteiro(const std::string& texto, const std::string& opcao,
                     bool permiteNegativo = false) {
  // Text that is not a whole number gives no value and is refused together with unwanted
  // negatives. The option's name is passed in just for the message.
  const std::optional<std::int64_t> valor = LerInteiro<std::int64_t>(texto);
  if (!valor || (*valor < 0 && !permiteNegativo))
    throw UsageError("valor inválido para " + opcao + ": " + texto);
  return *valor;
}

// The state as its IBGE code ("35") or its abbreviation ("SP").
int CodigoDaUF(const std::string& texto) {
  // The first character decides the form: "35" is read as a code and "SP" as an abbreviation. "3X"
  // also goes down the numeric path and is refused there.
  if (!texto.empty() && texto[0] >= '0' && texto[0] <= '9') {
    const auto codigo = static_cast<int>(Inteiro(texto, "--uf"));
    if (!ValidarCodigoUF(codigo)) throw UsageError("UF inválida: " + texto);
    return codigo;
  }
  const int codigo = UFparaCodigo(texto);
  if (codigo == 0) throw UsageError("UF inválida: " + texto);
  return codigo;
}

TDateTime DataAAAAMMDD(const std::string& texto) {
  TDateTime data = 0;
  // The length is tested first, so positions 4 and 7 exist when they are read.
  const bool formato = texto.size() == 10 && texto[4] == '-' && texto[7] == '-';
  // With a wrong shape the || stops here and the substr calls never run. "2025-03-09" is cut into
  // 2025, 03 and 09; "2025-02-30" has the right shape but TryEncodeDate refuses it. Letters in a
  // numeric part raise Inteiro's own message.
  if (!formato ||
      !TryEncodeDate(static_cast<int>(Inteiro(texto.substr(0, 4), "--emissao")),
                     static_cast<int>(Inteiro(texto.substr(5, 2), "--emissao")),
                     static_cast<int>(Inteiro(texto.substr(8, 2), "--emissao")), data)) {
    throw UsageError("data de emissão inválida (use AAAA-MM-DD): " + texto);
  }
  return data;
}

int Gerar(const std::vector<std::string>& argv) {
  const Args a = Parse(argv, {"--uf", "--emissao", "--cnpj", "--modelo", "--serie", "--numero",
                              "--tpemis", "--codigo"});
  if (!a.positional.empty()) throw UsageError(kUso);
  const int cUF = CodigoDaUF(a.Require("--uf"));
  const TDateTime dEmi = DataAAAAMMDD(a.Require("--emissao"));
  const std::string cnpj = a.Require("--cnpj");
  const auto modelo = static_cast<int>(Inteiro(a.Require("--modelo"), "--modelo"));
  const auto serie = static_cast<int>(Inteiro(a.Require("--serie"), "--serie"));
  const std::int64_t numero = Inteiro(a.Require("--numero"), "--numero");
  const auto tpEmis = static_cast<int>(Inteiro(a.Get("--tpemis", "1"), "--tpemis"));
  // The one call that lets negatives through, for the special values -1 and -2.
  const std::int64_t codigo = Inteiro(a.Get("--codigo", "0"), "--codigo", true);
  // The argument order differs from that of the options: series before model, and code before
  // emission form and number. They are all integers, so a swap would still compile and give a
  // wrong key.
  std::cout << GerarChaveAcesso(cUF, cnpj, serie, modelo, codigo, tpEmis, numero, dEmi) << "\n";
  return 0;
}

// Shared by validar and formatar: an empty option list and exactly one word.
std::string UmaChave(const std::vector<std::string>& argv) {
  const Args a = Parse(argv, {});
  if (a.positional.size() != 1) throw UsageError(kUso);
  return a.positional[0];
}

int Chave(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError(kUso);
  const std::vector<std::string> resto(args.begin() + 1, args.end());
  if (args[0] == "gerar") return Gerar(resto);
  if (args[0] == "validar") {
    const bool valida = ValidarChave(UmaChave(resto));
    std::cout << (valida ? "válida" : "inválida") << "\n";
    // An invalid key is a normal answer, not an error: the word goes to standard output and
    // scripts can test the exit code 1.
    return valida ? 0 : 1;
  }
  if (args[0] == "formatar") {
    // The key is not validated on this path.
    std::cout << FormatarChaveAcesso(UmaChave(resto)) << "\n";
    return 0;
  }
  throw UsageError(kUso);
}

const bool registrado =
    Register("chave", "chave gerar|validar|formatar  a chave de acesso de 44 dígitos", Chave);

}  // namespace
}  // namespace balcao::cli
