/*
 * Works on text byte by byte: tests, trims, pads, filters, replaces, removes accents, and extracts
 * pieces from tagged or delimited text. The functions keep no state, and those that produce text
 * return a new string. The tag readers build on the case-blind search or on an upper-cased copy,
 * and both splitters share Dividir, differing in whether they clear the list and skip blanks after
 * a delimiter. Text that is not found comes back as an empty string, so callers cannot tell an
 * absent tag from an empty one.
 */
#include "fiscal/model/UtilTexto.h"

#include <algorithm>

#include "fiscal/model/CodePage.h"

namespace balcao {

bool EstaVazio(const std::string& texto) {
  return texto.empty();
}
bool NaoEstaVazio(const std::string& texto) {
  return !texto.empty();
}
// An exact test: -0.0 counts as zero, but a tiny residue of a calculation does not. A plain int
// argument is ambiguous between this overload and the integer one, so callers must pass one of the
// two types.
bool EstaZerado(double valor) {
  return valor == 0.0;
}
bool EstaZerado(std::int64_t valor) {
  return valor == 0;
}
bool NaoEstaZerado(double valor) {
  return !EstaZerado(valor);
}

// Trimming serves only the test; a value that is kept comes back with its blanks, so " a " stays "
// a ".
std::string IfEmptyThen(const std::string& valor, const std::string& padrao, bool doTrim) {
  const std::string teste = doTrim ? Trim(valor) : valor;
  return teste.empty() ? padrao : valor;
}

bool CharIsNum(char c) {
  return c >= '0' && c <= '9';
}
bool CharIsAlpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool CharIsAlphaNum(char c) {
  return CharIsAlpha(c) || CharIsNum(c);
}
bool CharIsHexa(char c) {
  return CharIsNum(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool StrIsNumber(const std::string& texto) {
  return !texto.empty() && std::all_of(texto.begin(), texto.end(), CharIsNum);
}

// Empty text passes here, unlike in StrIsNumber, because all_of is true for an empty range.
bool StrIsHexa(const std::string& texto) {
  return std::all_of(texto.begin(), texto.end(), CharIsHexa);
}

namespace {
// Without the cast, bytes of accented UTF-8 letters would be negative where char is signed, and
// Trim would eat them as blanks.
bool EhBranco(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
}  // namespace

std::string Trim(const std::string& texto) {
  return TrimLeft(TrimRight(texto));
}

std::string TrimLeft(const std::string& texto) {
  size_t i = 0;
  while (i < texto.size() && EhBranco(texto[i])) ++i;
  return texto.substr(i);
}

std::string TrimRight(const std::string& texto) {
  size_t n = texto.size();
  while (n > 0 && EhBranco(texto[n - 1])) --n;
  return texto.substr(0, n);
}

std::string UpperCase(const std::string& texto) {
  std::string r = texto;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(const std::string& texto) {
  std::string r = texto;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Jumps from one candidate first character to the next and compares the rest there. Searching
// "<signature" in "<A><Signature", position 0 fails on the second character and the next "<", at
// 3, matches. An empty busca matches at desde itself.
size_t PosSemCaixa(const std::string& texto, const std::string& busca, size_t desde) {
  if (desde > texto.size()) return std::string::npos;
  if (busca.empty()) return desde;
  auto minuscula = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  auto confere = [&](size_t p) {
    for (size_t i = 1; i < busca.size(); ++i)
      if (minuscula(texto[p + i]) != minuscula(busca[i])) return false;
    return true;
  };
  // Candidates are found by their first character (both cases of a letter).
  const char primeira = minuscula(busca[0]);
  const char maiuscula =
      primeira >= 'a' && primeira <= 'z' ? static_cast<char>(primeira - 'a' + 'A') : primeira;
  const char candidatas[] = {primeira, maiuscula, '\0'};
  // Must come before the subtraction, which is unsigned and would wrap for a text shorter than
  // busca.
  if (texto.size() < busca.size()) return std::string::npos;
  const size_t ultima = texto.size() - busca.size();
  for (size_t p = desde; p <= ultima; ++p) {
    p = primeira == maiuscula ? texto.find(primeira, p) : texto.find_first_of(candidatas, p, 2);
    if (p == std::string::npos || p > ultima) return std::string::npos;
    if (confere(p)) return p;
  }
  return std::string::npos;
}

std::string ReplaceAll(std::string texto, const std::string& de, const std::string& para) {
  // An empty search text would match at the same place forever.
  if (de.empty()) return texto;
  std::string r;
  r.reserve(texto.size());
  size_t inicio = 0, p;
  // The search runs over the original text and never over what was inserted, so replacing "&" with
  // "&amp;" ends and does not escape its own output.
  while ((p = texto.find(de, inicio)) != std::string::npos) {
    r.append(texto, inicio, p - inicio);
    r += para;
    inicio = p + de.size();
  }
  r.append(texto, inicio, std::string::npos);
  return r;
}

std::string OnlyNumber(const std::string& texto) {
  std::string r;
  std::copy_if(texto.begin(), texto.end(), std::back_inserter(r), CharIsNum);
  return r;
}

std::string OnlyAlphaNum(const std::string& texto) {
  std::string r;
  std::copy_if(texto.begin(), texto.end(), std::back_inserter(r), CharIsAlphaNum);
  return r;
}

unsigned char TiraAcento(unsigned char c) {
  if (c < 192) return c;
  // Windows-1252 codes 192 to 255.
  static constexpr char kTabela[] =
      "AAAAAAACEEEEIIII"   // 192-207
      "DNOOOOOx0UUUUYbB"   // 208-223
      "aaaaaaaceeeeiiii"   // 224-239
      "onooooo/0uuuuyby";  // 240-255
  return static_cast<unsigned char>(kTabela[c - 192]);
}

std::string TiraAcentos(const std::string& texto) {
  std::string saida;
  saida.reserve(texto.size());
  // Backspace, line feed, carriage return and printable ASCII are kept; other control characters,
  // tab included, become a space.
  auto mapear = [&saida](unsigned char b) {
    const unsigned char m = TiraAcento(b);
    const bool mantido = m == 8 || m == 10 || m == 13 || (m >= 32 && m <= 126);
    saida += static_cast<char>(mantido ? m : 32);
  };
  std::size_t i = 0;
  while (i < texto.size()) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    if (c < 0x80) {
      mapear(c);
      ++i;
      continue;
    }
    // One character: through the code page when it holds it (or a letter
    // without its diacritic); a character with no such form stays as it is
    // instead of becoming "?".
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // The first byte gives the length of the character; the limit keeps a sequence cut off at the
    // end of the text from counting past it.
    n = std::min(n, texto.size() - i);
    const std::string caractere = texto.substr(i, n);
    const std::string bytes = UTF8ToCP1252(caractere);
    // ASCII was handled above, so a "?" here can only mean that the character was not converted,
    // not a question mark of the text.
    if (bytes == "?")
      saida += caractere;
    else
      for (char b : bytes) mapear(static_cast<unsigned char>(b));
    i += n;
  }
  return saida;
}

// Also cuts: a text longer than tamanho keeps its first bytes, so "12345" at 3 gives "123". A
// negative tamanho counts as 0 and gives an empty text.
std::string PadLeft(const std::string& texto, int tamanho, char caractere) {
  const size_t n = tamanho < 0 ? 0 : static_cast<size_t>(tamanho);
  if (texto.size() < n) return std::string(n - texto.size(), caractere) + texto;
  return texto.substr(0, n);
}

std::string PadRight(const std::string& texto, int tamanho, char caractere) {
  const size_t n = tamanho < 0 ? 0 : static_cast<size_t>(tamanho);
  if (texto.size() < n) return texto + std::string(n - texto.size(), caractere);
  return texto.substr(0, n);
}

std::string Poem_Zeros(const std::string& texto, int tamanho) {
  return PadLeft(Trim(texto), tamanho, '0');
}

// Goes through IntToStrZero, which calls the text overload with the digits, so the two do not call
// each other endlessly.
std::string Poem_Zeros(std::int64_t numero, int tamanho) {
  return IntToStrZero(numero, tamanho);
}

std::string IntToStrZero(std::int64_t numero, int tamanho) {
  return Poem_Zeros(std::to_string(numero), tamanho);
}

// The last character is never removed, so "000" gives "0" and "007" gives "7".
std::string RemoveZerosEsquerda(const std::string& texto) {
  size_t i = 0;
  while (i + 1 < texto.size() && texto[i] == '0') ++i;
  return texto.substr(i);
}

std::string RemoveStrings(const std::string& texto, std::vector<std::string> lista) {
  // Longest first, so that a short entry does not break up a longer one: removing "ab" and "abc"
  // from "abcab" leaves nothing, whereas "ab" first would leave "c". The list is taken by value
  // because it is reordered.
  std::stable_sort(lista.begin(), lista.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string r = texto;
  for (const std::string& s : lista) {
    if (s.empty()) continue;
    size_t p = 0;
    while ((p = r.find(s, p)) != std::string::npos) r.erase(p, s.size());
  }
  return r;
}

int PosLast(const std::string& sub, const std::string& texto) {
  if (sub.empty()) return 0;
  const size_t p = texto.rfind(sub);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

std::string RetornarConteudoEntre(const std::string& texto, const std::string& inicio,
                                  const std::string& fim) {
  const size_t p = texto.find(inicio);
  if (p == std::string::npos) return "";
  const std::string resto = texto.substr(p + inicio.size());
  const size_t q = resto.find(fim);
  if (q == std::string::npos) return "";
  return resto.substr(0, q);
}

// The opening tag is sought without its ">", so attributes are allowed. Upper-casing keeps every
// byte in place, so positions found in the copy hold for texto: in <a x="1">7</a> the ">" is at 8
// and the "/" at 11, which leaves the one byte at 9.
std::string SeparaDados(const std::string& texto, const std::string& nome) {
  const std::string alto = UpperCase(texto);
  const std::string nomeAlto = UpperCase(nome);
  auto tentar = [&](const std::string& prefixo, std::string& resultado) {
    const size_t p = alto.find("<" + prefixo + nomeAlto);
    const size_t fim = alto.find("/" + prefixo + nomeAlto);
    if (p == std::string::npos || fim == std::string::npos) return false;
    const size_t gt = alto.find('>', p);
    if (gt == std::string::npos) return false;
    // The content stops before the character just ahead of "/" (the "<").
    const size_t inicio = gt + 1;
    // Keeps the unsigned length below from wrapping when the closing mark comes before the
    // content.
    if (fim < inicio + 1) {
      resultado.clear();
      return true;
    }
    resultado = texto.substr(inicio, fim - 1 - inicio);
    return true;
  };
  std::string r;
  if (tentar("", r)) return r;
  if (tentar("NS2:", r)) return r;
  return "";
}

// The order of nomes is the order of preference: the first tag with content other than blanks
// wins.
std::string SeparaDadosArray(const std::vector<std::string>& nomes, const std::string& texto) {
  for (const std::string& nome : nomes) {
    std::string r = Trim(SeparaDados(texto, nome));
    if (!r.empty()) return r;
  }
  return "";
}

// Matches the opening tag only in its bare form, so one with attributes is not found here, unlike
// in SeparaDados.
std::string LerTagXML(const std::string& xml, const std::string& nome, bool ignoreCase) {
  auto achar = [&](const std::string& busca, size_t desde) {
    return ignoreCase ? PosSemCaixa(xml, busca, desde) : xml.find(busca, desde);
  };
  const std::string abre = "<" + nome + ">";
  const size_t p = achar(abre, 0);
  if (p == std::string::npos) return "";
  const size_t inicio = p + abre.size();
  size_t fim = achar("</" + nome + ">", inicio);
  if (fim == std::string::npos) {
    // Up to the next-to-last character of the text.
    fim = xml.size() >= 1 ? xml.size() - 1 : 0;
    if (fim < inicio) return "";
  }
  return xml.substr(inicio, fim - inicio);
}

namespace {

// The splitter of the two routines below; pularControles drops the
// characters 1 to 32 that follow a delimiter.
int Dividir(const std::string& texto, char delimitador, std::vector<std::string>& lista, char aspas,
            bool pularControles) {
  if (texto.empty()) return 0;
  int contagem = 0;
  size_t i = 0;
  const size_t n = texto.size();
  while (true) {
    std::string campo;
    // Quotes count only as the first character of a field. Inside them a delimiter is plain text
    // and a doubled quote stands for one: "b;""c""" gives b;"c".
    if (i < n && texto[i] == aspas) {
      ++i;
      while (i < n) {
        if (texto[i] == aspas) {
          if (i + 1 < n && texto[i + 1] == aspas) {
            campo += aspas;
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          campo += texto[i++];
        }
      }
      // Anything between the closing quote and the delimiter belongs to the field.
      while (i < n && texto[i] != delimitador) campo += texto[i++];
    } else {
      while (i < n && texto[i] != delimitador) campo += texto[i++];
    }
    lista.push_back(std::move(campo));
    ++contagem;
    if (i >= n) break;
    ++i;  // the delimiter
    if (pularControles)
      while (i < n && texto[i] >= 1 && static_cast<unsigned char>(texto[i]) <= 32) ++i;
    // A delimiter at the end opens one more, empty field, so "a;b;" gives three.
    if (i >= n) {
      lista.emplace_back();
      ++contagem;
      break;
    }
  }
  return contagem;
}

}  // namespace

std::vector<std::string> Split(char delimitador, const std::string& texto) {
  std::vector<std::string> lista;
  AddDelimitedTextToList(texto, delimitador, lista, '"');
  return lista;
}

// Appends to what lista already holds and returns only the number of fields added; empty text adds
// none.
int AddDelimitedTextToList(const std::string& texto, char delimitador,
                           std::vector<std::string>& lista, char aspas) {
  return Dividir(texto, delimitador, lista, aspas, false);
}

// Starts from an empty list, and blanks after a delimiter are skipped, so in 'a; "b"' the quote
// still opens its field.
void QuebrarLinha(const std::string& linha, std::vector<std::string>& lista, char aspas,
                  char delimitador) {
  lista.clear();
  Dividir(linha, delimitador, lista, aspas, true);
}

}  // namespace balcao
