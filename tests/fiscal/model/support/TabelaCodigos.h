#pragma once
// Checks a code conversion pair against a table listing every member of the
// enumeration in ordinal order with the code it writes.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace balcao::teste {

template <typename E>
struct CasoCodigo {
  E membro;
  std::string_view codigo;
  // What reading `codigo` gives when it is not `membro` itself.
  std::optional<E> lido = std::nullopt;
  bool lidoOk = true;
};

inline std::string EmMaiusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

inline std::string EmMinusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Every member is listed, in ordinal order; each writes its code and reading
// the code (in either letter case) gives the member back (or `lido`). An
// unknown text gives `primeiroDaTabela` with ok false.
template <typename E, std::size_t N, typename ToStr, typename StrTo>
void VerificarTabela(const CasoCodigo<E> (&casos)[N], ToStr paraTexto, StrTo deTexto,
                     E primeiroDaTabela) {
  for (std::size_t i = 0; i < N; ++i) {
    const auto& caso = casos[i];
    SCOPED_TRACE("ordinal " + std::to_string(i) + ", codigo \"" + std::string(caso.codigo) + "\"");
    EXPECT_EQ(static_cast<std::size_t>(caso.membro), i) << "table out of ordinal order";
    EXPECT_EQ(paraTexto(caso.membro), caso.codigo);
    const E esperado = caso.lido.value_or(caso.membro);
    for (const std::string& texto :
         {std::string(caso.codigo), EmMinusculas(caso.codigo), EmMaiusculas(caso.codigo)}) {
      bool ok = !caso.lidoOk;
      EXPECT_EQ(deTexto(texto, ok), esperado) << "reading \"" << texto << "\"";
      EXPECT_EQ(ok, caso.lidoOk) << "reading \"" << texto << "\"";
    }
  }
  for (const char* desconhecido : {"??", "x1", " 1"}) {
    bool ok = true;
    EXPECT_EQ(deTexto(desconhecido, ok), primeiroDaTabela) << desconhecido;
    EXPECT_FALSE(ok) << desconhecido;
  }
}

}  // namespace balcao::teste
