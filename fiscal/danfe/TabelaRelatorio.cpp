/*
 * Keeps rows of named values in memory and checks every field name against the table's
 * definitions. A row must be opened with Append before Set can fill it, and Set reaches only the
 * last row. Rows hold just the fields that were set; Valor supplies a default for the others, and
 * Texto and Real convert what Valor returns.
 */
#include "fiscal/danfe/TabelaRelatorio.h"

#include <stdexcept>

namespace balcao {
namespace {

// The first `largura` characters of a UTF-8 text.
std::string CortarCaracteres(const std::string& texto, int largura) {
  int caracteres = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so the cut falls only where a new one
    // starts. "ação" with width 2 stops at byte 3 and gives "aç", with both bytes of the ç.
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
      if (caracteres == largura) return texto.substr(0, i);
      ++caracteres;
    }
  }
  return texto;
}

}  // namespace

TabelaRelatorio::TabelaRelatorio(std::string nome, std::vector<CampoRelatorio> campos)
    : FNome(std::move(nome)), FCampos(std::move(campos)) {}

const CampoRelatorio* TabelaRelatorio::Campo(const std::string& nome) const {
  for (const CampoRelatorio& c : FCampos)
    if (c.Nome == nome) return &c;
  return nullptr;
}

const CampoRelatorio& TabelaRelatorio::Exigir(const std::string& campo) const {
  const CampoRelatorio* c = Campo(campo);
  if (c == nullptr) throw std::logic_error("Tabela " + FNome + " não tem o campo " + campo);
  return *c;
}

void TabelaRelatorio::Set(const std::string& campo, const std::string& valor) {
  const CampoRelatorio& c = Exigir(campo);
  if (FLinhas.empty()) throw std::logic_error("Tabela " + FNome + " sem linha");
  // A width of 0 means no limit; other field types are stored whole even when they arrive as text.
  if (c.Tipo == TTipoCampoRelatorio::Texto && c.Largura > 0)
    FLinhas.back()[campo] = CortarCaracteres(valor, c.Largura);
  else
    FLinhas.back()[campo] = valor;
}

void TabelaRelatorio::Set(const std::string& campo, double valor) {
  Exigir(campo);
  if (FLinhas.empty()) throw std::logic_error("Tabela " + FNome + " sem linha");
  // The value keeps the type of the overload called, whatever the field's declared type, which is
  // why the readers test the variant.
  FLinhas.back()[campo] = valor;
}

void TabelaRelatorio::Set(const std::string& campo, std::int64_t valor) {
  Exigir(campo);
  if (FLinhas.empty()) throw std::logic_error("Tabela " + FNome + " sem linha");
  FLinhas.back()[campo] = valor;
}

// An unknown field throws, but a row out of range counts as not filled and gets the default of the
// field's type.
ValorRelatorio TabelaRelatorio::Valor(int linha, const std::string& campo) const {
  const CampoRelatorio& c = Exigir(campo);
  if (linha >= 0 && linha < Count()) {
    const auto& l = FLinhas[static_cast<std::size_t>(linha)];
    const auto it = l.find(campo);
    if (it != l.end()) return it->second;
  }
  switch (c.Tipo) {
    case TTipoCampoRelatorio::Real:
    case TTipoCampoRelatorio::DataHora:
      return 0.0;
    case TTipoCampoRelatorio::Inteiro:
      return std::int64_t{0};
    default:
      return std::string();
  }
}

std::string TabelaRelatorio::Texto(int linha, const std::string& campo) const {
  const ValorRelatorio v = Valor(linha, campo);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  // std::to_string writes six decimals, so 1.5 becomes "1.500000"; date-times come out as plain
  // numbers too.
  return std::to_string(std::get<double>(v));
}

double TabelaRelatorio::Real(int linha, const std::string& campo) const {
  const ValorRelatorio v = Valor(linha, campo);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  // A text is not parsed; it counts as 0.
  return 0;
}

}  // namespace balcao
