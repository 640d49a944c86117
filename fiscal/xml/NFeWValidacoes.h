#pragma once
// Checks of the import, export and paper-registry numbers that the NF-e
// writer turns into "Conteúdo inválido" alerts. Years are checked against
// the current date of this machine.

#include <string>

namespace balcao {

// DIRE: exactly 12 digits, the first two a year within one year of today.
bool ValidaDIRE(const std::string& numero);
// DI/DSI: 11 or 12 digits (other characters removed), the first 2 or 4,
// digits 2-3 a year within one year of today, the last the modulo-11 digit
// of the others.
bool ValidaDIDSI(const std::string& numero);
// RE: 12 digits, year within one year, positions 10-12 from 001 to 999.
bool ValidaRE(const std::string& numero);
// Drawback: 9 digits (11 digits are cut to positions 3-11), year within two
// years, the ninth the modulo-11 digit of the first eight.
bool ValidaDrawback(const std::string& numero);
// RECOPI: exactly 20 digits; digit 19 the modulo-11 digit of the first 18
// with weights 1 to 18 from the right, digit 20 that of the first 19 with
// weights 1 to 19.
bool ValidaRECOPI(const std::string& numero);

}  // namespace balcao
