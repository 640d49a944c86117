// Checks of the import, export and paper-registry numbers behind the
// writer's "Conteúdo inválido" alerts (years relative to today).
#include <gtest/gtest.h>

#include "fiscal/xml/NFeWValidacoes.h"
#include "nfew_fixtures.h"

namespace balcao {
namespace {

using namespace teste;

// Gives the two-digit year of five years ago, for example "25" when run in 2030, which is far
// enough from the current year for ValidaDIRE to refuse it.
std::string AnoAntigo() {
  return std::to_string(YearOf(Now()) % 100 - 5);
}

// Joins texts (keeps GCC's -O3 string warnings quiet).
std::string Juntar(std::initializer_list<std::string> partes) {
  std::string r;
  for (const auto& p : partes) r += p;
  return r;
}

// The same number with its last digit changed.
std::string OutroDigito(std::string numero) {
  // A final 9 wraps to 0, and any other digit goes up by one, so 4 becomes 5. The text keeps its
  // length and stays numeric, which leaves the check digit as the only reason to refuse it.
  numero.back() = numero.back() == '9' ? '0' : static_cast<char>(numero.back() + 1);
  return numero;
}

TEST(ValidacoesNFeW, NumerosDeImportacaoEExportacao) {
  const std::string aa = AnoCorrente2();
  // The body has 10 digits: a 2, the two-digit year and a sequence of seven. Modulo11 supplies the
  // check digit that follows.
  const std::string corpoDSI = Juntar({"2", aa, "1234567"});
  const std::string dsi = Juntar({corpoDSI, Modulo11(corpoDSI)});
  // Each row pairs a validator with a number and the expected answer. The formatted DI/DSI row
  // cuts the same number into 3, 7 and the remaining digits, so punctuation must not affect the
  // result.
  struct {
    const char* nome;
    bool (*validar)(const std::string&);
    std::string numero;
    bool valido;
  } casos[] = {
      {"DIRE", ValidaDIRE, NumeroDIRE(), true},
      {"DIRE ano distante", ValidaDIRE, Juntar({AnoAntigo(), "0000012345"}), false},
      {"DIRE com 11 digitos", ValidaDIRE, Juntar({aa, "000001234"}), false},
      {"DI/DSI", ValidaDIDSI, dsi, true},
      {"DI/DSI formatada", ValidaDIDSI,
       Juntar({dsi.substr(0, 3), "/", dsi.substr(3, 7), "-", dsi.substr(10)}), true},
      {"DI/DSI digito errado", ValidaDIDSI, OutroDigito(dsi), false},
      {"DI/DSI primeiro digito 3", ValidaDIDSI, Juntar({"3", dsi.substr(1)}), false},
      {"RE", ValidaRE, NumeroRE(), true},
      {"RE sequencia 000", ValidaRE, Juntar({aa, "0000000000"}), false},
      {"Drawback", ValidaDrawback, NumeroDrawback(), true},
      {"Drawback com 11 digitos", ValidaDrawback, Juntar({"20", NumeroDrawback()}), true},
      {"Drawback digito errado", ValidaDrawback, OutroDigito(NumeroDrawback()), false},
      {"RECOPI", ValidaRECOPI, NumeroRECOPI(), true},
      {"RECOPI digito 20 errado", ValidaRECOPI, OutroDigito(NumeroRECOPI()), false},
      {"RECOPI curto", ValidaRECOPI, NumeroRECOPI().substr(0, 19), false},
  };
  for (const auto& c : casos) EXPECT_EQ(c.validar(c.numero), c.valido) << c.nome << " " << c.numero;
}

}  // namespace
}  // namespace balcao
