// balcao-cli chave: the access key built, checked and formatted from a shell.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace {

using balcao::teste::RunCli;

// Exercises the chave subcommands: gerar builds an access key, validar checks one and formatar
// groups its digits. This list is a complete gerar command except for --codigo; the tests copy it,
// append options through Mais or change entries by position, so inserting or reordering entries
// here changes what they test. Position 3 holds the state and position 5 the issue date.
const std::vector<std::string> kGerar = {
    "chave",    "gerar", "--uf",    "35", "--emissao", "2018-10-15", "--cnpj",   "11222333000181",
    "--modelo", "65",    "--serie", "1",  "--numero",  "123",        "--tpemis", "1"};

std::vector<std::string> Mais(std::vector<std::string> args,
                              const std::vector<std::string>& extra) {
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(CliChave, GerarComCodigoInformado) {
  const auto r = RunCli(Mais(kGerar, {"--codigo", "12345678"}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The key reads 35 (state), 1810 (year and month), the 14 digits of the CNPJ, 65 (model), 001
  // (series), 000000123 (number), 1 (tpemis), 12345678 (code) and 1 (check digit), 44 digits in
  // all.
  EXPECT_EQ(r.out, "35181011222333000181650010000001231123456781\n");
  // The state may also be given by its abbreviation.
  auto porSigla = Mais(kGerar, {"--codigo", "12345678"});
  porSigla[3] = "SP";
  EXPECT_EQ(RunCli(porSigla).out, r.out);
}

TEST(CliChave, GerarSorteiaOCodigoNumerico) {
  const auto a = RunCli(kGerar);
  // A code of 0 must behave like no code at all: one is drawn instead of eight zeros being
  // written.
  const auto b = RunCli(Mais(kGerar, {"--codigo", "0"}));
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  // 44 digits and the newline. Asserted first, since the substr calls below rely on that length.
  ASSERT_EQ(a.out.size(), 45u);
  ASSERT_EQ(b.out.size(), 45u);
  EXPECT_EQ(a.out.substr(0, 35), "35181011222333000181650010000001231");
  EXPECT_NE(a.out.substr(35, 8), b.out.substr(35, 8));
  EXPECT_NE(a.out.substr(35, 8), "00000000");
  // Whatever the code drawn, the check digit matches it.
  EXPECT_EQ(RunCli({"chave", "validar", a.out.substr(0, 44)}).out, "válida\n");

  // -2 is the value that does put eight zeros in the key, unlike 0, which asks for a draw.
  const auto zero = RunCli(Mais(kGerar, {"--codigo", "-2"}));
  EXPECT_EQ(zero.out.substr(35, 8), "00000000");
}

TEST(CliChave, ValidarEFormatar) {
  struct Caso {
    std::string chave, saida;
    int codigo;
  };
  // An invalid key is an answer and not a usage error: "inválida" goes to standard output, with
  // exit code 1. Spaces between the groups are accepted.
  const std::vector<Caso> casos = {
      {"35181011222333000181650010000001231123456781", "válida\n", 0},
      {"3518 1011 2223 3300 0181 6500 1000 0001 2311 2345 6781", "válida\n", 0},
      {"35181011222333000181650010000001231123456782", "inválida\n", 1},  // check digit
      {"3518101122233300018165001000000123112345678", "inválida\n", 1},   // 43 digits
      // A CPF emitter (111.444.777-35 then 000): right check digit, no CNPJ.
      {"35181011144477735000650010000001231123456789", "inválida\n", 1},
  };
  for (const auto& c : casos) {
    const auto r = RunCli({"chave", "validar", c.chave});
    EXPECT_EQ(r.out, c.saida) << c.chave;
    EXPECT_EQ(r.exitCode, c.codigo) << c.chave;
  }
  const auto f = RunCli({"chave", "formatar", "35181011222333000181650010000001231123456781"});
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_EQ(f.out, "3518 1011 2223 3300 0181 6500 1000 0001 2311 2345 6781\n");
}

TEST(CliChave, UsoErrado) {
  auto semCnpj = kGerar;
  // Removes positions 6 and 7, --cnpj together with its value, so that the option is missing
  // altogether.
  semCnpj.erase(semCnpj.begin() + 6, semCnpj.begin() + 8);
  auto dataRuim = kGerar;
  dataRuim[5] = "2018-13-01";
  auto ufRuim = kGerar;
  ufRuim[3] = "XX";
  auto numeroRuim = kGerar;
  numeroRuim[12] = "12a";
  auto negativo = kGerar;
  negativo[12] = "-5";
  const std::vector<std::vector<std::string>> casos = {
      {"chave"},
      {"chave", "sortear"},
      {"chave", "validar"},
      {"chave", "formatar", "1", "2"},
      semCnpj,
      dataRuim,
      ufRuim,
      numeroRuim,
      negativo,
      Mais(kGerar, {"--quantidade", "2"}),
  };
  for (const auto& args : casos) {
    const auto r = RunCli(args);
    std::string linha;
    for (const auto& a : args) linha += a + " ";
    EXPECT_EQ(r.exitCode, 2) << linha;
    EXPECT_EQ(r.out, "") << linha;
    // The prefix shows that the chave command itself refused the arguments.
    EXPECT_NE(r.err.find("balcao-cli chave: "), std::string::npos) << linha << r.err;
  }
}

}  // namespace
