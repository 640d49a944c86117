#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "fiscal/model/DFeUtil.h"

namespace balcao {
namespace {

TEST(ValidarAAMM, Cases) {
  EXPECT_TRUE(ValidarAAMM("1801"));
  EXPECT_TRUE(ValidarAAMM("1812"));
  EXPECT_FALSE(ValidarAAMM("1800"));
  EXPECT_FALSE(ValidarAAMM("1813"));
  EXPECT_FALSE(ValidarAAMM("181"));
  EXPECT_FALSE(ValidarAAMM("18a1"));
}

TEST(ValidarCodigoPais, ListCheckDigitAndInvalid) {
  EXPECT_EQ(ValidarCodigoPais(1058), 1);   // Brazil
  EXPECT_EQ(ValidarCodigoPais(639), 1);    // Argentina, written without its leading zero
  EXPECT_EQ(ValidarCodigoPais(3595), 1);   // listed although its check digit differs
  EXPECT_EQ(ValidarCodigoPais(1504), -1);  // left the table in 2018; its digit differs
  // 1-2-3: 4+6+6 = 16, r = 5, digit 6; not in the table.
  EXPECT_EQ(ValidarCodigoPais(1236), 0);
  EXPECT_EQ(ValidarCodigoPais(1237), -1);
  // 0-0-0 and 0-0-5 give r 0 and 10: r 0 accepts only a final 0.
  EXPECT_EQ(ValidarCodigoPais(0), 0);
  EXPECT_EQ(ValidarCodigoPais(1), -1);
  // Only the last four digits count.
  EXPECT_EQ(ValidarCodigoPais(91058), 1);
}

TEST(ValidarCListServ, Items) {
  for (int codigo : {101, 102, 108, 705, 1401, 1718, 2503, 4001})
    EXPECT_TRUE(ValidarCListServ(codigo)) << codigo;
  for (int codigo : {0, 100, 109, 202, 4002, 4101, 1})
    EXPECT_FALSE(ValidarCListServ(codigo)) << codigo;
}

TEST(ValidarMod, ByLayoutVersion) {
  EXPECT_TRUE(ValidarMod(1, 4.0));
  EXPECT_TRUE(ValidarMod(2, 4.0));
  EXPECT_FALSE(ValidarMod(3, 4.0));
  EXPECT_TRUE(ValidarMod(1, 3.1));
  EXPECT_FALSE(ValidarMod(2, 3.1));
}

TEST(ValidarMunicipio, Cases) {
  struct Caso {
    int codigo;
    bool valido;
  } casos[] = {
      {3550308, true},  {3550309, false}, {9999999, true},  {5300108, true},
      {3304557, true},  {2201919, true},  {2201918, false},  // shares 220191 with a special code
      {3500008, false},                                      // "0000" in positions 3-6
      {9950308, false},                                      // no state 99
      {355030, false},  {0, false},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarMunicipio(c.codigo), c.valido) << c.codigo;
}

TEST(ValidarNumerosEISUF, Cases) {
  EXPECT_TRUE(ValidarNumeros("0123"));
  EXPECT_FALSE(ValidarNumeros(""));
  EXPECT_FALSE(ValidarNumeros("12a"));
  // 1x9 + 3x2 + 9x1 = 24, 24 mod 11 = 2, 11 - 2 = 9: the ninth character.
  EXPECT_TRUE(ValidarISUF("100000039"));
  EXPECT_TRUE(ValidarISUF("1000000399"));  // only the first nine count
  EXPECT_FALSE(ValidarISUF("100000038"));
  EXPECT_FALSE(ValidarISUF("10000003"));  // fewer than nine digits
  // Nine digits once cleaned, but the first nine characters do not convert.
  EXPECT_FALSE(ValidarISUF("1.00000039"));
  // 1x9 + 1x1 = 10, 10 mod 11 = 10, 11 - 10 = 1.
  EXPECT_TRUE(ValidarISUF("100000001"));
}

TEST(ValidarCodigoPais, ListedCodesThatBreakTheCheckDigit) {
  // These are in the table although their fourth digit is not the check
  // digit; only the list keeps them valid.
  for (int cPais : {153, 420, 3595, 4985, 5780, 7370, 7600})
    EXPECT_EQ(ValidarCodigoPais(cPais), 1) << cPais;
  // The same first three digits with another fourth digit are invalid.
  for (int cPais : {1505, 3596, 7371}) EXPECT_EQ(ValidarCodigoPais(cPais), -1) << cPais;
}

TEST(ValidarCodigoPais, EveryCodeOfTheLayoutTable) {
  std::ifstream tabela(std::string(BALCAO_SHARED_DIR) + "/reference/paises/paises_cpais.csv");
  ASSERT_TRUE(tabela) << "tabela de países não encontrada";
  std::string linha;
  std::getline(tabela, linha);  // header
  int codigos = 0;
  while (std::getline(tabela, linha)) {
    if (linha.empty()) continue;
    EXPECT_EQ(ValidarCodigoPais(std::stoi(linha.substr(0, linha.find(';')))), 1) << linha;
    ++codigos;
  }
  EXPECT_EQ(codigos, 249);
  // A code that ended in 2018 is no longer listed (0477, Netherlands
  // Antilles); only its check digit still matches.
  EXPECT_EQ(ValidarCodigoPais(477), 0);
}

TEST(TextoDFe, PaddingNumbersAndLists) {
  struct CasoZeros {
    std::int64_t numero;
    int tamanho;
    const char* esperado;
  } zeros[] = {
      {1058, 4, "1058"}, {58, 4, "0058"}, {91058, 4, "1058"},  // keeps the rightmost digits
      {-5, 3, "0-5"},    {7, 0, ""},
  };
  for (const auto& c : zeros)
    EXPECT_EQ(DFeUtil::IntToStrZero(c.numero, c.tamanho), c.esperado) << c.numero;

  struct CasoNro {
    bool corrigir;
    const char* numero;
    const char* esperado;
  } nros[] = {
      {true, "7", "007"},     {true, " 42 ", "042"}, {true, "123", "123"}, {true, "12A", "12A"},
      {true, " 1/2 ", "1/2"}, {false, " 7 ", "7"},   {true, "", ""},
  };
  for (const auto& c : nros)
    EXPECT_EQ(ExecutarAjusteTagNro(c.corrigir, c.numero), c.esperado) << c.numero;

  EXPECT_TRUE(SubStrEmSubStr("infNFe versao", "det|infNFe"));
  EXPECT_FALSE(SubStrEmSubStr("NFe", "det|infNFe"));
  EXPECT_FALSE(SubStrEmSubStr("qualquer", "||"));  // empty entries never match
  EXPECT_EQ(RetornarPosEx("a", "banana", 1), 2);
  EXPECT_EQ(RetornarPosEx("a", "banana", 3), 4);
  EXPECT_EQ(RetornarPosEx("x", "banana", 1), 0);
  EXPECT_EQ(RetornarPosEx("a", "banana", 9), 0);
}

TEST(DFeUtilValidadores, WrapTheTaxpayerChecks) {
  EXPECT_TRUE(DFeUtil::ValidarCNPJ("11222333000181"));
  EXPECT_FALSE(DFeUtil::ValidarCNPJ("11222333000182"));
  EXPECT_TRUE(DFeUtil::ValidarCPF("90483926086"));
  EXPECT_FALSE(DFeUtil::ValidarCPF("90483926087"));
  EXPECT_FALSE(DFeUtil::ValidarIE("", "SP"));
}

}  // namespace
}  // namespace balcao
