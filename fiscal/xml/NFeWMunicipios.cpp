/*
 * Translates between a municipality's name and its numeric code by scanning one text file per
 * state. Both lookups read the whole file through LerArquivo at each call and keep nothing
 * afterwards, then take a match in file order. The search by name works on upper-case text without
 * accents, while the search by code uses the raw line.
 */
#include "fiscal/xml/NFeWMunicipios.h"

#include <fstream>
#include <vector>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace {

bool LerArquivo(const std::string& UF, const std::string& pasta, std::vector<std::string>& linhas) {
  const std::string nome =
      PathWithDelim(pasta) + "MunIBGE-UF" + std::to_string(UFparaCodigo(UF)) + ".txt";
  std::ifstream arquivo(nome, std::ios::binary);
  if (!arquivo) return false;
  std::string linha;
  while (std::getline(arquivo, linha)) {
    // Binary mode leaves the CR of a CRLF line ending in place; kept, it would end up in the
    // stored line.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linhas.push_back(linha);
  }
  return true;
}

std::string Normalizar(const std::string& texto) {
  return UpperCase(TiraAcentos(texto));
}

int CodigoDaLinha(const std::string& linha) {
  const std::string codigo = Trim(linha.substr(0, 7));
  if (const std::optional<int> numero = LerInteiro(codigo, true)) return *numero;
  throw EConvertError("'" + codigo + "' não é um valor inteiro válido");
}

}  // namespace

int ObterCodigoMunicipio(const std::string& nome, const std::string& UF, const std::string& pasta) {
  std::vector<std::string> linhas;
  if (!LerArquivo(UF, pasta, linhas)) return 0;
  const std::string procurado = Normalizar(nome);
  if (procurado.empty()) return 0;
  const std::string* primeira = nullptr;
  for (const auto& linha : linhas) {
    const std::string normal = Normalizar(linha);
    // Names start at offset 8, after seven digits and a separator: in "3550308 SAO PAULO" the text
    // "SAO PAULO" is found at 8. Another offset, or npos, means the name does not begin with it.
    if (normal.find(procurado) != 8) continue;
    if (Trim(normal.substr(8)) == procurado) return CodigoDaLinha(linha);
    if (!primeira) primeira = &linha;
  }
  return primeira ? CodigoDaLinha(*primeira) : 0;
}

std::string ObterNomeMunicipio(const std::string& UF, int codigo, const std::string& pasta) {
  if (codigo <= 0) return {};
  std::vector<std::string> linhas;
  if (!LerArquivo(UF, pasta, linhas)) return {};
  const std::string texto = std::to_string(codigo);
  for (const auto& linha : linhas) {
    const auto pos = linha.find(texto);
    if (pos == std::string::npos) continue;
    std::string resto = linha;
    resto.erase(pos, texto.size());
    return Trim(resto);
  }
  return {};
}

}  // namespace balcao
