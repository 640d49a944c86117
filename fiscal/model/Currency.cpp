/*
 * Does decimal arithmetic on a signed 64-bit count of ten-thousandths. Operations widen to 128
 * bits, round where needed, and pass the result through Estreitar, which throws if it no longer
 * fits in 64 bits. Doubles are first written as decimal text, so they share the parser and its
 * rounding with values that arrive as strings.
 */
#include "fiscal/model/Currency.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace balcao {
namespace {

using i128 = __int128;

std::int64_t Estreitar(i128 v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
    throw std::overflow_error("Valor fora da faixa de Currency");
  return static_cast<std::int64_t>(v);
}

// num / den rounded by the mode (den > 0).
i128 DividirArredondando(i128 num, i128 den, Arredondamento modo) {
  // Integer division truncates toward zero and the remainder takes the sign of num, so its
  // absolute value is compared with half of den. For -15 / 10, q is -1 and twice the remainder
  // equals den; under half to even, the odd q moves away from zero to -2.
  i128 q = num / den;
  i128 r = num % den;
  if (r == 0 || modo == Arredondamento::Truncar) return q;
  const bool negativo = num < 0;
  const i128 absR = r < 0 ? -r : r;
  const i128 dobro = absR * 2;
  bool afastar = false;
  if (dobro > den) {
    afastar = true;
  } else if (dobro == den) {
    afastar = modo == Arredondamento::MeioLongeDoZero || (q % 2 != 0);
  }
  if (afastar) q += negativo ? -1 : 1;
  return q;
}

}  // namespace

Currency Currency::FromDouble(double valor) {
  // NaN compares false with every bound, so isfinite has to catch it.
  if (!std::isfinite(valor) || std::fabs(valor) >= 9.2e14)
    throw std::overflow_error("Valor fora da faixa de Currency");
  // The shortest decimal text that reads back as the value, so 0.00015
  // is the half it was written as, not the binary 0.000149999...
  char buffer[512];
  // Fixed notation is required because FromString rejects an exponent. The buffer also holds the
  // smallest doubles, which need well over 300 decimals in this form.
  const auto res = std::to_chars(buffer, buffer + sizeof(buffer), valor, std::chars_format::fixed);
  return FromString(std::string(buffer, res.ptr), Arredondamento::MeioParaPar);
}

Currency Currency::FromString(const std::string& texto, Arredondamento modo) {
  size_t i = 0;
  while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
  size_t fimTexto = texto.size();
  while (fimTexto > i && (texto[fimTexto - 1] == ' ' || texto[fimTexto - 1] == '\t')) --fimTexto;
  bool negativo = false;
  if (i < fimTexto && (texto[i] == '-' || texto[i] == '+')) {
    negativo = texto[i] == '-';
    ++i;
  }
  // The value in ten-thousandths, then what lies beyond the fourth decimal:
  // its first digit and whether any later digit is not zero. That is all a
  // rounding needs, so no digit count can overflow.
  i128 bruto = 0;
  int decimais = 0;
  int quinto = 0;
  bool resto = false;
  bool viuDigito = false, viuSeparador = false;
  // This is one more than the largest positive raw value, because the most negative one has that
  // magnitude. The sign is applied at the end, where Estreitar refuses the positive case.
  const i128 limite = i128{1} * std::numeric_limits<std::int64_t>::max() + 1;
  for (; i < fimTexto; ++i) {
    const char c = texto[i];
    if (c >= '0' && c <= '9') {
      viuDigito = true;
      const int d = c - '0';
      if (!viuSeparador) {
        bruto = bruto * 10 + d;
        if (bruto > limite) throw std::overflow_error("Valor fora da faixa de Currency");
      } else if (decimais < 4) {
        bruto = bruto * 10 + d;
        ++decimais;
      } else if (decimais == 4) {
        quinto = d;
        ++decimais;
      } else {
        resto = resto || d != 0;
      }
    } else if ((c == '.' || c == ',') && !viuSeparador) {
      viuSeparador = true;
    } else {
      throw std::invalid_argument("Valor inválido: " + texto);
    }
  }
  if (!viuDigito) throw std::invalid_argument("Valor inválido: " + texto);
  // Brings short fractions to four decimals: "12.3" was read as 123 with one decimal and becomes
  // 123000.
  for (int k = std::min(decimais, 4); k < 4; ++k) bruto *= 10;
  bool afastar = false;
  switch (modo) {
    case Arredondamento::Truncar:
      break;
    case Arredondamento::MeioLongeDoZero:
      afastar = quinto >= 5;
      break;
    case Arredondamento::MeioParaPar:
      // "0.00015" has bruto 1 and quinto 5, and the odd 1 rounds up to 2. "0.00025" stays at 2,
      // but "0.000251" sets resto and becomes 3.
      afastar = quinto > 5 || (quinto == 5 && (resto || bruto % 2 != 0));
      break;
  }
  if (afastar) ++bruto;
  return FromRaw(Estreitar(negativo ? -bruto : bruto));
}

double Currency::ToDouble() const {
  return static_cast<double>(bruto_) / kEscala;
}

std::string Currency::ToString() const {
  const bool negativo = bruto_ < 0;
  // The negation is done in unsigned arithmetic because the smallest value has no positive
  // counterpart in 64 signed bits.
  const unsigned long long absoluto = negativo ? 0ULL - static_cast<unsigned long long>(bruto_)
                                               : static_cast<unsigned long long>(bruto_);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%s%llu.%04llu", negativo ? "-" : "",
                absoluto / static_cast<unsigned long long>(kEscala),
                absoluto % static_cast<unsigned long long>(kEscala));
  return buffer;
}

Currency Currency::operator-() const {
  return FromRaw(Estreitar(-i128{bruto_}));
}

Currency Currency::operator+(Currency o) const {
  return FromRaw(Estreitar(i128{bruto_} + o.bruto_));
}

Currency Currency::operator-(Currency o) const {
  return FromRaw(Estreitar(i128{bruto_} - o.bruto_));
}

Currency Currency::Multiply(Currency o, Arredondamento modo) const {
  // A raw product carries the scale twice, so one factor is divided out: 1.5 times 2 is 15000 *
  // 20000 / 10000 = 30000, or 3.0000.
  return FromRaw(Estreitar(DividirArredondando(i128{bruto_} * o.bruto_, kEscala, modo)));
}

Currency Currency::Divide(Currency o, Arredondamento modo) const {
  if (o.bruto_ == 0) throw std::domain_error("Divisão por zero");
  // The scale would cancel out in a plain quotient, so it is multiplied in first: 1 / 3 is
  // 100000000 / 30000, giving 3333.
  i128 num = i128{bruto_} * kEscala;
  i128 den = o.bruto_;
  // DividirArredondando needs a positive divisor, so the sign moves to the numerator.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return FromRaw(Estreitar(DividirArredondando(num, den, modo)));
}

Currency Currency::Round(int decimais, Arredondamento modo) const {
  if (decimais >= 4) return *this;
  if (decimais < 0) decimais = 0;
  // For two decimals the step is 100: 1.2350 is 12350 / 100, a tie that half to even takes from
  // 123 to 124, and multiplying back gives 12400. That last product can leave the 64-bit range.
  i128 passo = 1;
  for (int i = decimais; i < 4; ++i) passo *= 10;
  return FromRaw(Estreitar(DividirArredondando(bruto_, passo, modo) * passo));
}

}  // namespace balcao
