/*
 * Turns Documento into one check digit: a weighted sum from the right, reduced modulo 11 or 10.
 * The caller sets the public fields, runs Calcular and reads the result fields. Calcular leaves
 * the settings alone, so a second digit needs only a new Documento.
 */
#include "validators/CalcDigito.h"

#include <algorithm>

#include "validators/CaracteresCNPJ.h"

namespace balcao {

void TCalcDigito::Calcular() {
  const int menor = std::min(MultiplicadorInicial, MultiplicadorFinal);
  const int maior = std::max(MultiplicadorInicial, MultiplicadorFinal);
  const int passo = MultiplicadorFinal < MultiplicadorInicial ? -1 : 1;
  // A start outside the limits, such as the default 0 against 2 to 9, falls back to
  // MultiplicadorInicial.
  int mult = (MultiplicadorAtual >= menor && MultiplicadorAtual <= maior) ? MultiplicadorAtual
                                                                          : MultiplicadorInicial;
  SomaDigitos = 0;
  for (auto it = Documento.rbegin(); it != Documento.rend(); ++it) {
    const int valor = Alfanumerico                 ? ValorCaractereCNPJ(*it)
                      : (*it >= '0' && *it <= '9') ? *it - '0'
                                                   : 0;
    int produto = valor * mult;
    // Modulo 10 sums the digits of a two-digit product: 9 times 2 is 18 and counts as 9.
    if (FormulaDigito == TCalcDigFormula::frModulo10 && produto > 9) {
      produto = produto / 10 + produto % 10;
    }
    SomaDigitos += produto;
    mult += passo;
    if (mult < menor || mult > maior) mult = MultiplicadorInicial;
  }
  switch (FormulaDigito) {
    case TCalcDigFormula::frModulo11:
      ModuloFinal = SomaDigitos % 11;
      // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0. A
      // sum of 24 leaves 2 and gives 9.
      DigitoFinal = ModuloFinal > 1 ? 11 - ModuloFinal : 0;
      break;
    case TCalcDigFormula::frModulo10PIS:
      ModuloFinal = SomaDigitos % 11;
      DigitoFinal = 11 - ModuloFinal;
      if (DigitoFinal > 9) DigitoFinal = 0;
      break;
    case TCalcDigFormula::frModulo10:
      ModuloFinal = SomaDigitos % 10;
      DigitoFinal = 10 - ModuloFinal;
      if (DigitoFinal > 9) DigitoFinal = 0;
      break;
  }
}

void TCalcDigito::CalculoPadrao() {
  MultiplicadorInicial = 2;
  MultiplicadorFinal = 9;
  MultiplicadorAtual = 0;
  FormulaDigito = TCalcDigFormula::frModulo11;
  Alfanumerico = false;
}

}  // namespace balcao
