// balcao-cli validar: "OK" or the validator's own message, and the exit code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;

// Exit 0 means a valid number and 1 a number or UF that was refused; both answers go to stdout and
// are compared whole, line break included.
TEST(CliValidar, MensagensECodigos) {
  struct Caso {
    std::vector<std::string> args;
    std::string saida;
    int codigo;
  };
  // The first two CPFs differ only in the last digit. For 111444777 the weighted sums are 162 and
  // 204, leaving 8 and 6 modulo 11, so the digits are 3 and 5 and the ending 36 fails. Repeated
  // digits and a wrong length each have their own message. The MG row puts --uf before the number
  // to show that the order is free.
  const std::vector<Caso> casos = {
      {{"validar", "cpf", "111.444.777-35"}, "OK\n", 0},
      {{"validar", "cpf", "111.444.777-36"}, "CPF inválido.\n", 1},
      {{"validar", "cpf", "22222222222"}, "CPF inválido !\n", 1},
      {{"validar", "cpf", "1234"}, "CPF deve ter 11 dígitos. (Apenas números)\n", 1},
      {{"validar", "cnpj", "11.222.333/0001-81"}, "OK\n", 0},
      {{"validar", "cnpj", "00.000.000/0000-00"}, "CNPJ inválido.\n", 1},
      {{"validar", "gtin", "7891000315507"}, "OK\n", 0},
      {{"validar", "gtin", "7891000315"},
       "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.\n",
       1},
      {{"validar", "ie", "110.042.490.114", "--uf", "SP"}, "OK\n", 0},
      {{"validar", "ie", "--uf", "MG", "062.307.904/0081"}, "OK\n", 0},
      {{"validar", "ie", "ISENTO", "--uf", "RJ"}, "OK\n", 0},
      {{"validar", "ie", "110.042.490.115", "--uf", "SP"},
       "Insc.Estadual inválida para SP Dígito verificador inválido.\n",
       1},
      {{"validar", "ie", "123", "--uf", "ZZ"}, "UF inválido: ZZ\n", 1},
  };
  for (const auto& c : casos) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.out, c.saida) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(r.exitCode, c.codigo) << c.args[1] << " " << c.args[2];
  }
}

// Wrong usage differs from a refused number by exit 2, an empty stdout and a message on stderr.
// --uf is required for ie and rejected for cpf.
TEST(CliValidar, UsoErrado) {
  const std::vector<std::vector<std::string>> casos = {
      {"validar"},
      {"validar", "pis", "12345678901"},
      {"validar", "cpf"},
      {"validar", "cpf", "1", "2"},
      {"validar", "ie", "110042490114"},
      {"validar", "cpf", "11144477735", "--uf", "SP"},
  };
  for (const auto& args : casos) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("balcao-cli validar: "), std::string::npos) << r.err;
  }
}

}  // namespace
