// Printing forms of CPF, CNPJ, CEP and telephone numbers.

#include "validators/Formatacao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balcao {
namespace {

struct Caso {
  std::string entrada, saida;
};

TEST(Formatacao, CPFeCNPJ) {
  EXPECT_EQ(FormatarCPF("11144477735"), "111.444.777-35");
  EXPECT_EQ(FormatarCPF("1234567890"), "012.345.678-90");
  EXPECT_EQ(FormatarCPF("111.444.777-35"), "111.444.777-35");
  EXPECT_EQ(FormatarCNPJ("11222333000181"), "11.222.333/0001-81");
  EXPECT_EQ(FormatarCNPJ("6157250000116"), "06.157.250/0001-16");

  const std::vector<Caso> casos = {
      {"", ""},
      {"./-", ""},
      {"11.222.333/0001-81", "11.222.333/0001-81"},
      {"11144477735", "111.444.777-35"},
      {"6157250000116", "615.725.000-01"},  // 13 digits are not a CNPJ: the first 11 as a CPF
      {"123", "000.000.001-23"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarCNPJouCPF(c.entrada), c.saida) << c.entrada;
}

TEST(Formatacao, CEP) {
  const std::vector<Caso> casos = {
      {"01310-100", "01310-100"}, {"13560", "13560-000"},  // five digits: the zeros go on the right
      {"123", "00123-000"},      // fewer than five: left to five, then as five
      {"1310100", "01310-100"},  // six or seven: left to eight
      {"", "00000-000"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarCEP(c.entrada), c.saida) << c.entrada;
  EXPECT_EQ(FormatarCEP(std::int64_t{1310100}), "01310-100");
  EXPECT_EQ(FormatarCEP(std::int64_t{13560}), "13560-000");
}

TEST(Formatacao, Fone) {
  struct CasoFone {
    std::string valor, ddd, saida;
  };
  const std::vector<CasoFone> casos = {
      {"1133334444", "", "(11)3333-4444"},
      {"(011) 3333-4444", "", "(11)3333-4444"},
      {"11 98765-4321", "", "(11)98765-4321"},
      {"0800 123 4567", "", "0800-123-4567"},
      {"98765-4321", "", "98765-4321"},
      {"3333-4444", "", "3333-4444"},
      {"3333-4444", "1699", "(16)3333-4444"},
      {"98765-4321", "16", "(16)98765-4321"},
      {"551133334444", "", "+55(11)3333-4444"},
      {"5511987654321", "", "+55(11)98765-4321"},
      {"55011987654321", "", "+55(11)98765-4321"},  // zeros after the country code go
      {"1080012345", "", "(10)8001-2345"},          // "00" in the middle without a leading 0
      {"000", "", ""},
      {"", "11", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FormatarFone(c.valor, c.ddd), c.saida) << c.valor << " / " << c.ddd;
  }
}

TEST(Formatacao, MascaraNumerica) {
  EXPECT_EQ(FormatarMascaraNumerica("12345", "**-***"), "12-345");
  EXPECT_EQ(FormatarMascaraNumerica(" 45 ", "**-***"), "00-045");
  EXPECT_EQ(FormatarMascaraNumerica("9912345", "**-***"), "12-345");  // extra digits dropped
}

}  // namespace
}  // namespace balcao
