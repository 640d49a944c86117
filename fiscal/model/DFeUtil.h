#pragma once
// Validity tests that the XML writer turns into alerts, and the small text
// helpers of the fiscal documents.

#include <cstdint>
#include <string>

namespace balcao {

// The layout's country code of Brazil (cPais).
inline constexpr int kCodigoPaisBrasil = 1058;
// The municipality code of every address abroad (cMun), named "EXTERIOR".
inline constexpr int kMunicipioExterior = 9999999;
// The line break of the documents, the messages and the files we write.
inline constexpr const char* kCRLF = "\r\n";

bool ValidarAAMM(const std::string& aamm);
// 1: in the country table; 0: not listed but its check digit matches;
// -1: invalid.
int ValidarCodigoPais(int cPais);
bool ValidarCListServ(int codigo);
bool ValidarMod(int modelo, double versao);
bool ValidarMunicipio(int codigo);
bool ValidarNumeros(const std::string& texto);
bool ValidarISUF(const std::string& isuf);

std::string ExecutarAjusteTagNro(bool corrigir, const std::string& numero);
// Escaping of every text field of the writer.
std::string FiltrarTextoXML(bool retirarEspacos, const std::string& texto,
                            bool retirarAcentos = true, const std::string& novaQuebraLinha = ";",
                            bool substituirQuebrasLinha = true);
// The reader's inverse.
std::string ReverterFiltroTextoXML(const std::string& texto);

template <class T>
const T& IIf(bool condicao, const T& verdadeiro, const T& falso) {
  return condicao ? verdadeiro : falso;
}
inline std::string IIf(bool condicao, const char* verdadeiro, const char* falso) {
  return condicao ? verdadeiro : falso;
}
// True when the text begins with one of the non-empty "|"-separated entries.
bool SubStrEmSubStr(const std::string& texto, const std::string& lista);
// 1-based position of sub in texto searching from inicio; 0 if absent.
int RetornarPosEx(const std::string& sub, const std::string& texto, int inicio = 1);

// The routines of the fiscal-document module whose names clash with the
// general utilities (IntToStrZero keeps the leftmost digits there) or with
// the taxpayer-number validators (which return a message): these answer the
// fiscal writer's questions.
namespace DFeUtil {
// Decimal text left-padded with zeros, keeping the rightmost width characters.
std::string IntToStrZero(std::int64_t numero, int tamanho);
bool ValidarCNPJ(const std::string& CNPJ);
bool ValidarCPF(const std::string& CPF);
bool ValidarIE(const std::string& IE, const std::string& UF);
}  // namespace DFeUtil

}  // namespace balcao
