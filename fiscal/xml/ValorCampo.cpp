/*
 * Converts the one value held in a ValorCampo to text, integer, floating number, money or Boolean
 * without changing it. Four of the conversions hand std::visit a local visitor with one overload
 * per alternative of the variant, so a new alternative needs a decision in each of them. AsBoolean
 * asks the typed accessors instead and falls back on AsDouble. An unset value gives the empty
 * text, zero or false.
 */
#include "fiscal/xml/ValorCampo.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {
namespace {

// The point ends the loop, so zeros of the whole part survive: "100.0000" shrinks to "100." and
// then to "100".
std::string TextoDeCurrency(Currency c) {
  // "-12.3400" -> "-12.34"; "5.0000" -> "5".
  std::string s = c.ToString();
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::int64_t ArredondarInteiro(double v) {
  // Checked before the cast, because casting a double that does not fit is undefined behaviour.
  // The bound sits a little below 2^63, which is about 9.22e18.
  if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
    throw EConvertError("Valor fora da faixa de um inteiro");
  return static_cast<std::int64_t>(std::nearbyint(v));  // half to even by default
}

bool TextoInteiro(const std::string& texto, std::int64_t& resultado) {
  std::string t = Trim(texto);
  std::size_t i = 0;
  bool negativo = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
  if (i >= t.size()) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (!CharIsNum(t[i])) return false;
    // Stops before v * 10 + 9 could overflow; `resultado` stays untouched and AsInteger goes on to
    // try the text as a floating number.
    if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return false;
    v = v * 10 + (t[i] - '0');
  }
  resultado = negativo ? -v : v;
  return true;
}

}  // namespace

std::string ValorCampo::AsString() const {
  struct Visitante {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FloatToString(d, '.', ""); }
    std::string operator()(Currency c) const { return TextoDeCurrency(c); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
  };
  return std::visit(Visitante{}, valor_);
}

std::int64_t ValorCampo::AsInteger() const {
  struct Visitante {
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(const std::string& s) const {
      std::int64_t r = 0;
      // Whole numbers are read digit by digit, since a double would lose units above 2^53.
      if (TextoInteiro(s, r)) return r;
      return ArredondarInteiro(StringToFloat(s));
    }
    std::int64_t operator()(std::int64_t i) const { return i; }
    std::int64_t operator()(double d) const { return ArredondarInteiro(d); }
    std::int64_t operator()(Currency c) const {
      // Rounding first leaves a raw value that is a multiple of kEscala, so the division drops
      // nothing: 2.5000 rounds to 2.0000 and gives 2.
      return c.Round(0, Arredondamento::MeioParaPar).Raw() / Currency::kEscala;
    }
    std::int64_t operator()(bool b) const { return b ? 1 : 0; }
  };
  return std::visit(Visitante{}, valor_);
}

double ValorCampo::AsDouble() const {
  struct Visitante {
    double operator()(std::monostate) const { return 0; }
    double operator()(const std::string& s) const {
      if (Trim(s).empty()) return 0;
      return StringToFloat(s);
    }
    double operator()(std::int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return d; }
    double operator()(Currency c) const { return c.ToDouble(); }
    double operator()(bool b) const { return b ? 1 : 0; }
  };
  return std::visit(Visitante{}, valor_);
}

Currency ValorCampo::AsCurrency() const {
  struct Visitante {
    Currency operator()(std::monostate) const { return {}; }
    Currency operator()(const std::string& s) const {
      if (Trim(s).empty()) return {};
      try {
        return Currency::FromString(Trim(s));
      } catch (const std::exception&) {
        // Callers get one exception type for bad text, whatever FromString threw, with the
        // untrimmed text quoted.
        throw EConvertError("'" + s + "' não é um valor numérico válido");
      }
    }
    Currency operator()(std::int64_t i) const {
      // Tested by division because the product itself could overflow, which is undefined for
      // signed integers.
      if (i > std::numeric_limits<std::int64_t>::max() / Currency::kEscala ||
          i < std::numeric_limits<std::int64_t>::min() / Currency::kEscala)
        throw EConvertError("Valor fora da faixa");
      return Currency::FromRaw(i * Currency::kEscala);
    }
    Currency operator()(double d) const { return Currency::FromDouble(d); }
    Currency operator()(Currency c) const { return c; }
    Currency operator()(bool b) const { return Currency(b ? 1 : 0); }
  };
  return std::visit(Visitante{}, valor_);
}

bool ValorCampo::AsBoolean() const {
  if (const auto* s = Texto()) {
    std::string t = LowerCase(Trim(*s));
    if (t == "true") return true;
    if (t == "false" || t.empty()) return false;
    // Any other text has to be a number; the exception AsDouble raises for it passes through.
    return AsDouble() != 0;
  }
  if (const auto* b = Booleano()) return *b;
  // The raw amount is compared, so money needs no trip through double.
  if (const auto* c = Dinheiro()) return c->Raw() != 0;
  return AsDouble() != 0;
}

}  // namespace balcao
