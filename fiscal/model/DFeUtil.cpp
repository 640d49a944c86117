#include "fiscal/model/DFeUtil.h"

#include <algorithm>
#include <iterator>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "validators/Validador.h"

namespace balcao {
namespace {

// Country codes of the layout's country table (central bank list).
constexpr int kPaises[] = {
    132,  175,  230,  310,  370,  400,  418,  434,  477,  531,  590,  639,  647,  655,  698,  728,
    736,  779,  809,  817,  833,  850,  876,  884,  906,  930,  973,  981,  1015, 1058, 1082, 1112,
    1155, 1198, 1279, 1376, 1414, 1457, 1490, 1504, 1511, 1546, 1589, 1600, 1619, 1635, 1651, 1694,
    1732, 1775, 1830, 1872, 1902, 1937, 1953, 1961, 1988, 1996, 2291, 2321, 2356, 2399, 2402, 2437,
    2445, 2453, 2461, 2470, 2496, 2518, 2534, 2550, 2593, 2674, 2712, 2755, 2810, 2852, 2895, 2917,
    2933, 2976, 3018, 3050, 3093, 3131, 3174, 3255, 3298, 3310, 3344, 3379, 3417, 3450, 3514, 3557,
    3573, 3595, 3611, 3654, 3697, 3727, 3751, 3794, 3832, 3867, 3913, 3930, 3999, 4030, 4111, 4200,
    4260, 4278, 4316, 4340, 4383, 4405, 4421, 4456, 4472, 4499, 4502, 4525, 4553, 4588, 4618, 4642,
    4677, 4723, 4740, 4766, 4774, 4855, 4880, 4936, 4944, 4952, 4979, 4985, 5010, 5053, 5070, 5088,
    5118, 5177, 5215, 5258, 5282, 5312, 5355, 5380, 5428, 5452, 5487, 5517, 5568, 5738, 5754, 5762,
    5780, 5800, 5860, 5894, 5932, 5991, 6033, 6076, 6114, 6238, 6254, 6289, 6408, 6475, 6602, 6653,
    6700, 6750, 6769, 6777, 6858, 6874, 6904, 6912, 6955, 6971, 7005, 7056, 7102, 7153, 7200, 7285,
    7315, 7358, 7370, 7412, 7447, 7480, 7501, 7544, 7560, 7595, 7641, 7676, 7706, 7722, 7765, 7803,
    7820, 7838, 7889, 7919, 7951, 8001, 8052, 8109, 8150, 8206, 8230, 8249, 8273, 8281, 8311, 8338,
    8451, 8478, 8486, 8508, 8583, 8630, 8664, 8702, 8737, 8885, 8907};

// Items of the service list (item number without its point: 1.01 is 101).
bool ItemDaListaDeServicos(int codigo) {
  // Highest sub-item of each of the 40 groups.
  static constexpr int kUltimo[41] = {0,  8,  1, 5,  23, 9, 5, 22, 2, 3, 10, 4, 17, 5,
                                      13, 18, 1, 24, 1,  1, 3, 1,  1, 1, 1,  4, 1,  1,
                                      1,  1,  1, 1,  1,  1, 1, 1,  1, 1, 1,  1, 1};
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
  const int mes = std::stoi(aamm.substr(2, 2));
  return mes >= 1 && mes <= 12;
}

int ValidarCodigoPais(int cPais) {
  const std::string codigo = DFeUtil::IntToStrZero(cPais, 4);
  if (!StrIsNumber(codigo)) return -1;
  if (std::find(std::begin(kPaises), std::end(kPaises), std::stoi(codigo)) != std::end(kPaises))
    return 1;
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
  if (codigo == 9999999) return true;
  const std::string s = std::to_string(codigo);
  for (int especial : kMunicipiosEspeciais)
    if (s.substr(0, 6) == std::to_string(especial).substr(0, 6)) return codigo == especial;
  if (s.size() != 7 || !StrIsNumber(s)) return false;
  if (!ValidarCodigoUF(std::stoi(s.substr(0, 2))) || s.substr(2, 4) == "0000") return false;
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
  std::string r = retirarAcentos ? TiraAcentos(texto) : texto;
  r = ParseText(UTF8ToCP1252(r), false);
  if (retirarEspacos) {
    std::string compacto;
    compacto.reserve(r.size());
    for (char c : r)
      if (!(c == ' ' && !compacto.empty() && compacto.back() == ' ')) compacto += c;
    r = std::move(compacto);
  }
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
  size_t inicio = 0;
  while (inicio <= lista.size()) {
    size_t fim = lista.find('|', inicio);
    if (fim == std::string::npos) fim = lista.size();
    const std::string entrada = lista.substr(inicio, fim - inicio);
    if (!entrada.empty() && texto.compare(0, entrada.size(), entrada) == 0) return true;
    inicio = fim + 1;
  }
  return false;
}

int RetornarPosEx(const std::string& sub, const std::string& texto, int inicio) {
  if (inicio < 1 || sub.empty() || static_cast<size_t>(inicio) > texto.size()) return 0;
  const size_t p = texto.find(sub, static_cast<size_t>(inicio) - 1);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

namespace DFeUtil {

std::string IntToStrZero(std::int64_t numero, int tamanho) {
  std::string s = std::to_string(numero);
  const size_t n = tamanho < 0 ? 0 : static_cast<size_t>(tamanho);
  if (s.size() < n) return std::string(n - s.size(), '0') + s;
  return s.substr(s.size() - n);
}

bool ValidarCNPJ(const std::string& CNPJ) {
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
