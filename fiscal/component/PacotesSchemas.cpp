/*
 * Turns schema package folder names into a comparable order, lists by it the folders where a
 * schema file is looked up, and tells whether a package takes letters in a CNPJ or key.
 * OrdemPacoteSchemas is the only name parser: the folder listing and the lookup from a file path
 * both rest on it, so both ignore a folder name it refuses. The letter check searches the XSD
 * files beside the schema as plain text. Folders and files are read afresh on each call.
 */
#include "fiscal/component/PacotesSchemas.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilArquivos.h"

namespace balcao {

namespace {

bool TemLetra(const std::string& texto) {
  return std::any_of(texto.begin(), texto.end(),
                     [](unsigned char c) { return std::isalpha(c) != 0; });
}

std::string LerArquivo(const std::filesystem::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  // A file that cannot be opened gives an empty text, which PadraoApos then treats as a missing
  // mark.
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// The first xs:pattern value after `marca` in the file's text; empty when
// the file or the mark is missing.
std::string PadraoApos(const std::filesystem::path& arquivo, const std::string& marca) {
  const std::string texto = LerArquivo(arquivo);
  const size_t inicio = texto.find(marca);
  if (inicio == std::string::npos) return {};
  const std::string abre = "<xs:pattern value=\"";
  // The search starts at the mark itself, not past it, because the mark may be the beginning of
  // the wanted pattern, as with the key's.
  const size_t p = texto.find(abre, inicio);
  if (p == std::string::npos) return {};
  const size_t q = texto.find('"', p + abre.size());
  if (q == std::string::npos) return {};
  return texto.substr(p + abre.size(), q - p - abre.size());
}

// Whether the whole `valor` matches the XSD pattern; true when the pattern
// is missing or is not one this reader understands.
bool PadraoAceita(const std::string& padrao, const std::string& valor) {
  if (padrao.empty()) return true;
  try {
    // The whole value must match, since XSD patterns are implicitly anchored at both ends.
    return std::regex_match(valor, std::regex(padrao));
  } catch (const std::regex_error&) {
    return true;
  }
}

}  // namespace

std::optional<TOrdemPacoteSchemas> OrdemPacoteSchemas(const std::string& Nome) {
  static const std::regex forma(R"(PL_([0-9]+)([a-z]?)(_.*)?)", std::regex::icase);
  std::smatch m;
  if (!std::regex_match(Nome, m, forma)) return std::nullopt;
  TOrdemPacoteSchemas ordem;
  ordem.Numero = std::stoi(m[1].str());
  ordem.Letra = m[2].str();
  // The name is matched in any case, so the letter is lowered to make "PL_010B" and "PL_010b"
  // compare equal.
  std::transform(ordem.Letra.begin(), ordem.Letra.end(), ordem.Letra.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::regex versao(R"(_[vV]([0-9]+(\.[0-9]+)?)$)");
  const std::string resto = m[3].str();
  // "PL_010b_NT2025_002_v1.30" gives 10, "b" and 1.3; "PL_009_V4" gives 9, no letter and 4.
  if (std::smatch v; std::regex_search(resto, v, versao)) ordem.Versao = std::stod(v[1].str());
  return ordem;
}

std::vector<std::string> PastasDeSchemas(const std::string& Pasta, const std::string& Pacote) {
  if (Pacote.empty()) return {Pasta};
  const std::string base = PathWithDelim(Pasta);
  const std::optional<TOrdemPacoteSchemas> minimo = OrdemPacoteSchemas(Pacote);
  if (!minimo) throw EDFeException("Pacote de esquemas inválido: " + Pacote);

  std::vector<std::pair<TOrdemPacoteSchemas, std::string>> pacotes;
  std::error_code ec;
  // An unreadable or missing folder ends the loop instead of throwing, so it is reported below as
  // a package not found.
  for (std::filesystem::directory_iterator it(base, ec), fim; !ec && it != fim; it.increment(ec)) {
    std::error_code ecPasta;
    if (!it->is_directory(ecPasta)) continue;
    const std::string nome = it->path().filename().string();
    const std::optional<TOrdemPacoteSchemas> ordem = OrdemPacoteSchemas(nome);
    // A minimum of "PL_010b" has version 0 and so admits every version of 010b, while "PL_009_V4"
    // stays out because 9 is below 10.
    if (ordem && *ordem >= *minimo) pacotes.emplace_back(*ordem, nome);
  }
  if (pacotes.empty())
    throw EDFeException("Pacote de esquemas " + Pacote + " não encontrado na pasta: \n" + base);
  std::sort(pacotes.begin(), pacotes.end(), [](const auto& a, const auto& b) {
    // Names break ties between equal orders, so the result does not depend on the order the file
    // system lists folders in.
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });

  std::vector<std::string> pastas;
  for (const auto& [ordem, nome] : pacotes) pastas.push_back(base + nome + PathDelim);
  pastas.push_back(base);
  return pastas;
}

std::string PacoteDoArquivoSchema(const std::string& ArqSchema) {
  const std::string pasta = std::filesystem::path(ArqSchema).parent_path().filename().string();
  return OrdemPacoteSchemas(pasta) ? pasta : std::string();
}

bool PacoteAceitaCNPJAlfanumerico(const std::string& ArqSchema, const std::string& Chave,
                                  const std::vector<std::string>& CNPJs) {
  const std::filesystem::path pasta = std::filesystem::path(ArqSchema).parent_path();
  if (TemLetra(Chave)) {
    // The only pattern of the layout that starts with "NFe" is the document Id's.
    const std::string padrao =
        PadraoApos(pasta / "leiauteNFe_v4.00.xsd", "<xs:pattern value=\"NFe");
    if (!PadraoAceita(padrao, "NFe" + Chave)) return false;
  }
  // The pattern file is read only for a CNPJ with letters: a sale's
  // document, checked at every signing, seldom has one.
  std::optional<std::string> padraoCNPJ;
  for (const std::string& cnpj : CNPJs) {
    if (!TemLetra(cnpj)) continue;
    // An unset optional means not read yet, and an empty text means no pattern was found, so the
    // file is read at most once per call.
    if (!padraoCNPJ)
      padraoCNPJ = PadraoApos(pasta / "tiposBasico_v4.00.xsd", "<xs:simpleType name=\"TCnpj\">");
    if (!PadraoAceita(*padraoCNPJ, cnpj)) return false;
  }
  return true;
}

}  // namespace balcao
