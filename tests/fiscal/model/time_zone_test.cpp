/*
 * Checks the Brazilian summer-time calendar, the UTC offset chosen for a state and moment, the
 * current time in a state, and the text form of a date and time. Expected values are fixed except
 * where the machine's own clock or offset is the reference. Tests that need a setting use the
 * fixture's conf and choose a detection mode first, because the mode decides whether the offset
 * comes from the state, the machine or a stored text. The order matters for manual mode: an offset
 * text set before the switch is not kept.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/TimeZone.h"

namespace balcao {
namespace {

// Each test has its own setting: there is no process-wide one.
class TimeZoneTest : public ::testing::Test {
 protected:
  TTimeZoneConf conf;
};

// Carnival Tuesday falls 47 days before Easter: 1 April 2018 less 47 days is 13 February. Summer
// time starts on October's third Sunday (1, 8, 15 October 2017) and ends on February's third (4,
// 11, 18 February 2018), unless that is carnival Sunday.
TEST_F(TimeZoneTest, EasterCarnivalAndDaylightSavingLimits) {
  EXPECT_EQ(GetDataDaPascoa(2018), EncodeDate(2018, 4, 1));
  EXPECT_EQ(GetDataDoCarnaval(2018), EncodeDate(2018, 2, 13));
  EXPECT_EQ(GetTerminoDoHorarioDeVerao(2018), EncodeDate(2018, 2, 18));
  EXPECT_EQ(GetInicioDoHorarioDeVerao(2017), EncodeDate(2017, 10, 15));
  // 2012: carnival Tuesday 21 February, so carnival Sunday is the 19th,
  // February's third Sunday: the end moves to the 26th.
  EXPECT_EQ(GetDataDoCarnaval(2012), EncodeDate(2012, 2, 21));
  EXPECT_EQ(GetTerminoDoHorarioDeVerao(2012), EncodeDate(2012, 2, 26));
  EXPECT_EQ(GetDataDaPascoa(2019), EncodeDate(2019, 4, 21));
}

// Both limits count as inside: the start day is summer time from 00:00, and so is the end instant,
// 00:00 of the end day, but not the minute after it. The state must also take part, so BA and AM
// are false on the same January day that is true for SP.
TEST_F(TimeZoneTest, IsHorarioDeVerao) {
  struct Caso {
    const char* uf;
    TDateTime quando;
    bool verao;
  } casos[] = {
      {"SP", EncodeDate(2018, 1, 10), true},
      {"SP", EncodeDate(2018, 2, 18), true},  // the end day itself at 00:00
      {"SP", EncodeDateTime(2018, 2, 18, 10, 0, 0, 0), false},
      {"SP", EncodeDate(2018, 3, 10), false},
      {"SP", EncodeDate(2017, 10, 14), false},
      {"SP", EncodeDate(2017, 10, 15), true},
      {"SP", EncodeDate(2017, 12, 25), true},
      {"RJ", EncodeDate(2012, 2, 22), true},  // carnival year: still summer time
      {"RJ", EncodeDate(2012, 2, 27), false},
      {"BA", EncodeDate(2018, 1, 10), false},
      {"AM", EncodeDate(2018, 1, 10), false},
      // Summer time ended for good with the 2018/2019 season.
      {"SP", EncodeDateTime(2019, 2, 16, 23, 0, 0, 0), true},
      {"SP", EncodeDate(2019, 2, 17), true},  // the last end, at 00:00
      {"SP", EncodeDateTime(2019, 2, 17, 0, 1, 0, 0), false},
      {"SP", EncodeDate(2019, 11, 10), false},
      {"RS", EncodeDate(2020, 1, 10), false},
      {"DF", EncodeDateTime(2026, 12, 15, 10, 30, 0, 0), false},
      {"MT", EncodeDate(2027, 2, 1), false},
  };
  // The row of 10 November 2019 guards the cut-off: October's third Sunday had passed, so the
  // calendar rule alone would answer true.
  for (const auto& c : casos)
    EXPECT_EQ(IsHorarioDeVerao(c.uf, c.quando), c.verao) << c.uf << " " << c.quando;
}

// Summer time adds one hour to a state's standard offset: MT goes from -04:00 to -03:00 in January
// 2018, while AC, which has none, stays at -05:00. An empty state and "91" get the same January
// offset as SP; "XX" gets -03:00, with no summer hour.
TEST_F(TimeZoneTest, GetUTCByState) {
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  const TDateTime janeiro = EncodeDate(2018, 1, 10), marco = EncodeDate(2018, 3, 10);
  struct Caso {
    const char* uf;
    TDateTime quando;
    const char* offset;
  } casos[] = {
      {"SP", janeiro, "-02:00"},
      {"SP", marco, "-03:00"},
      {"AM", janeiro, "-04:00"},
      {"AM", marco, "-04:00"},
      {"MT", janeiro, "-03:00"},
      {"MS", marco, "-04:00"},
      {"AC", janeiro, "-05:00"},
      {"AC", marco, "-05:00"},
      {"BA", janeiro, "-03:00"},
      {"", janeiro, "-02:00"},
      {"91", janeiro, "-02:00"},
      {"XX", janeiro, "-03:00"},
      {"SP", EncodeDateTime(2026, 12, 15, 10, 30, 0, 0), "-03:00"},
      {"MS", EncodeDate(2025, 1, 10), "-04:00"},
      {"DF", EncodeDate(2019, 12, 1), "-03:00"},
  };
  for (const auto& c : casos) EXPECT_EQ(GetUTC(c.uf, c.quando, conf), c.offset) << c.uf;
}

TEST_F(TimeZoneTest, SystemAndManualModes) {
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
  const std::string sistema = GetUTCSistema();
  // Must be fatal, because the next check indexes into the text.
  ASSERT_EQ(sistema.size(), 6u);
  EXPECT_TRUE(sistema[0] == '+' || sistema[0] == '-');
  // By state AC would give -05:00; in this mode the state is ignored.
  EXPECT_EQ(GetUTC("AC", EncodeDate(2018, 1, 10), conf), sistema);

  // Entering manual mode fills in the system offset; a text is then kept.
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  EXPECT_EQ(conf.TimeZoneStr(), sistema);
  conf.SetTimeZoneStr("+05:30");
  EXPECT_EQ(GetUTC("SP", EncodeDate(2018, 1, 10), conf), "+05:30");
  // Blank text is not rejected as a malformed offset; it brings the system offset back.
  conf.SetTimeZoneStr("  ");
  EXPECT_EQ(conf.TimeZoneStr(), sistema);

  // Leaving manual mode forgets it, and outside it nothing is stored.
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  EXPECT_EQ(conf.TimeZoneStr(), "");
  conf.SetTimeZoneStr("-03:00");
  EXPECT_EQ(conf.TimeZoneStr(), "");
}

// The present moment in a state's wall clock: UTC moved by the state's
// offset, whatever zone the machine runs in; the machine's clock in
// tzSistema.
TEST_F(TimeZoneTest, AgoraNaUFSegueOFusoDoEstado) {
  // TDateTime counts days, so an hour is 1/24 and a minute 1/1440. The tolerance absorbs the
  // whole-second precision of std::time and the time that passes between the clock readings.
  const double minuto = 1.0 / 1440;
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzUF);
  const TDateTime utc = UnixToDateTime(std::time(nullptr));
  EXPECT_NEAR(AgoraNaUF("SP", conf), utc - 3.0 / 24, minuto);
  EXPECT_NEAR(AgoraNaUF("AC", conf), utc - 5.0 / 24, minuto);
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZoneStr("+05:30");
  EXPECT_NEAR(AgoraNaUF("SP", conf), utc + 5.5 / 24, minuto);
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzSistema);
  EXPECT_NEAR(AgoraNaUF("SP", conf), Now(), minuto);
}

// The first check to fail gives the message. "-3:00" has no colon in fourth place either, yet the
// length is reported; "03:00x" has six characters, so it gets past the length and fails on its
// sign before the colon is looked at.
TEST_F(TimeZoneTest, ManualOffsetIsChecked) {
  conf.SetModoDeteccao(TTimeZoneModoDeteccao::tzManual);
  conf.SetTimeZoneStr("-03:00");
  struct Caso {
    const char* valor;
    const char* mensagem;
  } casos[] = {
      {"-3:00", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
      {"03:00x", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
      {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
      {"-12:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
      {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
      {"-ab:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
      {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
  };
  for (const auto& c : casos) {
    try {
      conf.SetTimeZoneStr(c.valor);
      // Reached only when the setter does not throw; it records the failure and lets the remaining
      // rows run.
      ADD_FAILURE() << c.valor << " was accepted";
    } catch (const EDFeException& e) {
      EXPECT_STREQ(e.what(), c.mensagem) << c.valor;
    }
    EXPECT_EQ(conf.TimeZoneStr(), "-03:00") << "old value kept after " << c.valor;
  }
  conf.SetTimeZoneStr("+14:00");
  EXPECT_EQ(conf.TimeZoneStr(), "+14:00");
  // The lower bound applies to the hour alone, so the 59 minutes beyond -11:00 are accepted.
  conf.SetTimeZoneStr("-11:59");
  EXPECT_EQ(conf.TimeZoneStr(), "-11:59");
}

TEST_F(TimeZoneTest, DateTimeTodh) {
  // Milliseconds are dropped, not rounded: 9.600 seconds is written as 09.
  EXPECT_EQ(DateTimeTodh(EncodeDateTime(2018, 10, 30, 14, 5, 9, 600)), "2018-10-30T14:05:09");
  EXPECT_EQ(DateTimeTodh(EncodeDate(2001, 1, 2)), "2001-01-02T00:00:00");
}

}  // namespace
}  // namespace balcao
