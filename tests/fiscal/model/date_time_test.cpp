/*
 * Checks dates held as a double: whole days counted from 30 December 1899, with the time of day as
 * the fraction. Encoding and decoding are checked against known serial numbers, and the results
 * then serve as expected values for the clock, formatting and parsing checks. Invalid input is
 * reported in different ways: a false result, an exception, a caller's default or 0, depending on
 * the function.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"

namespace balcao {
namespace {

TEST(TDateTime, EncodeAndDecode) {
  struct Caso {
    int ano, mes, dia;
    double serial;
  } casos[] = {
      {1899, 12, 30, 0},    {1900, 1, 1, 2},     {1899, 12, 29, -1},      {2018, 10, 30, 43403},
      {2000, 2, 29, 36585}, {1970, 1, 1, 25569}, {9999, 12, 31, 2958465}, {1, 1, 1, -693593},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(EncodeDate(c.ano, c.mes, c.dia), c.serial) << c.ano << "-" << c.mes << "-" << c.dia;
    int a, m, d;
    DecodeDate(c.serial, a, m, d);
    // Packs the date into one number, such as 20181030, so that a single comparison covers year,
    // month and day.
    EXPECT_EQ(a * 10000 + m * 100 + d, c.ano * 10000 + c.mes * 100 + c.dia) << c.serial;
  }
  TDateTime x;
  EXPECT_FALSE(TryEncodeDate(2019, 2, 29, x));
  // 1900 is divisible by 100 but not by 400, so it is not a leap year; 2000 is.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, x));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, x));
  EXPECT_FALSE(TryEncodeDate(2018, 13, 1, x));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, x));
  EXPECT_THROW(EncodeDate(2018, 4, 31), std::invalid_argument);
}

TEST(TDateTime, TimeOfDay) {
  const TDateTime t = EncodeDateTime(2018, 10, 30, 23, 59, 59, 999);
  int h, n, s, ms;
  DecodeTime(t, h, n, s, ms);
  // Packs the time as hhmmsszzz. The last millisecond of the day is where a careless rounding of
  // the fraction would spill into midnight.
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
  EXPECT_EQ(DayOf(t), 30);  // no carry into the next day
  // Half past six on 29 December 1899 is -1.25: the time sits in the
  // absolute fraction.
  const TDateTime negativo = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  EXPECT_DOUBLE_EQ(negativo, -1.25);
  DecodeTime(negativo, h, n, s, ms);
  EXPECT_EQ(h, 6);
  // The day comes from cutting -1.25 towards zero, to -1. Rounding down would give -2, the 28th.
  EXPECT_EQ(DayOf(negativo), 29);
  EXPECT_DOUBLE_EQ(DateOf(t), EncodeDate(2018, 10, 30));
  EXPECT_NEAR(TimeOf(EncodeDateTime(2018, 1, 1, 12, 0, 0, 0)), 0.5, 1e-12);
}

TEST(TDateTime, WeekdayAndClock) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2018, 2, 18)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30 was a Saturday
  // Days before day 0 must wrap backwards: -1 is a Friday, 6, although the remainder of a negative
  // number in C++ is not positive.
  EXPECT_EQ(DayOfWeek(-1), 6);
  const TDateTime agora = Now();
  EXPECT_GT(agora, EncodeDate(2020, 1, 1));
  EXPECT_EQ(Date(), std::floor(agora)) << "unless the test runs across midnight";
  // One whole day plus one second after the Unix epoch: 86400 + 1.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1970, 1, 2, 0, 0, 1, 0)), 86401);
  EXPECT_DOUBLE_EQ(UnixToDateTime(86400), 25570);
}

TEST(UtilDatas, Formatting) {
  const TDateTime t = EncodeDateTime(2018, 3, 5, 7, 8, 9, 10);
  EXPECT_EQ(FormatDateTimeBr(t), "05/03/2018 07:08:09");
  EXPECT_EQ(FormatDateBr(t), "05/03/2018");
  // FormatDateBr drops the time even when the pattern asks for it, hence 00:00 for a moment at
  // 07:08. Pattern letters may be upper or lower case.
  EXPECT_EQ(FormatDateBr(t, "YYYY-MM-DD hh:nn"), "2018-03-05 00:00");
  // "mm" means minutes when it follows the hour, so it prints 08 here, and months elsewhere, as
  // the 03 in "yyyymm" below. "nn" is used for minutes as well.
  EXPECT_EQ(FormatDateTimeBr(t, "d/m/yy h:mm:ss.zzz"), "5/3/18 7:08:09.010");
  EXPECT_EQ(FormatDateTimeBr(t, "yyyymm"), "201803");
  // Text between single quotes is copied as it is; otherwise the "d" of "de" would be read as a
  // day.
  EXPECT_EQ(FormatDateTimeBr(t, "dd 'de' mm"), "05 de 03");
}

TEST(UtilDatas, StringToDateTime) {
  EXPECT_EQ(StringToDateTime(""), 0);
  EXPECT_EQ(StringToDateTime("0"), 0);
  EXPECT_EQ(StringToDateTime("30/10/2018"), EncodeDate(2018, 10, 30));
  EXPECT_EQ(StringToDateTime(" 30/10/2018 14:05:09 "), EncodeDateTime(2018, 10, 30, 14, 5, 9, 0));
  EXPECT_EQ(StringToDateTime("30/10/2018 14:05"), EncodeDateTime(2018, 10, 30, 14, 5, 0, 0));
  EXPECT_EQ(StringToDateTime("2018/10/30", "yyyy/mm/dd"), EncodeDate(2018, 10, 30));
  EXPECT_EQ(StringToDateTime("10/30/2018", "mm/dd/yyyy"), EncodeDate(2018, 10, 30));
  // An hour without minutes is refused, as are impossible dates and a separator that differs from
  // the pattern's.
  for (const char* ruim : {"31/02/2018", "30-10-2018", "30/10/2018 25:00", "x", "30/10/2018 14"}) {
    EXPECT_THROW(StringToDateTime(ruim), EConvertError) << ruim;
    EXPECT_EQ(StringToDateTimeDef(ruim, -1), -1) << ruim;
  }
  // StringToDateTime reads an empty text as 0, but this variant returns the caller's default for
  // it.
  EXPECT_EQ(StringToDateTimeDef("", -1), -1);
}

// StoD does not throw on these bad texts: it gives 0 for them, which is also the serial of 30
// December 1899. Digits are taken as date, date with hours and minutes, or date with seconds; an
// hour alone, as in "2018103025", gives 0.
TEST(UtilDatas, StoD) {
  struct Caso {
    const char* texto;
    TDateTime esperado;
  } casos[] = {
      {"20181030", EncodeDate(2018, 10, 30)},
      {" 20181030140509 ", EncodeDateTime(2018, 10, 30, 14, 5, 9, 0)},
      {"201810301405", EncodeDateTime(2018, 10, 30, 14, 5, 0, 0)},
      {"20181330", 0},
      {"20180230", 0},
      {"2018103025", 0},
      {"", 0},
      {"abcd1030", 0},
  };
  for (const auto& c : casos) EXPECT_EQ(StoD(c.texto), c.esperado) << c.texto;
}

}  // namespace
}  // namespace balcao
