// balcao-cli formatar: the printed forms of the numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;

// Runs formatar over two tables of argument lists: values that must be printed in their final form
// with exit code 0, and wrong usage that must exit with 2, leaving standard output empty.
TEST(CliFormatar, Formas) {
  struct Caso {
    std::vector<std::string> args;
    std::string saida;
  };
  // Short input is completed: the CPF 1234567890 gains a leading zero, a CEP of seven digits is
  // filled on the left and one of five on the right. A phone of zeros prints an empty line and
  // still succeeds.
  const std::vector<Caso> casos = {
      {{"formatar", "cpf", "11144477735"}, "111.444.777-35\n"},
      {{"formatar", "cpf", "1234567890"}, "012.345.678-90\n"},
      {{"formatar", "cnpj", "11222333000181"}, "11.222.333/0001-81\n"},
      {{"formatar", "cep", "13560"}, "13560-000\n"},
      {{"formatar", "cep", "1310100"}, "01310-100\n"},
      {{"formatar", "fone", "1133334444"}, "(11)3333-4444\n"},
      {{"formatar", "fone", "08001234567"}, "0800-123-4567\n"},
      {{"formatar", "fone", "33334444", "--ddd", "16"}, "(16)3333-4444\n"},
      {{"formatar", "fone", "000"}, "\n"},
  };
  for (const auto& c : casos) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[2] << r.err;
    EXPECT_EQ(r.out, c.saida) << c.args[2];
  }
}

TEST(CliFormatar, UsoErrado) {
  const std::vector<std::vector<std::string>> casos = {
      {"formatar"},
      {"formatar", "ie", "123"},
      {"formatar", "cep"},
      {"formatar", "cpf", "1", "2"},
      {"formatar", "cpf", "1", "--ddd", "11"},
  };
  for (const auto& args : casos) {
    const auto r = RunCli(args);
    // The size serves as the label because some lists are too short to have an args[2].
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("balcao-cli formatar: "), std::string::npos) << r.err;
  }
}

}  // namespace
