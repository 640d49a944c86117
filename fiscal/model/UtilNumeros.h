#pragma once
// Number rounding, comparison and locale-independent formatting.
//
// Mask language: "0" a digit always written, "#" a digit written only when
// significant, the first "." the decimal separator, a "," before it asks for
// grouping in threes. Masks round half away from zero.

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace balcao {

// Thrown when a text does not convert to a number or a date.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

double SimpleRoundToEX(double valor, int digito = -2);
std::int64_t TruncFix(double valor);
int ComparaValor(double valor1, double valor2, double tolerancia);

std::string FloatMask(int decimais = 2, bool grupos = false);
// Formats with the mask (general form when empty); never any grouping; the
// given decimal separator whatever the locale.
std::string FloatToString(double valor, char separadorDecimal = '.',
                          const std::string& mascara = "");
// "," decimal and "." grouping whatever the locale; default mask ",0.00".
std::string FormatFloatBr(double valor, const std::string& mascara = "");
// Formats with the mask using the given separators (grouping only when the
// mask asks for it); the engine of the two above.
std::string FormatarComMascara(double valor, const std::string& mascara, char separadorDecimal,
                               char separadorMilhar);

// The whole text as a decimal integer of type T: an optional "-" (none when
// `soDigitos`) followed by digits and nothing else (no blanks, no "+").
// nullopt for any other text and for a value outside T's range. The one
// text-to-integer routine of the program: callers say what a bad text means
// with value_or.
template <typename T = int>
std::optional<T> LerInteiro(std::string_view texto, bool soDigitos = false) {
  if (texto.empty() || (soDigitos && texto.front() == '-')) return std::nullopt;
  T valor{};
  const char* fim = texto.data() + texto.size();
  const auto [resto, erro] = std::from_chars(texto.data(), fim, valor);
  if (erro != std::errc() || resto != fim) return std::nullopt;
  return valor;
}

// "1,5" and "1.5" alike; throws EConvertError for text that does not convert.
double StringToFloat(const std::string& texto);
double StringToFloatDef(const std::string& texto, double padrao);

// The decimal and thousands separators of the current global locale.
char SeparadorDecimalLocal();
char SeparadorMilharLocal();

}  // namespace balcao
