/*
 * Rounds, compares, formats and parses decimal numbers; apart from the two functions at the end,
 * which read the global locale, results do not depend on it. FloatToString and FormatFloatBr pass
 * a masked value to FormatarComMascara, which reads the mask into counts and then rounds the
 * decimal digits as text, not in binary. Reading goes the other way: StringToFloat rewrites the
 * text into one normal form or throws EConvertError, which StringToFloatDef turns into a default.
 */
#include "fiscal/model/UtilNumeros.h"

#include <charconv>
#include <cmath>
#include <locale>

#include "fiscal/model/UtilTexto.h"

namespace balcao {

// Half goes away from zero because 0.5 is added with the sign of the value before the cut: with
// digito 2, 1250 becomes 12.5, then 13, then 1300, and -1250 gives -1300.
double SimpleRoundToEX(double valor, int digito) {
  const double fator = std::pow(10.0, digito);
  if (valor < 0) return fator * std::trunc(valor / fator - 0.5);
  return fator * std::trunc(valor / fator + 0.5);
}

// Rounding to nine decimals first keeps binary residue from costing a unit: 0.29 * 100 is held as
// 28.999999999999996, which a plain cut would turn into 28 instead of 29.
std::int64_t TruncFix(double valor) {
  return static_cast<std::int64_t>(std::trunc(SimpleRoundToEX(valor, -9)));
}

// The tolerance is inclusive, and the difference is rounded so that residue does not spoil a tie:
// 1.1 against 1.0 with tolerance 0.1 gives 0, though the raw difference is slightly above 0.1.
int ComparaValor(double valor1, double valor2, double tolerancia) {
  const double diferenca = SimpleRoundToEX(std::fabs(valor1 - valor2), -9);
  if (diferenca <= tolerancia) return 0;
  return valor1 >= valor2 ? 1 : -1;
}

std::string FloatMask(int decimais, bool grupos) {
  if (decimais <= 0) return "0";
  return std::string(grupos ? "," : "") + "0." + std::string(static_cast<size_t>(decimais), '0');
}

namespace {

struct Mascara {
  int digitosInteiros = 0;    // "0" before the decimal point
  int decimaisFixos = 0;      // "0" after it
  int decimaisOpcionais = 0;  // "#" after it
  bool grupos = false;
};

Mascara LerMascara(const std::string& mascara) {
  Mascara m;
  const size_t ponto = mascara.find('.');
  const size_t fimInteiro = ponto == std::string::npos ? mascara.size() : ponto;
  for (size_t i = 0; i < fimInteiro; ++i) {
    if (mascara[i] == '0') ++m.digitosInteiros;
    if (mascara[i] == ',') m.grupos = true;
  }
  if (ponto != std::string::npos) {
    for (size_t i = ponto + 1; i < mascara.size(); ++i) {
      // A "0" makes the "#" places before it fixed too, since a digit in the middle cannot be left
      // out: "0.#0" has two fixed decimals, "0.0##" one fixed and two optional.
      if (mascara[i] == '0') {
        m.decimaisFixos += 1 + m.decimaisOpcionais;
        m.decimaisOpcionais = 0;
      } else if (mascara[i] == '#') {
        ++m.decimaisOpcionais;
      }
    }
  }
  return m;
}

// Adds one unit to the last digit of a decimal digit string.
void Incrementar(std::string& digitos) {
  for (size_t i = digitos.size(); i-- > 0;) {
    if (digitos[i] == '9') {
      digitos[i] = '0';
    } else {
      ++digitos[i];
      return;
    }
  }
  digitos.insert(digitos.begin(), '1');
}

}  // namespace

std::string FormatarComMascara(double valor, const std::string& mascara, char separadorDecimal,
                               char separadorMilhar) {
  if (!std::isfinite(valor)) return std::isnan(valor) ? "NAN" : (valor < 0 ? "-INF" : "INF");
  const Mascara m = LerMascara(mascara);
  const int decimais = m.decimaisFixos + m.decimaisOpcionais;

  // The shortest text that reads back as the value: a value that prints as
  // an exact half is treated as one.
  char buffer[512];
  const auto res =
      std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(valor), std::chars_format::fixed);
  std::string texto(buffer, res.ptr);
  const size_t ponto = texto.find('.');
  std::string inteiro = ponto == std::string::npos ? texto : texto.substr(0, ponto);
  std::string fracao = ponto == std::string::npos ? "" : texto.substr(ponto + 1);

  // Round half away from zero at the last decimal of the mask.
  const bool arredondarParaCima =
      fracao.size() > static_cast<size_t>(decimais) && fracao[static_cast<size_t>(decimais)] >= '5';
  fracao.resize(static_cast<size_t>(decimais), '0');
  if (arredondarParaCima) {
    // Both parts are joined so that a carry can cross the decimal point: 9.995 with two decimals
    // gives "999", then "1000", cut again into "10" and "00". Cutting from the right allows for
    // the extra digit.
    std::string tudo = inteiro + fracao;
    Incrementar(tudo);
    inteiro = tudo.substr(0, tudo.size() - fracao.size());
    fracao = tudo.substr(tudo.size() - fracao.size());
  }
  while (fracao.size() > static_cast<size_t>(m.decimaisFixos) && fracao.back() == '0')
    fracao.pop_back();

  // The integer part loses its zeros and is then padded to the mask, so 0.5 under "#.00" starts
  // with the separator.
  size_t zeros = 0;
  while (zeros < inteiro.size() && inteiro[zeros] == '0') ++zeros;
  inteiro.erase(0, zeros);
  if (inteiro.size() < static_cast<size_t>(m.digitosInteiros))
    inteiro.insert(0, static_cast<size_t>(m.digitosInteiros) - inteiro.size(), '0');

  // Decided on the rounded digits, so that -0.004 under "0.00" shows no minus sign.
  const bool tudoZero = inteiro.find_first_not_of('0') == std::string::npos &&
                        fracao.find_first_not_of('0') == std::string::npos;

  std::string saida;
  if (valor < 0 && !tudoZero) saida += '-';
  if (m.grupos && separadorMilhar != '\0') {
    for (size_t i = 0; i < inteiro.size(); ++i) {
      if (i > 0 && (inteiro.size() - i) % 3 == 0) saida += separadorMilhar;
      saida += inteiro[i];
    }
  } else {
    saida += inteiro;
  }
  if (!fracao.empty()) {
    saida += separadorDecimal;
    saida += fracao;
  }
  return saida;
}

std::string FloatToString(double valor, char separadorDecimal, const std::string& mascara) {
  if (mascara.empty()) {
    // Fifteen significant digits hide binary residue, so 0.1 + 0.2 gives "0.3"; very large or
    // small values come out with an exponent.
    char buffer[64];
    const auto res =
        std::to_chars(buffer, buffer + sizeof(buffer), valor, std::chars_format::general, 15);
    std::string texto(buffer, res.ptr);
    for (char& c : texto)
      if (c == '.') c = separadorDecimal;
    return texto;
  }
  // Grouping is never written here.
  return FormatarComMascara(valor, mascara, separadorDecimal, '\0');
}

std::string FormatFloatBr(double valor, const std::string& mascara) {
  return FormatarComMascara(valor, mascara.empty() ? ",0.00" : mascara, ',', '.');
}

double StringToFloat(const std::string& texto) {
  const std::string t = Trim(texto);
  // Accept: sign, digits with at most one separator ("." or ","), and an
  // optional exponent.
  std::string normal;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') normal += '-';
    ++i;
  }
  bool digito = false, separador = false;
  // A second separator ends this loop and so fails the whole-text test below: "1.234,56" throws,
  // while "1.234" reads as a little over one, not as a thousand.
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (CharIsNum(c)) {
      digito = true;
      normal += c;
    } else if ((c == '.' || c == ',') && !separador) {
      separador = true;
      normal += '.';
    } else {
      break;
    }
  }
  if (digito && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    bool expoente = false;
    while (i < t.size() && CharIsNum(t[i])) {
      normal += t[i++];
      expoente = true;
    }
    // An "e" without digits after it makes the whole text invalid.
    if (!expoente) digito = false;
  }
  if (!digito || i != t.size())
    throw EConvertError("'" + texto + "' não é um valor numérico válido");
  double valor = 0;
  const char* inicio = normal.data();
  if (*inicio == '-') ++inicio;
  const auto res = std::from_chars(inicio, normal.data() + normal.size(), valor);
  if (res.ec != std::errc() || res.ptr != normal.data() + normal.size())
    throw EConvertError("'" + texto + "' não é um valor numérico válido");
  return normal[0] == '-' ? -valor : valor;
}

double StringToFloatDef(const std::string& texto, double padrao) {
  if (Trim(texto).empty()) return padrao;
  try {
    return StringToFloat(texto);
  } catch (const EConvertError&) {
    return padrao;
  }
}

char SeparadorDecimalLocal() {
  return std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
}

char SeparadorMilharLocal() {
  return std::use_facet<std::numpunct<char>>(std::locale()).thousands_sep();
}

}  // namespace balcao
