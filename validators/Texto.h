#pragma once
// Small text routines used inside the validators. This folder sits below
// every other library, so it keeps its own copies of these few lines.

#include <string>

namespace balcao::validadores_detalhe {

inline bool EhDigito(char c) {
  return c >= '0' && c <= '9';
}

inline std::string SoDigitos(const std::string& texto) {
  std::string r;
  for (char c : texto) {
    if (EhDigito(c)) r += c;
  }
  return r;
}

inline bool TodosDigitos(const std::string& texto) {
  for (char c : texto) {
    if (!EhDigito(c)) return false;
  }
  return true;
}

// Blanks and control characters at both ends are removed.
inline std::string Aparar(const std::string& texto) {
  size_t i = 0, j = texto.size();
  while (i < j && static_cast<unsigned char>(texto[i]) <= ' ') ++i;
  while (j > i && static_cast<unsigned char>(texto[j - 1]) <= ' ') --j;
  return texto.substr(i, j - i);
}

// ASCII upper case; UTF-8 sequences pass unchanged.
inline std::string Maiusculas(std::string texto) {
  for (char& c : texto) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return texto;
}

// Zeros on the left up to `tamanho`; a longer text keeps its leftmost characters.
inline std::string ZerosEsquerda(const std::string& texto, size_t tamanho) {
  if (texto.size() >= tamanho) return texto.substr(0, tamanho);
  return std::string(tamanho - texto.size(), '0') + texto;
}

}  // namespace balcao::validadores_detalhe
