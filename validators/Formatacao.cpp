/*
 * Turns loosely typed numbers into their printed forms. Each formatter first strips the text to
 * its digits (or CNPJ characters), then brings it to a known length and cuts it into groups or
 * pours it into a mask. Nothing here verifies check digits.
 */
#include "validators/Formatacao.h"

#include "validators/CaracteresCNPJ.h"
#include "validators/Texto.h"

namespace balcao {

using namespace validadores_detalhe;

namespace {

std::string SemZerosEsquerda(const std::string& digitos) {
  const size_t i = digitos.find_first_not_of('0');
  return i == std::string::npos ? std::string() : digitos.substr(i);
}

}  // namespace

// Fills the mask from its right end, so digits that find no "*" are lost on the left: "12345" in
// "**-**" gives "23-45".
std::string FormatarMascaraNumerica(const std::string& ANumValue, const std::string& Mascara) {
  const std::string numero = Aparar(ANumValue);
  std::string r(Mascara.size(), ' ');
  size_t restantes = numero.size();
  for (size_t i = Mascara.size(); i-- > 0;) {
    if (Mascara[i] == '*') {
      r[i] = restantes > 0 ? numero[--restantes] : '0';
    } else {
      r[i] = Mascara[i];
    }
  }
  return r;
}

std::string FormatarCPF(const std::string& AValue) {
  // ZerosEsquerda returns exactly 11 characters, which keeps the substr calls in range even for
  // empty input.
  const std::string d = ZerosEsquerda(SoDigitos(AValue), 11);
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

std::string FormatarCNPJ(const std::string& AValue) {
  const std::string d = ZerosEsquerda(SoCaracteresCNPJ(AValue), 14);
  return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" +
         d.substr(12, 2);
}

std::string FormatarCNPJouCPF(const std::string& AValue) {
  const std::string d = SoCaracteresCNPJ(AValue);
  if (d.empty()) return {};
  // A count other than 14 goes to FormatarCPF, which drops letters and pads or cuts to 11 digits.
  return d.size() == 14 ? FormatarCNPJ(d) : FormatarCPF(d);
}

std::string FormatarCEP(const std::string& AValue) {
  std::string d = SoDigitos(AValue);
  // Up to five digits are taken as the first group alone: "1310" becomes "01310-000". Six or seven
  // are a full number without its leading zeros: "1310100" becomes "01310-100".
  if (d.size() < 5) {
    d = ZerosEsquerda(d, 5);
  }
  if (d.size() == 5) {
    d += "000";
  } else {
    d = ZerosEsquerda(d, 8);
  }
  return d.substr(0, 5) + "-" + d.substr(5, 3);
}

std::string FormatarCEP(std::int64_t AValue) {
  return FormatarCEP(std::to_string(AValue));
}

std::string FormatarFone(const std::string& AValue, const std::string& DDDPadrao) {
  std::string d = SoDigitos(AValue);
  // Must be read before the zeros are stripped, because the 0800 case below depends on it.
  const bool comecavaComZero = !d.empty() && d[0] == '0';
  d = SemZerosEsquerda(d);
  if (d.empty()) return {};  // also a number made only of zeros
  if (d.size() <= 9 && !DDDPadrao.empty()) d = DDDPadrao.substr(0, 2) + d;
  if (d.size() > 12) d = d.substr(0, 2) + SemZerosEsquerda(d.substr(2));

  std::string mascara;
  switch (d.size()) {
    case 9:
      mascara = "*****-****";
      break;
    case 10:
      // "08001234567" arrives as "8001234567"; the mask has eleven places, so the lost zero comes
      // back: "0800-123-4567".
      mascara = comecavaComZero && d.substr(1, 2) == "00" ? "****-***-****" : "(**)****-****";
      break;
    case 11:
      mascara = "(**)*****-****";
      break;
    case 12:
      mascara = "+**(**)****-****";
      break;
    default:
      mascara = d.size() < 9 ? "****-****" : "+**(**)*****-****";
      break;
  }
  return FormatarMascaraNumerica(d, mascara);
}

}  // namespace balcao
