#pragma once
// Number rounding, comparison and locale-independent formatting.
//
// Mask language: "0" a digit always written, "#" a digit written only when
// significant, the first "." the decimal separator, a "," before it asks for
// grouping in threes. Masks round half away from zero.

#include <cstdint>
#include <stdexcept>
#include <string>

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

// "1,5" and "1.5" alike; throws EConvertError for text that does not convert.
double StringToFloat(const std::string& texto);
double StringToFloatDef(const std::string& texto, double padrao);

// The decimal and thousands separators of the current global locale.
char SeparadorDecimalLocal();
char SeparadorMilharLocal();

}  // namespace balcao
