/*
 * Works out the UTC offset of a state at a given moment, and the present time under it. GetUTC
 * picks its source by the mode of the TTimeZoneConf it is handed: the system, the stored text, or
 * lists of states corrected by IsHorarioDeVerao. The summer-time limits rest on the third Sunday
 * of a month and on Easter, from which carnival is counted back. To store a manual offset,
 * SetModoDeteccao must come before SetTimeZoneStr, as the other modes discard the text.
 */
#include "fiscal/model/TimeZone.h"

#include <cstdio>
#include <ctime>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

std::string GetUTCSistema() {
  const std::time_t agora = std::time(nullptr);
  std::tm local{};
  localtime_r(&agora, &local);
  // Seconds east of UTC: -10800 gives the sign '-', then 180 minutes, then "-03:00". The sign is
  // taken before the value is made positive, so an offset of under one hour keeps it.
  long segundos = local.tm_gmtoff;
  const char sinal = segundos < 0 ? '-' : '+';
  if (segundos < 0) segundos = -segundos;
  const long minutos = segundos / 60;
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%c%02ld:%02ld", sinal, minutos / 60, minutos % 60);
  return buffer;
}

void TTimeZoneConf::SetModoDeteccao(TTimeZoneModoDeteccao modo) {
  FModoDeteccao = modo;
  if (modo != TTimeZoneModoDeteccao::tzManual)
    FTimeZoneStr.clear();
  else if (FTimeZoneStr.empty())
    FTimeZoneStr = GetUTCSistema();
}

void TTimeZoneConf::SetTimeZoneStr(const std::string& valor) {
  if (valor == FTimeZoneStr) return;
  if (FModoDeteccao != TTimeZoneModoDeteccao::tzManual) {
    FTimeZoneStr.clear();
    return;
  }
  if (Trim(valor).empty()) {
    FTimeZoneStr = GetUTCSistema();
    return;
  }
  if (valor.size() != 6) throw EDFeException("Tamanho de TimeZone deve ser 6. Ex: -03:00");
  if (valor[0] != '+' && valor[0] != '-')
    throw EDFeException("Primeiro caractere deve ser \"+,-\". Ex: -03:00");
  if (valor[3] != ':') throw EDFeException("Quarto caractere deve ser \":\". Ex: -03:00");
  const std::string horas = valor.substr(1, 2);
  int hora = 99;  // non-numeric counts as out of range
  if (StrIsNumber(horas)) hora = (valor[0] == '-' ? -1 : 1) * std::stoi(horas);
  // The sign is already in hora, so -12 is refused and +14 accepted, and the 99 of non-numeric
  // text falls above the range.
  if (hora < -11 || hora > 14) throw EDFeException("Hora deve estar entre -11 a +14. Ex: -03:00");
  const std::string minutos = valor.substr(4, 2);
  const int minuto = StrIsNumber(minutos) ? std::stoi(minutos) : -1;
  if (minuto < 0 || minuto > 59) throw EDFeException("Minuto deve estar entre 0 a 59. Ex: -03:00");
  FTimeZoneStr = valor;
}

void TTimeZoneConf::Assign(const TTimeZoneConf& outro) {
  // The fields are copied directly, since SetTimeZoneStr would drop the text if it ran before the
  // mode was set.
  FModoDeteccao = outro.FModoDeteccao;
  FTimeZoneStr = outro.FTimeZoneStr;
}

std::string DateTimeTodh(TDateTime dataHora) {
  return FormatDateTimeBr(dataHora, "yyyy'-'mm'-'dd'T'hh':'nn':'ss");
}

TDateTime GetDataDaPascoa(int ano) {
  const int a = (19 * (ano % 19) + 24) % 30;
  const int b = (2 * (ano % 4) + 4 * (ano % 7) + 6 * a + 5) % 7;
  // a + b counts days after 22 March, and 9 of them reach the 31st, so larger sums fall in April.
  // For 2024, 4 + 5 gives 31 March; for 2019, 29 + 1 gives 21 April.
  if (a + b < 10) return EncodeDate(ano, 3, a + b + 22);
  return EncodeDate(ano, 4, a + b - 9);
}

TDateTime GetDataDoCarnaval(int ano) {
  return GetDataDaPascoa(ano) - 47;
}

namespace {

TDateTime TerceiroDomingo(int ano, int mes) {
  TDateTime dia = EncodeDate(ano, mes, 1);
  while (DayOfWeek(dia) != 1) dia += 1;
  return dia + 14;
}

// The end of the last summer-time season Brazil had.
TDateTime FimDoHorarioDeVerao() {
  return EncodeDate(2019, 2, 17);
}

}  // namespace

TDateTime GetInicioDoHorarioDeVerao(int ano) {
  return TerceiroDomingo(ano, 10);
}

TDateTime GetTerminoDoHorarioDeVerao(int ano) {
  const TDateTime domingo = TerceiroDomingo(ano, 2);
  // When the third Sunday is the one before carnival Tuesday, the end moves on a week: in 2015,
  // from 15 to 22 February.
  if (domingo == GetDataDoCarnaval(ano) - 2) return domingo + 7;
  return domingo;
}

bool IsHorarioDeVerao(const std::string& UF, TDateTime dataHora) {
  static const char* const kEstados[] = {"MT", "MS", "GO", "MG", "ES", "RJ",
                                         "SP", "PR", "SC", "RS", "DF"};
  bool estadoComHorario = false;
  for (const char* uf : kEstados) estadoComHorario = estadoComHorario || UF == uf;
  if (!estadoComHorario) return false;
  // Summer time was abolished after the 2018/2019 season (Decreto 9.772/2019),
  // which ended on 2019-02-17; earlier instants keep the old rule so stored
  // documents keep their meaning.
  if (dataHora > FimDoHorarioDeVerao()) return false;
  int ano, mes, dia;
  DecodeDate(dataHora, ano, mes, dia);
  // A season goes by the year it ends in, so December 2016 is tested against 16 October 2016 to 19
  // February 2017. Both limits are midnights, so the closing Sunday counts only at 00:00.
  if (mes >= 10) ++ano;
  return dataHora >= GetInicioDoHorarioDeVerao(ano - 1) &&
         dataHora <= GetTerminoDoHorarioDeVerao(ano);
}

std::string GetUTC(const std::string& UF, TDateTime dataHora, const TTimeZoneConf& conf) {
  switch (conf.ModoDeteccao()) {
    case TTimeZoneModoDeteccao::tzSistema:
      return GetUTCSistema();
    case TTimeZoneModoDeteccao::tzManual:
      return conf.TimeZoneStr();
    case TTimeZoneModoDeteccao::tzUF:
      break;
  }
  const std::string uf = (UF.empty() || UF == "90" || UF == "91") ? "DF" : UF;
  static const char* const kMenos4[] = {"AM", "RR", "RO", "MT", "MS"};
  static const char* const kMenos3[] = {"AP", "PA", "MA", "PI", "TO", "GO", "CE",
                                        "RN", "PB", "PE", "AL", "SE", "BA", "MG",
                                        "ES", "RJ", "SP", "PR", "SC", "RS", "DF"};
  const bool verao = IsHorarioDeVerao(uf, dataHora);
  for (const char* e : kMenos4)
    if (uf == e) return verao ? "-03:00" : "-04:00";
  for (const char* e : kMenos3)
    if (uf == e) return verao ? "-02:00" : "-03:00";
  if (uf == "AC") return "-05:00";
  // A state found in no list gets this offset instead of an error.
  return "-03:00";
}

TDateTime AgoraNaUF(const std::string& UF, const TTimeZoneConf& conf) {
  if (conf.ModoDeteccao() == TTimeZoneModoDeteccao::tzSistema) return Now();
  const TDateTime utc = UnixToDateTime(static_cast<std::int64_t>(std::time(nullptr)));
  const std::string fuso = GetUTC(UF, utc, conf);
  int horas = 0, minutos = 0;
  if (fuso.size() != 6 || std::sscanf(fuso.c_str() + 1, "%2d:%2d", &horas, &minutos) != 2)
    throw EDFeException("Fuso horário inválido: " + fuso);
  const int sinal = fuso[0] == '-' ? -1 : 1;
  // The sign covers hours and minutes together, and 1440 minutes make one day: "-03:00" moves the
  // time by -0.125.
  return utc + sinal * (horas * 60 + minutos) / 1440.0;
}

}  // namespace balcao
