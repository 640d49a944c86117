#pragma once
// Texts of vehicle and weapon codes printed on the document.

#include <string>
#include <string_view>

#include "fiscal/model/ConversaoItens.h"

namespace balcao {

// "1-ACABADO", "2-INACABADO", "3-SEMI-ACABADO".
std::string VeiculosCondicaoStr(TCondicaoVeiculo condicao);
// "1-VENDA CONCESSIONÁRIA", "2-FAT. DIRETO CONS. FINAL", "3-VENDA DIRETA", "0-OUTROS".
std::string VeiculosTipoOperStr(TTipoOperacao tipo);
// "0-USO PERMITIDO", "1-USO RESTRITO".
std::string ArmaTipoStr(TTipoArma tipo);
// "R" -> "R-REMARCADO", "N" -> "N-NORMAL", anything else "NÃO DEFINIDA".
std::string VeiculosVinStr(std::string_view vin);

// Integer-keyed texts; an unknown number gives the number followed directly
// by "NÃO DEFINIDO" (restriction, type) or "NÃO DEFINIDA" (species).
std::string VeiculosRestricaoStr(int restricao);
std::string VeiculosEspecieStr(int especie);
std::string VeiculosTipoStr(int tipo);

// Text-keyed texts, keyed by the two-digit code of the XML ("01", "02", ...);
// any other text gives the text followed directly by "NÃO DEFINIDA" (colour)
// or "NÃO DEFINIDO" (fuel).
std::string VeiculosCorDENATRANStr(std::string_view cor);
std::string VeiculosCombustivelStr(std::string_view combustivel);

}  // namespace balcao
