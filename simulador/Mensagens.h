#pragma once
// The texts of the authority's result codes, as its official list gives them.

#include <string>

namespace balcao::sim {

// The official text of `cStat`; "Rejeição: código cStat" for a code the
// simulator does not know (a scenario may ask for any code).
std::string Motivo(int cStat);

// Fills the "[marcador:...]" of a text such as 204's "[nRec:999999999999999]"
// with `valor` (appending it when the text has no such mark).
std::string Preencher(const std::string& texto, const std::string& marcador,
                      const std::string& valor);

}  // namespace balcao::sim
