#pragma once
// Date-times as days since 1899-12-30; the fraction is the time of day.
// A negative value keeps its time of day in the absolute fraction
// (-1.25 is 1899-12-29 06:00). 0 means "not informed" in the fiscal model.

#include <cstdint>

namespace balcao {

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;

bool IsLeapYear(int ano);
int DaysInAMonth(int ano, int mes);

// Calendar fields to a date-time; the Try forms return false for an
// impossible date or time, the plain forms throw std::invalid_argument.
bool TryEncodeDate(int ano, int mes, int dia, TDateTime& resultado);
bool TryEncodeTime(int hora, int minuto, int segundo, int milis, TDateTime& resultado);
bool TryEncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis,
                       TDateTime& resultado);
TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milis);
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milis);

void DecodeDate(TDateTime valor, int& ano, int& mes, int& dia);
// The time of day rounded to the nearest millisecond.
void DecodeTime(TDateTime valor, int& hora, int& minuto, int& segundo, int& milis);
void DecodeDateTime(TDateTime valor, int& ano, int& mes, int& dia, int& hora, int& minuto,
                    int& segundo, int& milis);

int YearOf(TDateTime valor);
int MonthOf(TDateTime valor);
int DayOf(TDateTime valor);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime valor);

TDateTime DateOf(TDateTime valor);  // drops the time of day
TDateTime TimeOf(TDateTime valor);  // keeps only the time of day
TDateTime IncDay(TDateTime valor, int dias);

// The local clock of this machine.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Seconds since 1970-01-01 00:00 (no time zone applied either way).
std::int64_t DateTimeToUnix(TDateTime valor);
TDateTime UnixToDateTime(std::int64_t segundos);

}  // namespace balcao
