/*
 * Validates state registrations with rules kept as data: a length, a layout of allowed characters
 * and one or two weighted-sum rules per state. ConferirInscricaoEstadual screens the text and the
 * state, then Conferir picks the entry, settles the length, adapts the entry to the number,
 * matches the layout and computes the digits. The layout is matched before the digits are
 * computed, so the sums work on positions already known to be well formed. An empty message means
 * success at each level.
 */
#include "validators/InscricaoEstadual.h"

#include <array>
#include <cstring>
#include <sstream>
#include <vector>

#include "validators/Texto.h"

namespace balcao::validadores_detalhe {
namespace {

// Weight rows; column 0 applies to the rightmost of the 14 positions.
constexpr std::array<std::array<int, 14>, 14> kPesos{{
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5},
    {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7},
    {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0},
    {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
}};

// How one check digit is computed. The defaults, 11 minus the remainder with the first weight row,
// serve the states that give no rule of their own.
struct Regra {
  const char* letras = "E";  // A: add the tens of each product; B: ×10; C: +5+4F; E: M − r
  int modulo = 11;
  int linha = 1;  // weight row, 1-based
};

struct Entrada {
  size_t tamanho = 0;  // 0: no entry for this number
  // Written from the left, one token per position: a character, a range
  // "0-4", a list "0,1,5", "X"/"Y" for the check digits, or "dN" for N digits.
  std::string layout;
  Regra x;
  bool temY = false;
  Regra y;
  // Replacement for a computed digit of 11; g below replaces 10.
  int f = 0;
  int g = 0;
};

Entrada Com(size_t tamanho, std::string layout) {
  Entrada e;
  e.tamanho = tamanho;
  e.layout = std::move(layout);
  return e;
}

Entrada Com(size_t tamanho, std::string layout, Regra x) {
  Entrada e = Com(tamanho, std::move(layout));
  e.x = std::move(x);
  return e;
}

// The layout must contain both "X" and "Y", since temY makes Conferir look for the second mark.
Entrada Com(size_t tamanho, std::string layout, Regra x, Regra y) {
  Entrada e = Com(tamanho, std::move(layout), std::move(x));
  e.temY = true;
  e.y = std::move(y);
  return e;
}

// The state's entry; where a state has more than one, the number chooses.
Entrada EntradaDoEstado(const std::string& uf, const std::string& numero) {
  // This is the length before any padding to the state's size. AC, PE and RN choose by it and have
  // no entry for other lengths, so a number short of its zeros is refused there even with
  // ajustarTamanho.
  const size_t n = numero.size();
  if (uf == "AC") {
    if (n == 9) return Com(9, "0 1 d6 X");
    if (n == 13) return Com(13, "0 1 d9 X Y", {"E", 11, 2}, {"E", 11, 1});
    return {};
  }
  // Ten times the sum, modulo 11, equals 11 minus the remainder: a sum of 24 gives 240 % 11 = 9,
  // and so does 11 - 2. A result of 10 becomes 0 through g.
  if (uf == "AL") return Com(9, "2 4 d6 X", {"BD", 11, 1});
  if (uf == "AP") return Com(9, "0 3 d6 X", {"CE", 11, 1});
  if (uf == "AM") return Com(9, "d8 X");
  // The last digit, X, is computed first, with a row that gives both check digits weight 0. Y
  // stands before it but depends on it: its row gives the last position weight 2.
  if (uf == "BA") return Com(9, "d7 Y X", {"E", 11, 2}, {"E", 11, 3});
  if (uf == "CE") return Com(9, "0 d7 X");
  if (uf == "DF") return Com(13, "0 7 d9 X Y", {"E", 11, 2}, {"E", 11, 1});
  if (uf == "ES") return Com(9, "d8 X");
  if (uf == "GO") return Com(9, "1 0,1,5 d6 X");
  if (uf == "MA") return Com(9, "1 2 d6 X");
  if (uf == "MT") return Com(11, "d10 X");
  if (uf == "MS") return Com(9, "2 8 d6 X");
  // Adding the tens makes a product count as the sum of its digits modulo 10: 18 becomes 19, which
  // leaves 9, the same as 1 + 8.
  if (uf == "MG") return Com(13, "d11 X Y", {"AE", 10, 10}, {"E", 11, 11});
  if (uf == "PA") return Com(9, "1 5 d6 X");
  if (uf == "PB") return Com(9, "1 6 d6 X");
  if (uf == "PR") return Com(10, "d8 X Y", {"E", 11, 9}, {"E", 11, 8});
  if (uf == "PE") {
    if (n == 14) {
      Entrada e = Com(14, "1 8 1-9 d10 X", {"E", 11, 7});
      e.f = 1;
      return e;
    }
    if (n == 9) return Com(9, "d7 X Y", {"E", 11, 14}, {"E", 11, 7});
    return {};
  }
  if (uf == "PI") return Com(9, "1 9 d6 X");
  if (uf == "RJ") return Com(8, "1,7,8,9 d6 X", {"E", 11, 8});
  if (uf == "RN") {
    if (n == 9) return Com(9, "2 0 d6 X", {"BD", 11, 1});
    if (n == 10) return Com(10, "2 0 d7 X", {"BD", 11, 11});
    return {};
  }
  if (uf == "RS") return Com(10, "0-4 d8 X");
  if (uf == "RO") {
    Entrada e = n == 9 ? Com(9, "1-9 d7 X", {"E", 11, 4}) : Com(14, "d13 X");
    e.f = 1;
    return e;
  }
  if (uf == "RR") return Com(9, "2 4 d6 X", {"D", 9, 5});
  if (uf == "SC" || uf == "SE") return Com(9, "d8 X");
  if (uf == "SP") {
    // The check digit is followed by three more digits, which the weight row covers with zeros, as
    // it does the check digit itself. The "P" is skipped in the sum.
    if (!numero.empty() && numero[0] == 'P') return Com(13, "P d8 X d3", {"D", 11, 12});
    return Com(12, "d8 X d2 Y", {"D", 11, 12}, {"D", 11, 13});
  }
  if (uf == "TO") {
    // The third and fourth digits are matched by the layout but weigh 0 in this row.
    if (n == 11) return Com(11, "2 9 0,9 1,2,3,9 d6 X", {"E", 11, 6});
    return Com(9, "d8 X");
  }
  return {};  // EX and anything else: no entry
}

// Rules that depend on the number itself (already at the state's length).
void AjustarPeloNumero(const std::string& uf, const std::string& numero, Entrada& e) {
  // Comparing as text gives numeric order because both sides have nine digits. Below the first
  // range the rule adds 5 to the sum; inside it f = 1 adds 9 and also turns a digit of 11 into 1;
  // above it nothing is added.
  if (uf == "AP") {
    if (numero >= "030170010" && numero <= "030190229") {
      e.f = 1;
    } else if (numero >= "030190230") {
      e.x.letras = "E";
    }
  } else if (uf == "GO") {
    if (numero >= "101031050" && numero <= "101199979") e.g = 1;
  } else if (uf == "BA") {
    // The number has nine characters by now, so index 1 is the first digit of the eight-digit
    // form. A 6, 7 or 9 there selects modulo 11.
    const std::string dez = "0123458";
    const int m = dez.find(numero[1]) != std::string::npos ? 10 : 11;
    e.x.modulo = m;
    e.y.modulo = m;
  }
}

// Yields one token per position, "d6" becoming six times "0-9". The total must equal the entry's
// tamanho, because Conferir indexes the result by position.
std::vector<std::string> ExpandirLayout(const std::string& layout) {
  std::vector<std::string> posicoes;
  std::istringstream in(layout);
  std::string token;
  while (in >> token) {
    if (token.size() > 1 && token[0] == 'd') {
      posicoes.insert(posicoes.end(), std::stoul(token.substr(1)), "0-9");
    } else {
      posicoes.push_back(token);
    }
  }
  return posicoes;
}

bool Confere(char c, const std::string& token) {
  // Check positions accept any digit here; their value is compared later.
  if (token == "X" || token == "Y") return EhDigito(c);
  if (token.size() == 3 && token[1] == '-') return c >= token[0] && c <= token[2];
  if (token.find(',') != std::string::npos) {
    // Steps over the commas: "0,1,5" is read at indexes 0, 2 and 4.
    for (size_t i = 0; i < token.size(); i += 2) {
      if (token[i] == c) return true;
    }
    return false;
  }
  return token.size() == 1 && token[0] == c;
}

// Sums from the right, column 0 being the last character. Without E the remainder itself is the
// digit. The result is a single digit, since 10 and 11 are replaced by g and f.
int CalcularDigito(const std::string& numero, const Regra& regra, int f, int g) {
  const auto& pesos = kPesos[regra.linha - 1];
  const auto tem = [&](char letra) { return std::strchr(regra.letras, letra) != nullptr; };
  int soma = 0, dezenas = 0;
  for (size_t i = 0; i < numero.size() && i < 14; ++i) {
    const char c = numero[numero.size() - 1 - i];
    if (!EhDigito(c)) continue;
    const int produto = (c - '0') * pesos[i];
    soma += produto;
    if (tem('A')) dezenas += (produto / 10) % 10;
  }
  if (tem('A')) {
    soma += dezenas;
  } else if (tem('B')) {
    soma *= 10;
  } else if (tem('C')) {
    soma += 5 + 4 * f;
  }
  const int resto = soma % regra.modulo;
  // A remainder of 0 gives the modulus itself, so modulo 11 ends in f and modulo 10 in g.
  int digito = tem('E') ? regra.modulo - resto : resto;
  if (digito == 10) digito = g;
  if (digito == 11) digito = f;
  return digito;
}

std::string Conferir(const std::string& numeroDado, const std::string& uf, bool ajustarTamanho,
                     bool exibeDigitoCorreto, std::string& digito) {
  Entrada e = EntradaDoEstado(uf, numeroDado);
  std::string numero = numeroDado;
  // These two shorter forms are completed even when ajustarTamanho is off.
  if (uf == "BA" && numero.size() == 8) numero = "0" + numero;
  if (uf == "MT" && numero.size() == 9) numero = "00" + numero;
  if (ajustarTamanho && e.tamanho > numero.size()) numero = ZerosEsquerda(numero, e.tamanho);
  if (e.tamanho == 0 || numero.size() != e.tamanho) return "Tamanho Inválido";

  AjustarPeloNumero(uf, numero, e);
  const std::vector<std::string> layout = ExpandirLayout(e.layout);
  for (size_t i = 0; i < e.tamanho; ++i) {  // from the right
    const size_t pos = e.tamanho - 1 - i;
    if (!Confere(numero[pos], layout[pos])) {
      return "Dígito " + std::to_string(pos + 1) + " deveria ser " + layout[pos] + " ";
    }
  }

  const auto conferirDigito = [&](const std::string& marca, const Regra& regra) {
    const int calculado = CalcularDigito(numero, regra, e.f, e.g);
    // Recorded before the comparison, so the caller gets the digit even when it is wrong. If X
    // fails, Y is not computed and only one digit is returned.
    digito += static_cast<char>('0' + calculado);
    size_t pos = 0;
    while (layout[pos] != marca) ++pos;
    if (numero[pos] - '0' == calculado) return std::string();
    std::string msg = "Dígito verificador inválido.";
    if (exibeDigitoCorreto) msg += ".. Calculado: " + std::to_string(calculado);
    return msg;
  };
  std::string msg = conferirDigito("X", e.x);
  if (msg.empty() && e.temY) msg = conferirDigito("Y", e.y);
  return msg;
}

}  // namespace

// "EX" passes here but has no entry, so a registration for it other than "ISENTO" ends in the
// length error.
bool UFValida(const std::string& uf) {
  static const std::array<const char*, 28> kUFs{
      "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
      "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};
  for (const char* u : kUFs) {
    if (uf == u) return true;
  }
  return false;
}

std::string ConferirInscricaoEstadual(const std::string& numero, const std::string& uf,
                                      bool ajustarTamanho, bool exibeDigitoCorreto,
                                      std::string& digito) {
  digito.clear();
  // Accepted before the state is looked at, so it passes even with an empty or unknown one.
  if (numero == "ISENTO") return {};
  if (uf.empty()) return "Informe a UF no campo Complemento";
  if (!UFValida(uf)) return "UF inválido: " + uf;
  // A "P" is let through in front for any state; the layout then decides whether it fits.
  bool caracteresOk = !numero.empty() && (EhDigito(numero[0]) || numero[0] == 'P');
  for (size_t i = 1; caracteresOk && i < numero.size(); ++i) caracteresOk = EhDigito(numero[i]);
  if (!caracteresOk) return "Caracteres inválidos na Inscrição Estadual";

  const std::string msg = Conferir(numero, uf, ajustarTamanho, exibeDigitoCorreto, digito);
  if (msg.empty()) return {};
  return "Insc.Estadual inválida para " + uf + " " + msg;
}

}  // namespace balcao::validadores_detalhe
