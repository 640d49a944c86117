#pragma once
// General text routines: emptiness, character classes, filters, padding,
// searching and splitting. Text is UTF-8; character tests look at one byte,
// so every non-ASCII byte fails them.

#include <cstdint>
#include <string>
#include <vector>

namespace balcao {

bool EstaVazio(const std::string& texto);
bool NaoEstaVazio(const std::string& texto);
bool EstaZerado(double valor);
bool EstaZerado(std::int64_t valor);
bool NaoEstaZerado(double valor);
std::string IfEmptyThen(const std::string& valor, const std::string& padrao, bool doTrim = true);

bool CharIsNum(char c);
bool CharIsAlpha(char c);
bool CharIsAlphaNum(char c);
bool CharIsHexa(char c);
bool StrIsNumber(const std::string& texto);
bool StrIsHexa(const std::string& texto);

// Blanks (codes 0 to 32) removed at both ends, at the left or at the right.
std::string Trim(const std::string& texto);
std::string TrimLeft(const std::string& texto);
std::string TrimRight(const std::string& texto);
// ASCII case changes (other bytes unchanged).
std::string UpperCase(const std::string& texto);
std::string LowerCase(const std::string& texto);
// The first position at or after `desde` where `busca` occurs, ASCII
// letters of either case matching; npos when it does not occur. Finds what
// a search of the upper-cased texts finds, without copying the text.
size_t PosSemCaixa(const std::string& texto, const std::string& busca, size_t desde = 0);
// Every occurrence of de replaced by para (de not empty).
std::string ReplaceAll(std::string texto, const std::string& de, const std::string& para);

std::string OnlyNumber(const std::string& texto);
std::string OnlyAlphaNum(const std::string& texto);
std::string TiraAcentos(const std::string& texto);
// One Windows-1252 byte to its unaccented form.
unsigned char TiraAcento(unsigned char c);
// Lengths count bytes, which for the ASCII texts these pad is the length in
// characters.
std::string PadLeft(const std::string& texto, int tamanho, char caractere = ' ');
std::string PadRight(const std::string& texto, int tamanho, char caractere = ' ');
std::string Poem_Zeros(const std::string& texto, int tamanho);
std::string Poem_Zeros(std::int64_t numero, int tamanho);
// Keeps the leftmost characters of a longer number (see also
// DFeUtil::IntToStrZero).
std::string IntToStrZero(std::int64_t numero, int tamanho);
std::string RemoveZerosEsquerda(const std::string& texto);
std::string RemoveStrings(const std::string& texto, std::vector<std::string> lista);

// Byte strings; 1-based position, 0 when absent.
int PosLast(const std::string& sub, const std::string& texto);
std::string RetornarConteudoEntre(const std::string& texto, const std::string& inicio,
                                  const std::string& fim);
std::string SeparaDados(const std::string& texto, const std::string& nome);
std::string SeparaDadosArray(const std::vector<std::string>& nomes, const std::string& texto);
std::string LerTagXML(const std::string& xml, const std::string& nome, bool ignoreCase = true);
std::vector<std::string> Split(char delimitador, const std::string& texto);
int AddDelimitedTextToList(const std::string& texto, char delimitador,
                           std::vector<std::string>& lista, char aspas = '"');
void QuebrarLinha(const std::string& linha, std::vector<std::string>& lista, char aspas = '"',
                  char delimitador = ';');

}  // namespace balcao
