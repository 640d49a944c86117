/*
 * Tests number formatting, parsing, rounding and comparison. The LocaleNumerico tests run twice,
 * once with the classic locale and once with a comma locale, because apart from
 * SeparadorDecimalLocal the results must not depend on the global locale. The remaining tests
 * cover integer reading, rounding, truncation, tolerance and masks without changing the locale.
 */
#include <gtest/gtest.h>

#include <locale>

#include "fiscal/model/UtilNumeros.h"

namespace balcao {
namespace {

// A Brazilian-style locale (comma decimal, point grouping) without relying
// on one being installed.
struct VirgulaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit: groups of three digits.
  std::string do_grouping() const override { return "\3"; }
};

// Runs the body under the given global C++ locale and under the C library's
// pt_BR numeric locale when the machine has one.
class LocaleNumerico : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Starts both runs from the same classic state and keeps the previous locale for TearDown.
    anterior_ = std::locale::global(std::locale::classic());
    if (GetParam()) {
      // The locale owns the facet and deletes it. Being unnamed, it does not change the C
      // library's locale, which is why setlocale is called separately.
      std::locale::global(std::locale(std::locale::classic(), new VirgulaDecimal));
      // Copied into a string because a later setlocale call may overwrite the returned buffer.
      cAnterior_ = std::setlocale(LC_NUMERIC, nullptr);
      std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");  // no harm when missing
    }
  }
  void TearDown() override {
    std::locale::global(anterior_);
    if (!cAnterior_.empty()) std::setlocale(LC_NUMERIC, cAnterior_.c_str());
  }
  std::locale anterior_;
  // Filled only in the comma run; when empty, TearDown has no C setting to put back.
  std::string cAnterior_;
};

TEST_P(LocaleNumerico, SeparatorsFollowTheLocale) {
  // The comma is expected even where pt_BR is missing, as VirgulaDecimal is installed in any case.
  EXPECT_EQ(SeparadorDecimalLocal(), GetParam() ? ',' : '.');
}

// The separator argument alone decides the decimal mark. In a mask, 0 is a digit that must appear
// and # one written only if needed: "0.00##" gives 1.50 for 1.5 and 1.2346 for 1.23456. An empty
// mask gives the short general form.
TEST_P(LocaleNumerico, FloatToStringIsTheSameEverywhere) {
  struct Caso {
    double valor;
    char separador;
    const char* mascara;
    const char* esperado;
  } casos[] = {
      {1234.5, '.', "0.00", "1234.50"},
      {1234.5, '.', ",0.00", "1234.50"},  // grouping removed
      {1234567.891, ',', ",0.00", "1234567,89"},
      {-1234.5, '.', "0.00", "-1234.50"},
      {2.675, '.', "0.00", "2.68"},  // halfway rounds away from zero
      {-2.675, '.', "0.00", "-2.68"},
      {0.125, '.', "0.00", "0.13"},
      {0.5, '.', "0", "1"},
      {-0.001, '.', "0.00", "0.00"},  // no minus sign on a zero
      {1.5, '.', "0.00##", "1.50"},
      {1.23456, '.', "0.00##", "1.2346"},
      {999.995, '.', "0.00", "1000.00"},
      {1.5, '.', "", "1.5"},
      {0.1, ',', "", "0,1"},
      {100, '.', "", "100"},
      {1e20, '.', "", "1e+20"},
  };
  // The 2.675 row is the delicate one: the nearest double lies slightly below it, so rounding the
  // exact binary value would give 2.67 instead of 2.68.
  for (const auto& c : casos)
    EXPECT_EQ(FloatToString(c.valor, c.separador, c.mascara), c.esperado)
        << c.valor << " " << c.mascara;
}

TEST_P(LocaleNumerico, StringToFloatAcceptsPointOrComma) {
  EXPECT_DOUBLE_EQ(StringToFloat("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StringToFloat("1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StringToFloat("  -12,25 "), -12.25);
  EXPECT_DOUBLE_EQ(StringToFloat("+3"), 3.0);
  EXPECT_DOUBLE_EQ(StringToFloat("1,5E3"), 1500.0);
  // Refused are two separators, trailing text, an unfinished exponent, and "inf" and "nan", which
  // strtod would accept.
  for (const char* ruim : {"1.234,5", "", "abc", "1,2,3", "1.5x", "inf", "nan", "-", "1e"}) {
    EXPECT_THROW(StringToFloat(ruim), EConvertError) << ruim;
    EXPECT_DOUBLE_EQ(StringToFloatDef(ruim, -7), -7) << ruim;
  }
  EXPECT_DOUBLE_EQ(StringToFloatDef("2,5", -7), 2.5);
}

// Unlike FloatToString, this keeps the thousands grouping, which the default mask includes; the
// mask "0.000" has none.
TEST_P(LocaleNumerico, FormatFloatBr) {
  EXPECT_EQ(FormatFloatBr(1234.5), "1.234,50");
  EXPECT_EQ(FormatFloatBr(-1234567.5), "-1.234.567,50");
  EXPECT_EQ(FormatFloatBr(12.5, "0.000"), "12,500");
  EXPECT_EQ(FormatFloatBr(0.5, ",0.00"), "0,50");
}

INSTANTIATE_TEST_SUITE_P(PontoEVirgula, LocaleNumerico, ::testing::Values(false, true),
                         [](const auto& caso) { return caso.param ? "virgula" : "ponto"; });

// The one text-to-integer routine: whole text or nothing, never an
// exception, and a value out of range is "not an integer" (stoi threw).
TEST(LerInteiro, TextoInteiroOuNada) {
  // soDigitos also refuses the minus sign, so "-15" is read only when it is false. A plus sign is
  // refused even then. 2147483648 is one above the largest 32-bit int.
  struct Caso {
    const char* texto;
    bool soDigitos;
    std::optional<int> esperado;
  } casos[] = {{"42", false, 42},
               {"007", false, 7},
               {"-15", false, -15},
               {"-15", true, std::nullopt},
               {"", false, std::nullopt},
               {" 1", false, std::nullopt},
               {"1 ", false, std::nullopt},
               {"+1", false, std::nullopt},
               {"12a", false, std::nullopt},
               {"2147483647", false, 2147483647},
               {"2147483648", false, std::nullopt},
               {"99999999999999999999", true, std::nullopt}};
  for (const Caso& c : casos) EXPECT_EQ(LerInteiro(c.texto, c.soDigitos), c.esperado) << c.texto;
  EXPECT_EQ(LerInteiro<long long>("9223372036854775807"), 9223372036854775807LL);
}

// The second argument is a power of ten: -2 rounds to hundredths and 2 to hundreds. For 1250 that
// is 12.5 hundreds, which rounds up to 13 and gives 1300.
TEST(SimpleRoundToEX, HalfAwayFromZero) {
  EXPECT_DOUBLE_EQ(SimpleRoundToEX(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(SimpleRoundToEX(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(SimpleRoundToEX(1.2345, -2), 1.23);
  EXPECT_DOUBLE_EQ(SimpleRoundToEX(-1.236, -2), -1.24);
  EXPECT_DOUBLE_EQ(SimpleRoundToEX(1250, 2), 1300);
}

// A value a hair under a whole number counts as that number, so 2.9999999999 gives 3. Otherwise
// the fraction is cut towards zero, and -2.7 gives -2.
TEST(TruncFix, RemovesNoiseBeforeTruncating) {
  EXPECT_EQ(TruncFix(2.9999999999), 3);
  EXPECT_EQ(TruncFix(2.5), 2);
  EXPECT_EQ(TruncFix(0.1 * 3 * 10), 3);  // 3.0000000000000004
  EXPECT_EQ(TruncFix(-2.7), -2);
}

// The sign follows the first argument: -1 when it is the smaller by more than the tolerance, 1
// when it is the larger.
TEST(ComparaValor, WithinTolerance) {
  EXPECT_EQ(ComparaValor(10.0, 10.005, 0.01), 0);
  EXPECT_EQ(ComparaValor(10.0, 10.02, 0.01), -1);
  EXPECT_EQ(ComparaValor(10.02, 10.0, 0.01), 1);
  EXPECT_EQ(ComparaValor(10.0, 10.01, 0.01), 0);  // not greater than the tolerance
}

TEST(FloatMask, Forms) {
  EXPECT_EQ(FloatMask(2, false), "0.00");
  EXPECT_EQ(FloatMask(2, true), ",0.00");
  // With no decimals, or a negative count, the mask is a bare "0" and the grouping flag has no
  // effect.
  EXPECT_EQ(FloatMask(0, true), "0");
  EXPECT_EQ(FloatMask(-1, false), "0");
}

}  // namespace
}  // namespace balcao
