/*
 * Checks the codes of a fiscal document and prepares its text fields. The validators answer with a
 * result for the caller to act on, using digit checks, fixed lists or a country table that is
 * parsed on first use and then kept. FiltrarTextoXML escapes text on its way into the XML, and
 * ReverterFiltroTextoXML turns entities back into characters on reading. The nested DFeUtil
 * namespace reduces message-returning validators to yes or no.
 */
#include "fiscal/model/DFeUtil.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "validators/Validador.h"

namespace balcao {

namespace recursos {
std::string_view Paises();  // generated from data/paises.csv
}  // namespace recursos

namespace {

// The codes of the layout's country table (data/paises.csv, compiled in):
// "codigo;nome" lines after a header; "#" starts a comment line.
const std::array<bool, 10000>& PaisesDoLeiaute() {
  // The static local is filled once, on the first call, and C++ makes that initialisation
  // thread-safe. Later calls only index the array.
  static const std::array<bool, 10000> paises = [] {
    std::array<bool, 10000> lista{};
    for (const std::string& linha : Split('\n', std::string(recursos::Paises()))) {
      const size_t separador = linha.find(';');
      // A line without ";" gives npos, which is also greater than 4. Keeping at most four
      // characters before the separator bounds the code to 9999, the last index of the array.
      if (separador == 0 || separador > 4) continue;  // header, comments, empty lines
      const std::string codigo = linha.substr(0, separador);
      if (const std::optional<int> n = LerInteiro(codigo, true))
        lista[static_cast<size_t>(*n)] = true;
    }
    return lista;
  }();
  return paises;
}

// Items of the service list (item number without its point: 1.01 is 101).
bool ItemDaListaDeServicos(int codigo) {
  // Highest sub-item of each of the 40 groups.
  static constexpr int kUltimo[41] = {0,  8,  1, 5,  23, 9, 5, 22, 2, 3, 10, 4, 17, 5,
                                      13, 18, 1, 24, 1,  1, 3, 1,  1, 1, 1,  4, 1,  1,
                                      1,  1,  1, 1,  1,  1, 1, 1,  1, 1, 1,  1, 1};
  // 1406 splits into group 14 and item 6, which is valid because that group ends at 13. The group
  // range is tested before kUltimo is indexed, so a negative or large code never reads outside it.
  const int grupo = codigo / 100;
  const int item = codigo % 100;
  return grupo >= 1 && grupo <= 40 && item >= 1 && item <= kUltimo[grupo];
}

// Codes that share their first six digits with another municipality's and
// are valid only as they are.
constexpr int kMunicipiosEspeciais[] = {2201919, 2202251, 2201988, 2611533, 3117836,
                                        3152131, 4305871, 5203939, 5203962};

}  // namespace

bool ValidarAAMM(const std::string& aamm) {
  if (aamm.size() != 4 || !StrIsNumber(aamm)) return false;
  const int mes = LerInteiro(aamm.substr(2, 2)).value_or(0);
  return mes >= 1 && mes <= 12;
}

int ValidarCodigoPais(int cPais) {
  const std::string codigo = DFeUtil::IntToStrZero(cPais, 4);
  const std::optional<int> numero = LerInteiro(codigo, true);
  if (!numero) return -1;
  // The table comes first, so a listed code is accepted whatever its last digit is.
  if (PaisesDoLeiaute()[static_cast<size_t>(*numero)]) return 1;
  // The first three digits are weighted 4, 3 and 2. For 1058 the sum is 4 + 0 + 10 = 14, the
  // remainder by 11 is 3, and 11 - 3 = 8 equals the fourth digit. Remainders 0 and 1 would give 11
  // or 10, so they require a 0 instead.
  const int soma = (codigo[0] - '0') * 4 + (codigo[1] - '0') * 3 + (codigo[2] - '0') * 2;
  const int r = soma % 11;
  const int quarto = codigo[3] - '0';
  if (r <= 1) return quarto == 0 ? 0 : -1;
  return quarto == 11 - r ? 0 : -1;
}

bool ValidarCListServ(int codigo) {
  return ItemDaListaDeServicos(codigo);
}

bool ValidarMod(int modelo, double versao) {
  if (versao >= 4.0) return modelo == 1 || modelo == 2;
  return modelo == 1;
}

bool ValidarMunicipio(int codigo) {
  // The code for addresses abroad does not go through the state and check-digit tests below, so it
  // has to be accepted first.
  if (codigo == kMunicipioExterior) return true;
  const std::string s = std::to_string(codigo);
  // This must run before the check-digit test. A code sharing six digits with an entry is decided
  // here: 2201919 is accepted, and the same prefix with another last digit is refused.
  for (int especial : kMunicipiosEspeciais)
    if (s.substr(0, 6) == std::to_string(especial).substr(0, 6)) return codigo == especial;
  if (s.size() != 7 || !StrIsNumber(s)) return false;
  if (!ValidarCodigoUF(LerInteiro(s.substr(0, 2)).value_or(0)) || s.substr(2, 4) == "0000")
    return false;
  // The last weight is 0, which leaves the check digit out of the sum. For 3550308 the products
  // are 3, 10, 5, 0, 3 and 0; the digits of each are added, so 10 counts as 1 and the sum is 12.
  // The expected digit is 10 - 2 = 8.
  static constexpr int kPesos[7] = {1, 2, 1, 2, 1, 2, 0};
  int soma = 0;
  for (int i = 0; i < 7; ++i) {
    const int produto = (s[static_cast<size_t>(i)] - '0') * kPesos[i];
    soma += produto / 10 + produto % 10;
  }
  const int digito = soma % 10 == 0 ? 0 : 10 - soma % 10;
  return s[6] - '0' == digito;
}

bool ValidarNumeros(const std::string& texto) {
  return StrIsNumber(texto);
}

bool ValidarISUF(const std::string& isuf) {
  if (OnlyNumber(isuf).size() < 9) return false;
  const std::string nove = isuf.substr(0, 9);
  if (!StrIsNumber(nove)) return false;  // a non-digit among them does not convert
  int soma = 0;
  for (int i = 0; i < 9; ++i) soma += (nove[static_cast<size_t>(i)] - '0') * (9 - i);
  const int r = soma % 11;
  const int verificador = r < 2 ? 0 : 11 - r;
  return verificador == nove[8] - '0';
}

std::string ExecutarAjusteTagNro(bool corrigir, const std::string& numero) {
  std::string r = Trim(numero);
  // Only one- and two-digit numbers are padded, "7" to "007" and "12" to "012". Other text, such
  // as "S/N", is just trimmed.
  if (corrigir && StrIsNumber(r)) {
    if (r.size() == 1)
      r = "00" + r;
    else if (r.size() == 2)
      r = "0" + r;
  }
  return r;
}

std::string FiltrarTextoXML(bool retirarEspacos, const std::string& texto, bool retirarAcentos,
                            const std::string& novaQuebraLinha, bool substituirQuebrasLinha) {
  // The text stays UTF-8: no character is traded for "?" on the way out.
  std::string r = retirarAcentos ? TiraAcentos(texto) : texto;
  // The ampersand has to be replaced first. Done later, it would escape the entities produced by
  // the other replacements, turning "&lt;" into "&amp;lt;".
  r = ReplaceAll(r, "&", "&amp;");
  r = ReplaceAll(r, "<", "&lt;");
  r = ReplaceAll(r, ">", "&gt;");
  r = ReplaceAll(r, "\"", "&quot;");
  r = ReplaceAll(r, "'", "&#39;");
  if (retirarEspacos) {
    std::string compacto;
    compacto.reserve(r.size());
    // Collapses runs of the plain space only; tabs and line breaks are copied unchanged.
    for (char c : r)
      if (!(c == ' ' && !compacto.empty() && compacto.back() == ' ')) compacto += c;
    r = std::move(compacto);
  }
  // The replacement text goes in after the escaping, so it reaches the XML exactly as the caller
  // gave it.
  if (substituirQuebrasLinha) r = ChangeLineBreak(r, novaQuebraLinha);
  return Trim(r);
}

std::string ReverterFiltroTextoXML(const std::string& texto) {
  std::string r = ReplaceAll(texto, "&amp;", "&");
  r = ReplaceAll(r, "&lt;", "<");
  r = ReplaceAll(r, "&gt;", ">");
  r = ReplaceAll(r, "&quot;", "\"");
  r = ReplaceAll(r, "&#39;", "'");
  // "&#x" + hexadecimal pairs + ";": one character per pair.
  std::string saida;
  size_t i = 0;
  while (i < r.size()) {
    const size_t p = r.find("&#x", i);
    if (p == std::string::npos) break;
    const size_t fim = r.find(';', p + 3);
    const std::string hexa = fim == std::string::npos ? "" : r.substr(p + 3, fim - p - 3);
    saida.append(r, i, p - i);
    // A reference with no closing ";", an odd number of digits or other characters is kept as
    // literal text, and the search resumes just after its "&#x". This also keeps std::stoi from
    // meeting digits it cannot convert. A valid "&#x4142;" yields "AB".
    if (hexa.empty() || hexa.size() % 2 != 0 || !StrIsHexa(hexa)) {
      saida += "&#x";
      i = p + 3;
      continue;
    }
    std::string bytes;
    for (size_t k = 0; k < hexa.size(); k += 2)
      bytes += static_cast<char>(std::stoi(hexa.substr(k, 2), nullptr, 16));
    saida += CP1252ToUTF8(bytes);
    i = fim + 1;
  }
  saida.append(r, i, std::string::npos);
  return Trim(saida);
}

bool SubStrEmSubStr(const std::string& texto, const std::string& lista) {
  // The writer asks this for every group it opens: no entry is copied.
  std::string_view resto = lista;
  while (true) {
    const size_t fim = resto.find('|');
    const std::string_view entrada = resto.substr(0, fim);
    // Every text starts with an empty string, so without the first test a stray "||" or an empty
    // list would match everything.
    if (!entrada.empty() && std::string_view(texto).starts_with(entrada)) return true;
    if (fim == std::string_view::npos) return false;
    resto.remove_prefix(fim + 1);
  }
}

int RetornarPosEx(const std::string& sub, const std::string& texto, int inicio) {
  // Positions count from 1 and 0 means not found, so an invalid start or an empty sub gives the
  // same answer as a failed search. Looking for "b" in "abab" from 3 returns 4.
  if (inicio < 1 || sub.empty() || static_cast<size_t>(inicio) > texto.size()) return 0;
  const size_t p = texto.find(sub, static_cast<size_t>(inicio) - 1);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

namespace DFeUtil {

std::string IntToStrZero(std::int64_t numero, int tamanho) {
  std::string s = std::to_string(numero);
  const size_t n = tamanho < 0 ? 0 : static_cast<size_t>(tamanho);
  if (s.size() < n) return std::string(n - s.size(), '0') + s;
  // Longer numbers lose their leading digits: 12345 with width 4 gives "2345". A width of zero or
  // less gives empty text.
  return s.substr(s.size() - n);
}

bool ValidarCNPJ(const std::string& CNPJ) {
  // An empty message means the number is valid. The balcao:: prefix is needed here and in the two
  // functions below, because the plain name would find the wrapper itself.
  return balcao::ValidarCNPJ(CNPJ).empty();
}

bool ValidarCPF(const std::string& CPF) {
  return balcao::ValidarCPF(CPF).empty();
}

bool ValidarIE(const std::string& IE, const std::string& UF) {
  return balcao::ValidarIE(IE, UF).empty();
}

}  // namespace DFeUtil

}  // namespace balcao
