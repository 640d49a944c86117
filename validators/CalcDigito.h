#pragma once
// Weighted-sum check-digit engine behind the taxpayer-number validators.

#include <string>

namespace balcao {

enum class TCalcDigFormula { frModulo11, frModulo10PIS, frModulo10 };

class TCalcDigito {
 public:
  int MultiplicadorInicial = 2;
  int MultiplicadorFinal = 9;
  // Where the walk starts when it lies between the two limits; read only.
  int MultiplicadorAtual = 0;
  TCalcDigFormula FormulaDigito = TCalcDigFormula::frModulo11;
  std::string Documento;  // the digits; any other character counts as 0
  // Capital letters count as their ASCII code minus 48 (alphanumeric CNPJ).
  bool Alfanumerico = false;

  // Results of the last Calcular.
  int DigitoFinal = 0;
  int SomaDigitos = 0;
  int ModuloFinal = 0;

  // Walks Documento from the right with the multipliers and fills the results.
  void Calcular();
  // Multipliers 2 to 9, MultiplicadorAtual 0, modulo 11, digits only.
  void CalculoPadrao();
};

}  // namespace balcao
