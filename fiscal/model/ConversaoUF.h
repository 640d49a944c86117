#pragma once
// The 27 federative units with their IBGE codes.

#include <string>

namespace balcao {

// The abbreviation of the state with this IBGE code ("SP" for 35); empty for
// an unknown code.
std::string CUFtoUF(int codigo);

}  // namespace balcao
