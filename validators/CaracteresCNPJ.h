#pragma once
// The characters of a CNPJ since the alphanumeric CNPJ: the first twelve
// positions hold digits or capital letters, the two check digits stay
// digits, and every character weighs its ASCII code minus 48 in the
// modulo-11 sums ('0'..'9' weigh 0..9 as before, 'A' weighs 17, 'Z' 42).
// An access key carries the CNPJ, so its characters follow the same rule.

#include <string>

namespace balcao {

inline bool EhCaractereCNPJ(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// ASCII code minus 48 for a digit or capital letter; 0 for anything else.
inline int ValorCaractereCNPJ(char c) {
  return EhCaractereCNPJ(c) ? c - '0' : 0;
}

// The digits and letters of a typed CNPJ or key, letters in capitals;
// punctuation, blanks and anything else are dropped.
inline std::string SoCaracteresCNPJ(const std::string& texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (EhCaractereCNPJ(c)) r += c;
  }
  return r;
}

// A CNPJ's shape: 14 characters, the first twelve digits or capital
// letters, the last two digits.
inline bool FormaDeCNPJ(const std::string& cnpj) {
  if (cnpj.size() != 14) return false;
  for (size_t i = 0; i < 14; ++i) {
    const char c = cnpj[i];
    if (i < 12 ? !EhCaractereCNPJ(c) : !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace balcao
