// Money conversions on any text and any double: a value either converts or
// is refused with an exception, never wraps; what converts reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "fiscal/model/Currency.h"

namespace {

void Conferir(bool condicao) {
  if (!condicao) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  using balcao::Arredondamento;
  using balcao::Currency;
  const std::string texto(reinterpret_cast<const char*>(dados), tamanho);
  for (Arredondamento modo :
       {Arredondamento::MeioParaPar, Arredondamento::MeioLongeDoZero, Arredondamento::Truncar}) {
    try {
      const Currency c = Currency::FromString(texto, modo);
      // Its own text reads back as the same value.
      Conferir(Currency::FromString(c.ToString(), modo) == c);
      try {
        Conferir(-(-c) == c);
      } catch (const std::overflow_error&) {
        Conferir(c.Raw() == INT64_MIN);
      }
      try {
        (void)c.Multiply(c, modo);
        (void)(c + c);
        (void)(c - Currency(1));
        if (c.Raw() != 0) (void)Currency(1).Divide(c, modo);
        (void)c.Round(2, modo);
      } catch (const std::overflow_error&) {
      }
    } catch (const std::invalid_argument&) {
    } catch (const std::overflow_error&) {
    }
  }
  if (tamanho >= sizeof(double)) {
    double d;
    std::memcpy(&d, dados, sizeof d);
    try {
      (void)Currency::FromDouble(d);
    } catch (const std::overflow_error&) {
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
