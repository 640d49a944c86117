#pragma once
// Date-time text in the Brazilian form, whatever the locale.

#include <string>

#include "fiscal/model/DateTime.h"

namespace balcao {

// Masks: d dd m mm yy yyyy h hh n nn s ss z zzz (m after h means minutes),
// "/" and ":" written as such, text in quotes written as it is.
std::string FormatDateTimeBr(TDateTime valor, const std::string& mascara = "");
std::string FormatDateBr(TDateTime valor, const std::string& mascara = "");
// "0" and "" give 0; throws EConvertError for text that does not convert.
// An empty mask reads day, month, year (the Brazilian short date order).
TDateTime StringToDateTime(const std::string& texto, const std::string& mascara = "");
TDateTime StringToDateTimeDef(const std::string& texto, TDateTime padrao,
                              const std::string& mascara = "");
// "YYYYMMDDhhnnss"; 0 for an impossible date-time.
TDateTime StoD(const std::string& texto);

}  // namespace balcao
