#pragma once
// State-registration (IE) rules of every state, used by TValidador.

#include <string>

namespace balcao::validadores_detalhe {

// One of the 27 state abbreviations or "EX".
bool UFValida(const std::string& uf);

// Checks a cleaned registration number for a cleaned state abbreviation.
// Returns the error message, empty when the number is valid; `digito`
// receives the check digit(s) computed, when the rules got that far.
std::string ConferirInscricaoEstadual(const std::string& numero, const std::string& uf,
                                      bool ajustarTamanho, bool exibeDigitoCorreto,
                                      std::string& digito);

}  // namespace balcao::validadores_detalhe
