// The weighted-sum engine: where the multipliers start, wrap and step.

#include "validators/CalcDigito.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace balcao {
namespace {

TEST(CalcDigito, SomaModuloEDigito) {
  struct Caso {
    std::string documento;
    int inicial, final, atual;
    TCalcDigFormula formula;
    int soma, modulo, digito;
  };
  using F = TCalcDigFormula;
  const std::vector<Caso> casos = {
      // 2+3+...+9 then back to 2: 44 + 2 = 46; 46 mod 11 = 2 → 9.
      {"111111111", 2, 9, 0, F::frModulo11, 46, 2, 9},
      // Non-digits count as 0: 1×2 + 0×3 + 1×4.
      {"1A1", 2, 9, 0, F::frModulo11, 6, 6, 5},
      // Starts at MultiplicadorAtual when it lies within the limits: 1×5 + 1×6.
      {"11", 2, 9, 5, F::frModulo11, 11, 0, 0},
      // ... and at MultiplicadorInicial when it does not: 1×2 + 1×3.
      {"11", 2, 9, 12, F::frModulo11, 5, 5, 6},
      // Remainder 1 gives 0 under modulo 11: 6×2 = 12.
      {"6", 2, 9, 0, F::frModulo11, 12, 1, 0},
      // Card-style check: multipliers step down 2, 1, 2, ... and products
      // above 9 add their digits; 7992739871 → 67 → 3.
      {"7992739871", 2, 1, 0, F::frModulo10, 67, 7, 3},
      // A multiple of 10 gives 0, not 10.
      {"5", 2, 1, 0, F::frModulo10, 1, 1, 9},
      {"55", 2, 1, 0, F::frModulo10, 6, 6, 4},
      {"0", 2, 1, 0, F::frModulo10, 0, 0, 0},
      // PIS form: 11 − r, and 0 above 9.
      {"1", 2, 9, 0, F::frModulo10PIS, 2, 2, 9},
      {"", 2, 9, 0, F::frModulo10PIS, 0, 0, 0},
  };
  for (const auto& c : casos) {
    TCalcDigito calc;
    calc.MultiplicadorInicial = c.inicial;
    calc.MultiplicadorFinal = c.final;
    calc.MultiplicadorAtual = c.atual;
    calc.FormulaDigito = c.formula;
    calc.Documento = c.documento;
    calc.Calcular();
    EXPECT_EQ(calc.SomaDigitos, c.soma) << c.documento;
    EXPECT_EQ(calc.ModuloFinal, c.modulo) << c.documento;
    EXPECT_EQ(calc.DigitoFinal, c.digito) << c.documento;
  }
}

TEST(CalcDigito, CalculoPadraoVoltaAosValoresIniciais) {
  TCalcDigito calc;
  calc.MultiplicadorInicial = 3;
  calc.MultiplicadorFinal = 1;
  calc.MultiplicadorAtual = 2;
  calc.FormulaDigito = TCalcDigFormula::frModulo10;
  calc.CalculoPadrao();
  calc.Documento = "111111111";
  calc.Calcular();
  EXPECT_EQ(calc.SomaDigitos, 46);
  EXPECT_EQ(calc.DigitoFinal, 9);
}

}  // namespace
}  // namespace balcao
