#pragma once
// The loosely typed value of one XML field: what the generator is given to
// write and what the reader hands back. It holds text, an integer, a
// floating number (also a date-time as a day count), an exact money value or
// a Boolean, and converts between them the way the writers and readers
// expect.

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>

#include "fiscal/model/Currency.h"

namespace balcao {

class ValorCampo {
 public:
  ValorCampo() = default;
  ValorCampo(const char* texto) : valor_(std::string(texto ? texto : "")) {}
  ValorCampo(std::string texto) : valor_(std::move(texto)) {}
  ValorCampo(bool b) : valor_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) ValorCampo(T inteiro)
      : valor_(static_cast<std::int64_t>(inteiro)) {}
  template <std::floating_point T>
  ValorCampo(T numero) : valor_(static_cast<double>(numero)) {}
  ValorCampo(Currency dinheiro) : valor_(dinheiro) {}

  bool Vazio() const { return std::holds_alternative<std::monostate>(valor_); }
  bool EhTexto() const { return std::holds_alternative<std::string>(valor_); }
  bool EhInteiro() const { return std::holds_alternative<std::int64_t>(valor_); }
  bool EhNumero() const { return std::holds_alternative<double>(valor_); }
  bool EhCurrency() const { return std::holds_alternative<Currency>(valor_); }
  bool EhBooleano() const { return std::holds_alternative<bool>(valor_); }

  // Text form: numbers in their shortest decimal form with ".", Booleans as
  // "True"/"False", nothing as the empty text.
  std::string AsString() const;
  // Throw EConvertError for text that is not a number.
  std::int64_t AsInteger() const;  // a fraction is rounded half to even
  double AsDouble() const;
  Currency AsCurrency() const;
  double AsDateTime() const { return AsDouble(); }
  // Numbers: not zero; text: "true"/"false" (any case) or a number.
  bool AsBoolean() const;

  // Only when the value is held exactly (no conversion).
  const std::string* Texto() const { return std::get_if<std::string>(&valor_); }
  const std::int64_t* Inteiro() const { return std::get_if<std::int64_t>(&valor_); }
  const double* Numero() const { return std::get_if<double>(&valor_); }
  const Currency* Dinheiro() const { return std::get_if<Currency>(&valor_); }
  const bool* Booleano() const { return std::get_if<bool>(&valor_); }

  friend bool operator==(const ValorCampo&, const ValorCampo&) = default;

 private:
  std::variant<std::monostate, std::string, std::int64_t, double, Currency, bool> valor_;
};

}  // namespace balcao
