// Schema packages inside the schema folder: the authority publishes its XSD
// files in packages named "PL_<number><letter>[_<note>]_v<version>"
// (PL_009_V4, PL_010b_NT2025_002_v1.30, ...). The first package's files sit
// straight in the schema folder; each later one is a folder of its own name
// there. The package setting names the oldest package a configuration
// accepts; the newest folder at or above it serves each file it holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace balcao {

// The package given to new installations and to the training mode.
inline constexpr const char* kPacoteSchemasAtual = "PL_010b";

// The order of a package name: its number, then its letter (none before
// "a"), then the version after the last "_v" (0 when none).
struct TOrdemPacoteSchemas {
  int Numero = 0;
  std::string Letra;
  double Versao = 0;
  auto operator<=>(const TOrdemPacoteSchemas&) const = default;
};

// Reads a package name ("PL_010b", "PL_010b_NT2025_002_v1.30", "PL_009_V4");
// nothing when the name is not one ("Schemas", "PL_x").
std::optional<TOrdemPacoteSchemas> OrdemPacoteSchemas(const std::string& Nome);

// The folders to search for a schema file, in order: the package folders
// inside `Pasta` at or above `Pacote`, newest first, then `Pasta` itself.
// Each ends in the path delimiter. An empty `Pacote` gives `Pasta` alone.
// Raises EDFeException when `Pacote` is not a package name or when no
// folder of that package or a newer one is there.
std::vector<std::string> PastasDeSchemas(const std::string& Pasta, const std::string& Pacote);

// The package folder name of a schema file ("PL_010b_NT2025_002_v1.30"),
// or an empty text when the file sits straight in the schema folder.
std::string PacoteDoArquivoSchema(const std::string& ArqSchema);

// Whether the package holding `ArqSchema` accepts letters in a CNPJ: the
// access key pattern of the document Id (leiauteNFe_v4.00.xsd) must take
// "NFe" + `Chave` when the key has letters, and the CNPJ type pattern
// (tiposBasico_v4.00.xsd) each CNPJ of `CNPJs` that has letters. True when
// nothing has letters, or when the patterns cannot be read (the schema check
// itself then judges).
bool PacoteAceitaCNPJAlfanumerico(const std::string& ArqSchema, const std::string& Chave,
                                  const std::vector<std::string>& CNPJs);

}  // namespace balcao
