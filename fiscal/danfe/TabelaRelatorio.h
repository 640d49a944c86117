// The in-memory tables a receipt template reads: named fields of a fixed
// type and width, one row per record. Texts longer than their field's width
// are cut (counted in characters), as the report data contract asks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace balcao {

enum class TTipoCampoRelatorio { Texto, Real, Inteiro, DataHora, Blob };

struct CampoRelatorio {
  std::string Nome;
  TTipoCampoRelatorio Tipo = TTipoCampoRelatorio::Texto;
  int Largura = 0;  // characters, texts only
};

// A field's value: text (UTF-8 or bytes for blobs), real, integer or a
// date-time (days since 1899-12-30, kept apart from reals by its type).
using ValorRelatorio = std::variant<std::string, double, std::int64_t>;

class TabelaRelatorio {
 public:
  TabelaRelatorio(std::string nome, std::vector<CampoRelatorio> campos);

  const std::string& Nome() const { return FNome; }
  const std::vector<CampoRelatorio>& Campos() const { return FCampos; }
  // The definition of a field; null when the table has none of that name.
  const CampoRelatorio* Campo(const std::string& nome) const;

  // Empties the table (the fields stay).
  void Limpar() { FLinhas.clear(); }
  // Starts a new row; the Set calls fill it.
  void Append() { FLinhas.emplace_back(); }
  int Count() const { return static_cast<int>(FLinhas.size()); }

  // Sets a field of the last row; an unknown field is a programming error
  // and throws std::logic_error.
  void Set(const std::string& campo, const std::string& valor);
  void Set(const std::string& campo, const char* valor) { Set(campo, std::string(valor)); }
  void Set(const std::string& campo, double valor);
  void Set(const std::string& campo, std::int64_t valor);
  void Set(const std::string& campo, int valor) { Set(campo, static_cast<std::int64_t>(valor)); }

  // The value of a field in a row; an empty text, 0 or 0.0 when not filled.
  ValorRelatorio Valor(int linha, const std::string& campo) const;
  std::string Texto(int linha, const std::string& campo) const;
  double Real(int linha, const std::string& campo) const;

 private:
  const CampoRelatorio& Exigir(const std::string& campo) const;

  std::string FNome;
  std::vector<CampoRelatorio> FCampos;
  std::vector<std::map<std::string, ValorRelatorio>> FLinhas;
};

}  // namespace balcao
