/*
 * Accepts or rejects customs and paper-registry numbers by their form alone. Length is tested
 * before a number is cut by position, which keeps the later substr and index calls in range. The
 * year test reads the clock, so a number that passes now can fail in a later year, while the check
 * digits depend on the number alone.
 */
#include "fiscal/xml/NFeWValidacoes.h"

#include <cstdlib>

#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/Validador.h"

namespace balcao {

namespace {

// A two-digit year (as in the numbers) within `tolerancia` years of today.
bool AnoProximo(const std::string& doisDigitos, int tolerancia) {
  if (doisDigitos.size() != 2 || !StrIsNumber(doisDigitos)) return false;
  // The century is fixed: "25" becomes 2025, which with a tolerance of 1 passes from 2024 to 2026.
  const int ano = 2000 + LerInteiro(doisDigitos).value_or(0);
  return std::abs(ano - YearOf(Now())) <= tolerancia;
}

bool DigitoConfere(const std::string& corpo, char digito, int peso = 2, int base = 9) {
  return Modulo11(corpo, peso, base) == std::string(1, digito);
}

}  // namespace

bool ValidaDIRE(const std::string& numero) {
  return numero.size() == 12 && StrIsNumber(numero) && AnoProximo(numero.substr(0, 2), 1);
}

bool ValidaDIDSI(const std::string& numero) {
  const std::string d = OnlyNumber(numero);
  if (d.size() != 11 && d.size() != 12) return false;
  if (d[0] != '2' && d[0] != '4') return false;
  if (!AnoProximo(d.substr(1, 2), 1)) return false;
  return DigitoConfere(d.substr(0, d.size() - 1), d.back());
}

bool ValidaRE(const std::string& numero) {
  if (numero.size() != 12 || !StrIsNumber(numero)) return false;
  if (!AnoProximo(numero.substr(0, 2), 1)) return false;
  const int seq = LerInteiro(numero.substr(9, 3)).value_or(0);
  return seq >= 1 && seq <= 999;
}

bool ValidaDrawback(const std::string& numero) {
  std::string d = numero;
  // Characters 1-2 are dropped first, so the year is then read from characters 3-4 of the
  // original.
  if (d.size() == 11) d = d.substr(2, 9);
  if (d.size() != 9 || !StrIsNumber(d)) return false;
  if (!AnoProximo(d.substr(0, 2), 2)) return false;
  return DigitoConfere(d.substr(0, 8), d[8]);
}

bool ValidaRECOPI(const std::string& numero) {
  if (numero.size() != 20 || !StrIsNumber(numero)) return false;
  // Digit 19 is also part of the body from which digit 20 is computed.
  return DigitoConfere(numero.substr(0, 18), numero[18], 1, 18) &&
         DigitoConfere(numero.substr(0, 19), numero[19], 1, 19);
}

}  // namespace balcao
