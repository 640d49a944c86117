#pragma once
// Money, rates and quantities: signed 64-bit fixed point with four decimals.

#include <compare>
#include <cstdint>
#include <string>

namespace balcao {

// How a value with more precision than four decimals is brought in.
enum class Arredondamento {
  MeioParaPar,      // half to even (banker's rounding)
  MeioLongeDoZero,  // half away from zero
  Truncar           // toward zero
};

class Currency {
 public:
  static constexpr std::int64_t kEscala = 10000;

  constexpr Currency() = default;
  // Whole units (10 becomes 10.0000).
  constexpr Currency(int unidades) : bruto_(std::int64_t{unidades} * kEscala) {}

  // From the raw count of ten-thousandths.
  static constexpr Currency FromRaw(std::int64_t bruto) {
    Currency c;
    c.bruto_ = bruto;
    return c;
  }
  // From a double, rounding half to even at the fourth decimal.
  // Throws std::overflow_error when the value does not fit (or is NaN).
  static Currency FromDouble(double valor);
  // From decimal text: optional sign, digits, "." or "," as decimal
  // separator, no grouping; any number of digits. Digits beyond the fourth
  // decimal are rounded once by the given mode. Throws
  // std::invalid_argument for anything else and std::overflow_error when
  // the value does not fit.
  static Currency FromString(const std::string& texto,
                             Arredondamento modo = Arredondamento::MeioParaPar);

  constexpr std::int64_t Raw() const { return bruto_; }
  double ToDouble() const;
  // Plain text with "." and exactly four decimals, e.g. "-12.3400".
  std::string ToString() const;

  // Throws std::overflow_error for the smallest value, which has no
  // opposite.
  Currency operator-() const;
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  // Exact product and quotient, rounded to four decimals by the mode.
  // Throw std::overflow_error on overflow; Divide throws std::domain_error
  // on division by zero.
  Currency Multiply(Currency o, Arredondamento modo = Arredondamento::MeioParaPar) const;
  Currency Divide(Currency o, Arredondamento modo = Arredondamento::MeioParaPar) const;
  // Rounds to the given number of decimals (0 to 4).
  Currency Round(int decimais, Arredondamento modo = Arredondamento::MeioParaPar) const;

  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  std::int64_t bruto_ = 0;
};

}  // namespace balcao
