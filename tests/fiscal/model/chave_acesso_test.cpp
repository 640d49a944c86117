/*
 * Checks the functions that build, validate, format and take apart the 44-character access key of
 * a fiscal document. Key tests start from the worked key kChave or from one that GerarChaveAcesso
 * has just composed, then change a part and look at the verdict. The last character is a check
 * digit that GerarDigito derives from the 43 before it, so an altered body needs a new digit
 * before ValidarChave can judge the altered part. The closing tests cover document number
 * formatting and the state code lookups.
 */
#include <gtest/gtest.h>

#include <set>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DFeException.h"

namespace balcao {
namespace {

// Year and month reach the key as 1810; the day does not appear in it.
const TDateTime kOutubro2018 = EncodeDate(2018, 10, 30);
// From the left: state 35, year and month 1810, CNPJ 11222333000181, model 65, series 001, number
// 000000123, emission type 1, numeric code 12345678, check digit 1. The offsets used below follow
// from this: the CNPJ starts at 6, the model at 20, the number at 25 and the code at 35.
const std::string kChave = "35181011222333000181650010000001231123456781";

TEST(GerarChaveAcesso, ComposesTheWorkedExample) {
  const std::string chave =
      GerarChaveAcesso(35, "11.222.333/0001-81", 1, 65, 12345678, 1, 123, kOutubro2018);
  EXPECT_EQ(chave, kChave);
  EXPECT_TRUE(ValidarChave(chave));
  EXPECT_EQ(FormatarChaveAcesso(chave), "3518 1011 2223 3300 0181 6500 1000 0001 2311 2345 6781");
}

TEST(GerarChaveAcesso, NumericCodeRules) {
  // -2 is the code zero.
  const std::string zero = GerarChaveAcesso(35, "11222333000181", 1, 65, -2, 1, 123, kOutubro2018);
  EXPECT_EQ(zero.substr(35, 8), "00000000");
  EXPECT_TRUE(ValidarChave(zero));

  // 0 and -1 draw a code, never zero, and the check digit follows it.
  std::set<std::string> codigos;
  for (int cNF : {0, -1, 0, -1, 0, 0}) {
    const std::string chave =
        GerarChaveAcesso(35, "11222333000181", 1, 65, cNF, 1, 123, kOutubro2018);
    // Stops the test here on a wrong length, because substr(35, 8) throws on a text shorter than
    // 35 characters.
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_NE(chave.substr(35, 8), "00000000");
    EXPECT_TRUE(ValidarChave(chave)) << chave;
    codigos.insert(chave.substr(35, 8));
  }
  // Six draws that all gave the same eight digits would mean the code is fixed rather than drawn.
  EXPECT_GT(codigos.size(), 1u);

  try {
    GerarChaveAcesso(35, "11222333000181", 1, 65, -3, 1, 123, kOutubro2018);
    FAIL() << "expected EDFeException";
  } catch (const EDFeException& e) {
    EXPECT_STREQ(e.what(), "Código Numérico inválido, Chave não Gerada");
  }
}

TEST(GerarChaveAcesso, CpfEmitterAndOverlongParts) {
  const std::string cpf = GerarChaveAcesso(35, "904.839.260-86", 1, 65, 1, 1, 1, kOutubro2018);
  // The eleven digits of a CPF fill the fourteen CNPJ places from the left, with 000 after them.
  EXPECT_EQ(cpf.substr(6, 14), "90483926086000");
  EXPECT_FALSE(ValidarChave(cpf));  // the key test wants a CNPJ

  // A number longer than its nine places keeps its leftmost digits.
  const std::string longo =
      GerarChaveAcesso(35, "11222333000181", 1, 65, 12345678, 1, 1234567890LL, kOutubro2018);
  EXPECT_EQ(longo.substr(25, 9), "123456789");
  int digito = -1;
  // The digit must belong to the body as cut to nine places, not to the ten-digit number that was
  // passed in.
  ASSERT_TRUE(GerarDigito(digito, longo.substr(0, 43)));
  EXPECT_EQ(longo[43] - '0', digito);
}

// Punctuation is dropped before counting, so the hyphenated text still has 43 digits and gives 1.
// A body of 42 digits and a whole key of 44 are both refused.
TEST(GerarDigito, NeedsExactly43Digits) {
  int digito = -1;
  EXPECT_TRUE(GerarDigito(digito, kChave.substr(0, 43)));
  EXPECT_EQ(digito, 1);
  EXPECT_TRUE(GerarDigito(digito, "3518-1011-2223-3300-0181-6500-1000-0001-2311-2345-678"));
  EXPECT_EQ(digito, 1);
  EXPECT_FALSE(GerarDigito(digito, kChave.substr(0, 42)));
  EXPECT_FALSE(GerarDigito(digito, kChave));
}

// The first 43 digits followed by their right check digit, so only the
// part under test is wrong.
std::string ComDigito(const std::string& corpo) {
  int d = 0;
  // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot be used in
  // a function that returns a string.
  EXPECT_TRUE(GerarDigito(d, corpo));
  return corpo + static_cast<char>('0' + d);
}

TEST(ValidarChave, Cases) {
  // The altered rows keep the body at 43 characters: "351813" plus 37 more, for example, changes
  // nothing but the month. The row ending in "2" goes without ComDigito because the digit itself
  // is what it breaks.
  struct Caso {
    std::string chave;
    bool valida;
    const char* porque;
  } casos[] = {
      {kChave, true, "worked example"},
      {"NFe" + kChave, true, "prefix is not a digit"},
      {FormatarChaveAcesso(kChave), true, "blanks removed"},
      {kChave.substr(0, 43) + "2", false, "wrong check digit"},
      {kChave.substr(0, 43), false, "43 digits"},
      {ComDigito("91" + kChave.substr(2, 41)), true, "federal environment code"},
      {ComDigito("99" + kChave.substr(2, 41)), false, "bad state"},
      {ComDigito("351813" + kChave.substr(6, 37)), false, "month 13"},
      {ComDigito("351800" + kChave.substr(6, 37)), false, "month 00"},
      {ComDigito("35181011222333000182" + kChave.substr(20, 23)), false, "bad CNPJ"},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarChave(c.chave), c.valida) << c.porque;
}

// The check digit of a key body, written out apart from the library: each
// character weighs its ASCII code minus 48, weights 2 to 9 from the right.
int DigitoIndependente(const std::string& corpo) {
  int soma = 0, peso = 2;
  for (auto it = corpo.rbegin(); it != corpo.rend(); ++it) {
    // In this weighing the letter A counts 65 - 48 = 17, while the digits keep their own value.
    soma += (static_cast<unsigned char>(*it) - 48) * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  // For the body of kChave the sum is 505, which leaves 10 when divided by 11, so the digit is 11
  // - 10 = 1. Remainders 0 and 1 would give 11 and 10, which do not fit one place, and become 0.
  return soma % 11 < 2 ? 0 : 11 - soma % 11;
}

// A CNPJ may carry letters in its first twelve places, while its two check digits and the model
// must stay numeric. Punctuation and lower case in the input lead to the same key.
TEST(ChaveAlfanumerica, ComposicaoDigitoValidacaoEPartes) {
  const std::string chave =
      GerarChaveAcesso(35, "12.ABC.345/01DE-35", 1, 65, 12345678, 1, 123, kOutubro2018);
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(0, 20),
            "351810"
            "12ABC34501DE35");
  EXPECT_EQ(chave[43] - '0', DigitoIndependente(chave.substr(0, 43)));
  int digito = -1;
  ASSERT_TRUE(GerarDigito(digito, chave.substr(0, 43)));
  EXPECT_EQ(digito, chave[43] - '0');
  EXPECT_EQ(GerarChaveAcesso(35, "12abc34501de35", 1, 65, 12345678, 1, 123, kOutubro2018), chave);

  // The wrong digit is made by adding one modulo 10, so it differs from the right one and is still
  // a single digit, 9 turning into 0.
  struct Caso {
    std::string chave;
    bool valida;
    const char* porque;
  } casos[] = {
      {chave, true, "letters in the CNPJ"},
      {"NFe" + chave, true, "Id prefix"},
      {FormatarChaveAcesso(chave), true, "groups of four"},
      {chave.substr(0, 43) + static_cast<char>('0' + (chave[43] - '0' + 1) % 10), false,
       "wrong check digit"},
      {ComDigito(chave.substr(0, 18) + "3A" + chave.substr(20, 23)), false,
       "letter in the CNPJ's check digits"},
      {ComDigito(chave.substr(0, 20) + "6A" + chave.substr(22, 21)), false, "letter in the model"},
      {ComDigito(chave.substr(0, 6) + "12ABC34501DE36" + chave.substr(20, 23)), false,
       "CNPJ check digit wrong"},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarChave(c.chave), c.valida) << c.porque;

  EXPECT_EQ(ExtrairUFChaveAcesso(chave), 35);
  EXPECT_EQ(ExtrairModeloChaveAcesso(chave), "65");
  EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(chave), 1);
  EXPECT_EQ(ExtrairCodigoChaveAcesso(chave), 12345678);
  // The prefix has to go while the letters of the CNPJ stay, so keeping digits alone would not do
  // here.
  EXPECT_EQ(CaracteresDaChave("NFe" + chave), chave);
  EXPECT_EQ(FormatarChaveAcesso(chave).substr(0, 24), "3518 1012 ABC3 4501 DE35");
}

// The state, model and emission type extractors answer 0 or an empty text for a key that fails.
// Replacing the final 1 of kChave by 0 is enough for that, even though the part asked for is
// intact.
TEST(ExtrairDaChave, Parts) {
  EXPECT_EQ(ExtrairUFChaveAcesso(kChave), 35);
  EXPECT_EQ(ExtrairUFChaveAcesso("ab"), 0);
  EXPECT_EQ(ExtrairModeloChaveAcesso(kChave), "65");
  EXPECT_EQ(ExtrairModeloChaveAcesso(kChave.substr(0, 43) + "0"), "");
  EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(kChave), 1);
  EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(kChave.substr(0, 43) + "0"), 0);
  EXPECT_EQ(ExtrairCodigoChaveAcesso(kChave), 12345678);
  const std::string comZeros =
      GerarChaveAcesso(35, "11222333000181", 1, 65, 42, 9, 123, kOutubro2018);
  // The code sits in the key as 00000042 and comes back as a number, without its leading zeros.
  EXPECT_EQ(ExtrairCodigoChaveAcesso(comZeros), 42);
  EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(comZeros), 9);
  EXPECT_EQ(ExtrairDigitoChaveAcesso(kChave), 1);
}

TEST(FormatarNumeroDocumentoFiscal, GroupsOfThree) {
  EXPECT_EQ(FormatarNumeroDocumentoFiscal("123"), "000.000.123");
  EXPECT_EQ(FormatarNumeroDocumentoFiscal("987654321"), "987.654.321");
}

// Codes 90 and 91 both lead to DF, so going from code to state and back need not return the same
// code.
TEST(CodigosUF, Lookups) {
  EXPECT_EQ(CodigoParaUF(35), "SP");
  EXPECT_EQ(CodigoParaUF(90), "DF");
  EXPECT_EQ(CodigoParaUF(91), "DF");
  EXPECT_EQ(CodigoParaUF(99), "");
  EXPECT_EQ(UFparaCodigo("SP"), 35);
  EXPECT_EQ(UFparaCodigo("AC"), 12);
  // EX is a valid state text with no code of its own, so it gives 0 just like the unknown XX.
  // ValidarUF is what tells the two apart.
  EXPECT_EQ(UFparaCodigo("EX"), 0);
  EXPECT_EQ(UFparaCodigo("XX"), 0);
  EXPECT_TRUE(ValidarCodigoUF(17));
  EXPECT_TRUE(ValidarCodigoUF(91));
  EXPECT_FALSE(ValidarCodigoUF(20));
  EXPECT_TRUE(ValidarUF("EX"));
  EXPECT_TRUE(ValidarUF("TO"));
  EXPECT_FALSE(ValidarUF("XX"));
}

}  // namespace
}  // namespace balcao
