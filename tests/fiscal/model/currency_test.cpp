/*
 * Checks a fixed-point money type that stores a 64-bit integer count of ten-thousandths, so 1.5 is
 * held as 15000. Values enter as doubles, texts, whole numbers or raw counts, and leave as raw
 * counts or as text with four decimals. Wherever digits are lost, a tie goes to the even neighbour
 * unless the caller passes another Arredondamento. Results outside the 64-bit range raise
 * std::overflow_error instead of wrapping.
 */
#include "fiscal/model/Currency.h"

#include <gtest/gtest.h>

#include <limits>

namespace balcao {
namespace {

TEST(Currency, FromDoubleRoundsHalfToEven) {
  // Ties are judged in ten-thousandths: 0.00015 is 1.5 units and goes to 2, 0.00025 is 2.5 units
  // and also goes to 2, and 12.34565 is 123456.5 units and goes to 123456. The binary noise in 0.1
  // + 0.2 lies far below one unit and disappears.
  struct Caso {
    double valor;
    std::int64_t bruto;
  } casos[] = {
      {1.5, 15000},       {0.00005, 0},
      {0.00015, 2},       {-0.00005, 0},
      {-0.00015, -2},     {0.00025, 2},
      {12.34565, 123456}, {0.1 + 0.2, 3000},
      {-7.25, -72500},    {922337203685.4775, 9223372036854775},
  };
  for (const auto& c : casos) EXPECT_EQ(Currency::FromDouble(c.valor).Raw(), c.bruto) << c.valor;
  EXPECT_THROW(Currency::FromDouble(1e300), std::overflow_error);
  // NaN has no integer counterpart and compares false with every bound, so a plain range check
  // could let it through. It is refused with the same exception as a value that is too large.
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), std::overflow_error);
}

TEST(Currency, Text) {
  EXPECT_EQ(Currency::FromRaw(-123400).ToString(), "-12.3400");
  EXPECT_EQ(Currency::FromRaw(5).ToString(), "0.0005");
  // The magnitude of the smallest value does not fit in 64 signed bits, so its text cannot be
  // produced by negating it first.
  EXPECT_EQ(Currency::FromRaw(std::numeric_limits<std::int64_t>::min()).ToString(),
            "-922337203685477.5808");
  // A comma works as the decimal separator just as a point does, but a text holding both, such as
  // "1,234.5" below, is refused; there are no thousands separators.
  EXPECT_EQ(Currency::FromString("12,34").Raw(), 123400);
  EXPECT_EQ(Currency::FromString(" -0.00005 ").Raw(), 0);
  EXPECT_EQ(Currency::FromString("0.00015").Raw(), 2);
  EXPECT_EQ(Currency::FromString("0.000051").Raw(), 1);  // just above the half
  EXPECT_EQ(Currency::FromString("0.00005", Arredondamento::MeioLongeDoZero).Raw(), 1);
  EXPECT_EQ(Currency::FromString("+7").Raw(), 70000);
  for (const char* ruim : {"", "-", "1.2.3", "1,234.5", "abc", "1e3"})
    EXPECT_THROW(Currency::FromString(ruim), std::invalid_argument) << ruim;
  // Well-formed but too large is an overflow_error; a text that is not a number is an
  // invalid_argument.
  EXPECT_THROW(Currency::FromString("99999999999999999999"), std::overflow_error);
}

// Long decimal texts never wrap: every digit counts for the rounding and a
// value past the range is refused, never read as a small one.
TEST(Currency, LongTextIsRoundedOnceOrRefused) {
  struct Caso {
    const char* texto;
    std::int64_t bruto;
  } casos[] = {
      {"3402823669.2093946346337460743176822", 34028236692094},
      {"0.00005000000000000000000000000000001", 1},  // past the half, however far out
      {"0.00005000000000000000000000000000000", 0},  // the half itself: to even
      {"-0.000150000000000000000000000000000000000", -2},
      {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},
      {"000000000000000000000000000000000001.5", 15000},
  };
  for (const auto& c : casos) EXPECT_EQ(Currency::FromString(c.texto).Raw(), c.bruto) << c.texto;
  // "922337203685477.58075" lies half a unit above the largest value. The tie would go to the even
  // neighbour, which is already out of range, so the range has to be checked after rounding.
  for (const char* grande :
       {"3402823669209394.6346337460743176822", "922337203685477.5808", "-922337203685477.5809",
        "922337203685477.58075", "170141183460469231731687303715884105728"})
    EXPECT_THROW(Currency::FromString(grande), std::overflow_error) << grande;
}

TEST(Currency, NegationOfTheSmallestValueIsRefused) {
  const Currency menor = Currency::FromRaw(std::numeric_limits<std::int64_t>::min());
  // In two's complement the smallest value has no positive counterpart: its magnitude is one more
  // than the maximum.
  EXPECT_THROW(-menor, std::overflow_error);
  EXPECT_EQ(-Currency::FromRaw(std::numeric_limits<std::int64_t>::max()),
            Currency::FromRaw(-std::numeric_limits<std::int64_t>::max()));
}

TEST(Currency, ExactArithmetic) {
  const Currency a = Currency::FromString("0.1"), b = Currency::FromString("0.2");
  EXPECT_EQ(a + b, Currency::FromString("0.3"));  // no floating noise
  EXPECT_EQ(b - a - a, Currency(0));
  EXPECT_LT(a, b);
  EXPECT_EQ(-a, Currency::FromString("-0.1"));
  Currency soma;
  // A thousand additions of 0.01 give exactly 10. Currency(10) means ten whole units, unlike
  // FromRaw(10), which is 0.0010.
  for (int i = 0; i < 1000; ++i) soma += Currency::FromString("0.01");
  EXPECT_EQ(soma, Currency(10));
  EXPECT_THROW(Currency::FromRaw(std::numeric_limits<std::int64_t>::max()) + Currency::FromRaw(1),
               std::overflow_error);
}

TEST(Currency, MultiplyAndDivideRoundExplicitly) {
  // 2.5 x 0.0001 = 0.00025: half to even gives 0.0002, away from zero 0.0003.
  const Currency preco = Currency::FromString("2.5"), fator = Currency::FromString("0.0001");
  EXPECT_EQ(preco.Multiply(fator).Raw(), 2);
  EXPECT_EQ(preco.Multiply(fator, Arredondamento::MeioLongeDoZero).Raw(), 3);
  EXPECT_EQ(preco.Multiply(fator, Arredondamento::Truncar).Raw(), 2);
  EXPECT_EQ((-preco).Multiply(fator, Arredondamento::MeioLongeDoZero).Raw(), -3);
  // The quotient is rounded to the nearest unit: 10/3 stops at 3.3333, and -2/3 becomes -0.6667,
  // not -0.6666.
  EXPECT_EQ(Currency(10).Divide(Currency(3)).Raw(), 33333);
  EXPECT_EQ(Currency(-2).Divide(Currency(3)).Raw(), -6667);
  EXPECT_EQ(Currency(1).Divide(Currency(-8)).Raw(), -1250);
  EXPECT_THROW(Currency(1).Divide(Currency(0)), std::domain_error);
  // A product far beyond 64 bits before scaling stays exact.
  const Currency grande = Currency::FromString("900000000000");
  EXPECT_EQ(grande.Multiply(Currency::FromString("0.0001")).ToString(), "90000000.0000");
  EXPECT_THROW(grande.Multiply(grande), std::overflow_error);
}

TEST(Currency, RoundToDecimals) {
  // 2.345 is halfway between 2.34 and 2.35 and goes to the even 2.34, while 2.355 goes to 2.36.
  // Rounding changes the value, not the format, so the text still shows four decimals.
  EXPECT_EQ(Currency::FromString("2.345").Round(2).ToString(), "2.3400");
  EXPECT_EQ(Currency::FromString("2.355").Round(2).ToString(), "2.3600");
  EXPECT_EQ(Currency::FromString("2.345").Round(2, Arredondamento::MeioLongeDoZero).ToString(),
            "2.3500");
  EXPECT_EQ(Currency::FromString("-2.5").Round(0).ToString(), "-2.0000");
}

}  // namespace
}  // namespace balcao
