#pragma once
// Date-time text with the state's UTC offset, and the time-zone setting.
// There is no process-wide setting: each writer and component carries its
// own (TNFeW's options, the web services' configuration), so two of them
// can issue side by side.

#include <string>

#include "fiscal/model/DateTime.h"

namespace balcao {

enum class TTimeZoneModoDeteccao { tzSistema, tzUF, tzManual };

class TTimeZoneConf {
 public:
  TTimeZoneModoDeteccao ModoDeteccao() const { return FModoDeteccao; }
  // Leaving tzManual empties TimeZoneStr; entering it with an empty
  // TimeZoneStr fills in the system offset.
  void SetModoDeteccao(TTimeZoneModoDeteccao modo);

  const std::string& TimeZoneStr() const { return FTimeZoneStr; }
  // "±HH:MM"; checked only in tzManual (throws EDFeException and keeps the
  // old value on a bad text). Outside tzManual the stored text is emptied.
  void SetTimeZoneStr(const std::string& valor);

  void Assign(const TTimeZoneConf& outro);

 private:
  TTimeZoneModoDeteccao FModoDeteccao = TTimeZoneModoDeteccao::tzSistema;
  std::string FTimeZoneStr;
};

// "YYYY-MM-DDTHH:NN:SS".
std::string DateTimeTodh(TDateTime dataHora);
// "±HH:MM" for the state at that moment, by the setting's ModoDeteccao().
std::string GetUTC(const std::string& UF, TDateTime dataHora, const TTimeZoneConf& conf);
bool IsHorarioDeVerao(const std::string& UF, TDateTime dataHora);

// Pieces of the daylight-saving rule.
TDateTime GetInicioDoHorarioDeVerao(int ano);   // third Sunday of October
TDateTime GetTerminoDoHorarioDeVerao(int ano);  // third Sunday of February, or a week later
TDateTime GetDataDoCarnaval(int ano);           // carnival Tuesday
TDateTime GetDataDaPascoa(int ano);             // Easter Sunday

// The operating system's current offset from UTC as "±HH:MM".
std::string GetUTCSistema();

// The wall-clock time now in the state, by the setting's ModoDeteccao():
// the machine's own clock in tzSistema, otherwise UTC now moved by the
// offset GetUTC gives, so that a date-time written with that offset is
// the present moment whatever zone the machine runs in.
TDateTime AgoraNaUF(const std::string& UF, const TTimeZoneConf& conf);

}  // namespace balcao
