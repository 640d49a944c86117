#pragma once
// Code-table machinery shared by every enumeration conversion: a table of
// (code, member) pairs walked from start to end, the last matching pair
// winning, codes compared without regard to letter case.

#include <cstddef>
#include <string>
#include <string_view>

namespace balcao::detail {

template <typename E>
struct ParCodigo {
  std::string_view codigo;
  E membro;
};

// ASCII case-insensitive equality; every code of the tables is ASCII.
constexpr bool IgualSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Member -> code. A member without a pair gives an empty text; when several
// pairs hold the member, the last one gives the code.
template <typename E, std::size_t N>
std::string MembroParaCodigo(E valor, const ParCodigo<E> (&pares)[N]) {
  std::string_view resultado;
  for (const auto& par : pares)
    if (par.membro == valor) resultado = par.codigo;
  return std::string(resultado);
}

// Code -> member. Without a match `ok` is false and the member of the first
// pair is returned; with several matches the last one wins.
template <typename E, std::size_t N>
E CodigoParaMembro(std::string_view texto, bool& ok, const ParCodigo<E> (&pares)[N]) {
  static_assert(N > 0);
  ok = false;
  E resultado = pares[0].membro;
  for (const auto& par : pares) {
    if (IgualSemCaixa(par.codigo, texto)) {
      resultado = par.membro;
      ok = true;
    }
  }
  return resultado;
}

}  // namespace balcao::detail
