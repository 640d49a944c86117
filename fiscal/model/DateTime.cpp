/*
 * Converts between calendar fields and a TDateTime, a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Encoding checks the fields before computing;
 * the Try functions report a bad one by returning false and the others throw. Decoding goes
 * through Separar, which works in whole milliseconds, so date and time are read from the same
 * rounding.
 */
#include "fiscal/model/DateTime.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace balcao {
namespace {

// Days from 0001-01-01 to 1899-12-30 in the proleptic Gregorian calendar.
constexpr std::int64_t kDeltaDias = 693593;

// Days before January 1 of the year, with one leap day for each fourth year, less the centuries,
// plus every fourth century. Year 1 gives 0.
std::int64_t DiasAteAno(int ano) {
  const std::int64_t y = ano - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool IsLeapYear(int ano) {
  return (ano % 4 == 0) && (ano % 100 != 0 || ano % 400 == 0);
}

int DaysInAMonth(int ano, int mes) {
  static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range has 0 days, and this test also guards the array index.
  if (mes < 1 || mes > 12) return 0;
  return (mes == 2 && IsLeapYear(ano)) ? 29 : kDias[mes - 1];
}

bool TryEncodeDate(int ano, int mes, int dia, TDateTime& resultado) {
  if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1 || dia > DaysInAMonth(ano, mes))
    return false;
  std::int64_t dias = DiasAteAno(ano);
  for (int m = 1; m < mes; ++m) dias += DaysInAMonth(ano, m);
  dias += dia - 1;
  // Subtracting the offset moves day 0 to 1899-12-30, so 1900-01-01 becomes 2. The result is
  // written only on success.
  resultado = static_cast<double>(dias - kDeltaDias);
  return true;
}

bool TryEncodeTime(int hora, int minuto, int segundo, int milis, TDateTime& resultado) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 ||
      milis < 0 || milis > 999)
    return false;
  resultado = ((hora * 3600000.0) + (minuto * 60000.0) + (segundo * 1000.0) + milis) / kMSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis,
                       TDateTime& resultado) {
  // The parts go into locals so that the caller's value stays unchanged if either of them is
  // invalid.
  TDateTime d = 0, t = 0;
  if (!TryEncodeDate(ano, mes, dia, d) || !TryEncodeTime(hora, minuto, segundo, milis, t))
    return false;
  // The fraction is a magnitude even before day 0, so it has to point away from zero: 18:00 on day
  // -1 is -1.75, not -0.25.
  resultado = d < 0 ? d - t : d + t;
  return true;
}

TDateTime EncodeDate(int ano, int mes, int dia) {
  TDateTime r = 0;
  if (!TryEncodeDate(ano, mes, dia, r)) throw std::invalid_argument("Data inválida");
  return r;
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milis) {
  TDateTime r = 0;
  if (!TryEncodeTime(hora, minuto, segundo, milis, r)) throw std::invalid_argument("Hora inválida");
  return r;
}

TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis) {
  TDateTime r = 0;
  if (!TryEncodeDateTime(ano, mes, dia, hora, minuto, segundo, milis, r))
    throw std::invalid_argument("Data e hora inválidas");
  return r;
}

namespace {

// Splits into whole days and milliseconds of the day, carrying a time that
// rounds up to midnight into the next day.
void Separar(TDateTime valor, std::int64_t& dias, std::int64_t& ms) {
  double inteiro = std::trunc(valor);
  // The absolute value makes -1.75 read as 18:00 on day -1, matching the encoder. Rounding hides
  // the tiny errors of a binary fraction, but can produce a full day of 86400000 ms, hence the
  // check that follows.
  ms = std::llround(std::fabs(valor - inteiro) * kMSecsPerDay);
  if (ms >= static_cast<std::int64_t>(kMSecsPerDay)) {
    ms -= static_cast<std::int64_t>(kMSecsPerDay);
    inteiro += valor < 0 ? -1 : 1;
  }
  dias = static_cast<std::int64_t>(inteiro);
}

}  // namespace

void DecodeDate(TDateTime valor, int& ano, int& mes, int& dia) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  std::int64_t n = dias + kDeltaDias;  // days since 0001-01-01
  // Dates before year 1 are reported as all zeros, which YearOf, MonthOf and DayOf pass on.
  if (n < 0) {
    ano = mes = dia = 0;
    return;
  }
  int y = 1;
  // Peels off whole blocks of 400, 100, 4 and 1 years, which have 146097, 36524, 1461 and 365
  // days.
  const std::int64_t n400 = n / 146097;
  n %= 146097;
  y += static_cast<int>(n400 * 400);
  std::int64_t n100 = n / 36524;
  // The last day of a 400-year block divides to 4 although only three full centuries precede it.
  // For 2000-12-31, n is 146096 and 146096 / 36524 is 4; without the cap the year would come out
  // as 2001. The cap on n1 does the same for the last day of a leap year.
  if (n100 == 4) n100 = 3;
  n -= n100 * 36524;
  y += static_cast<int>(n100 * 100);
  const std::int64_t n4 = n / 1461;
  n %= 1461;
  y += static_cast<int>(n4 * 4);
  std::int64_t n1 = n / 365;
  if (n1 == 4) n1 = 3;
  n -= n1 * 365;
  y += static_cast<int>(n1);
  int m = 1;
  // n is now a zero-based day of the year, so the loop ends by December.
  while (n >= DaysInAMonth(y, m)) {
    n -= DaysInAMonth(y, m);
    ++m;
  }
  ano = y;
  mes = m;
  dia = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime valor, int& hora, int& minuto, int& segundo, int& milis) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  hora = static_cast<int>(ms / 3600000);
  minuto = static_cast<int>(ms / 60000 % 60);
  segundo = static_cast<int>(ms / 1000 % 60);
  milis = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime valor, int& ano, int& mes, int& dia, int& hora, int& minuto,
                    int& segundo, int& milis) {
  DecodeDate(valor, ano, mes, dia);
  DecodeTime(valor, hora, minuto, segundo, milis);
}

int YearOf(TDateTime valor) {
  int a, m, d;
  DecodeDate(valor, a, m, d);
  return a;
}

int MonthOf(TDateTime valor) {
  int a, m, d;
  DecodeDate(valor, a, m, d);
  return m;
}

int DayOf(TDateTime valor) {
  int a, m, d;
  DecodeDate(valor, a, m, d);
  return d;
}

int DayOfWeek(TDateTime valor) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  // 1899-12-30 was a Saturday (7).
  std::int64_t r = (dias + 6) % 7;
  // The remainder takes the sign of the dividend in C++. Day -7 gives -1, which becomes 6 and then
  // 7, a Saturday like day 0.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime valor) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  return static_cast<double>(dias);
}

TDateTime TimeOf(TDateTime valor) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  return static_cast<double>(ms) / kMSecsPerDay;
}

TDateTime IncDay(TDateTime valor, int dias) {
  return valor + dias;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // tm_year counts from 1900 and tm_mon from 0. A leap second may arrive as 60, which
  // EncodeDateTime would refuse with an exception, so it is held at 59.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                        static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() {
  return DateOf(Now());
}

TDateTime Time() {
  // Date and Time each read the clock, so calling both around midnight can mix two days. Code that
  // needs both should split a single Now value.
  return TimeOf(Now());
}

std::int64_t DateTimeToUnix(TDateTime valor) {
  std::int64_t dias = 0, ms = 0;
  Separar(valor, dias, ms);
  constexpr std::int64_t kUnixDia = 25569;  // 1970-01-01
  // Milliseconds are dropped, not rounded. No time zone is applied, so 25569.5 gives 43200
  // whatever the local zone is.
  const std::int64_t segundosDoDia = ms / 1000;
  if (dias < 0) return (dias - kUnixDia) * 86400 - segundosDoDia;
  return (dias - kUnixDia) * 86400 + segundosDoDia;
}

TDateTime UnixToDateTime(std::int64_t segundos) {
  return 25569.0 + static_cast<double>(segundos) / 86400.0;
}

}  // namespace balcao
