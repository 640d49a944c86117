// State registrations: one valid and one invalid number for every entry of
// the state table, the layout and length messages, and numbers published by
// the state authorities.
//
// The valid numbers are built here by each state's own published rule,
// written the way the states publish it (weights read from the left), not
// by the validator's weight rows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "validators/Validador.h"

namespace balcao {
namespace {

using Pesos = std::vector<int>;

int Soma(const std::string& digitos, const Pesos& pesos) {
  int s = 0;
  for (size_t i = 0; i < digitos.size(); ++i) s += (digitos[i] - '0') * pesos.at(i);
  return s;
}

// Weights 2, 3, ..., maior, 2, 3, ... starting at the rightmost digit.
Pesos Ciclicos(size_t n, int maior) {
  Pesos p(n);
  int peso = 2;
  for (size_t i = n; i-- > 0;) {
    p[i] = peso;
    peso = peso == maior ? 2 : peso + 1;
  }
  return p;
}

char Dig(int d) {
  return static_cast<char>('0' + d);
}

// 11 − (soma mod 11); the results 10 and 11 become se10 and se11.
char Onze(int soma, int se10 = 0, int se11 = 0) {
  const int d = 11 - soma % 11;
  return Dig(d == 10 ? se10 : d == 11 ? se11 : d);
}

std::string Mod11(const std::string& base, int maior = 9) {
  return base + Onze(Soma(base, Ciclicos(base.size(), maior)));
}

std::string Mod11Duplo(const std::string& base, int maior = 9) {
  return Mod11(Mod11(base, maior), maior);
}

// Alagoas and Rio Grande do Norte: (sum × 10) mod 11, 10 becomes 0.
std::string VezesDez(const std::string& base, const Pesos& pesos) {
  return base + Dig(Soma(base, pesos) * 10 % 11 % 10);
}

// Amapá: p and d by the number's range, digit 11 − ((p + sum) mod 11).
std::string Amapa(const std::string& base) {
  int p = 0, d = 0;
  if (base >= "03000001" && base <= "03017000") p = 5;
  if (base >= "03017001" && base <= "03019022") p = 9, d = 1;
  return base + Onze(p + Soma(base, {9, 8, 7, 6, 5, 4, 3, 2}), 0, d);
}

// Bahia: modulo 10 when the second digit is 0-5 or 8, else 11; the last
// digit first, then the one before it over the seven digits and the last.
std::string Bahia(const std::string& base7) {
  const int m = std::string("0123458").find(base7[1]) != std::string::npos ? 10 : 11;
  const auto dv = [m](int soma) {
    const int r = soma % m;
    return Dig(r == 0 || (m == 11 && r == 1) ? 0 : m - r);
  };
  const char ultimo = dv(Soma(base7, {8, 7, 6, 5, 4, 3, 2}));
  const char penultimo = dv(Soma(base7 + ultimo, {9, 8, 7, 6, 5, 4, 3, 2}));
  return base7 + penultimo + ultimo;
}

// Goiás: 11 − r, with r = 1 giving 1 inside 10103105-10119997 and 0 outside.
std::string Goias(const std::string& base) {
  const bool faixa = base >= "10103105" && base <= "10119997";
  return base + Onze(Soma(base, {9, 8, 7, 6, 5, 4, 3, 2}), faixa ? 1 : 0, 0);
}

// Minas Gerais: a 0 goes after the third digit, weights 1, 2, ... and the
// digits of each product are summed; then weights 3, 2, 11 ... 2 modulo 11.
std::string Minas(const std::string& base11) {
  const std::string doze = base11.substr(0, 3) + "0" + base11.substr(3);
  int s = 0;
  for (size_t i = 0; i < doze.size(); ++i) {
    const int produto = (doze[i] - '0') * (i % 2 == 0 ? 1 : 2);
    s += produto / 10 + produto % 10;
  }
  const std::string com1 = base11 + Dig((10 - s % 10) % 10);
  return com1 + Onze(Soma(com1, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

// Pernambuco, old 14-digit form: 11 − r, 10 becomes 0 and 11 becomes 1.
std::string PernambucoAntigo(const std::string& base13) {
  return base13 + Onze(Soma(base13, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}), 0, 1);
}

std::string Pernambuco(const std::string& base7) {
  const std::string com1 = base7 + Onze(Soma(base7, {8, 7, 6, 5, 4, 3, 2}));
  return com1 + Onze(Soma(com1, {9, 8, 7, 6, 5, 4, 3, 2}));
}

// Rondônia, old form: the three-digit municipality does not count; 10 → 0, 11 → 1.
std::string RondoniaAntigo(const std::string& base8) {
  return base8 + Onze(Soma(base8.substr(3), {6, 5, 4, 3, 2}), 0, 1);
}

std::string Rondonia(const std::string& base13) {
  return base13 + Onze(Soma(base13, Ciclicos(13, 9)), 0, 1);
}

std::string Roraima(const std::string& base8) {
  return base8 + Dig(Soma(base8, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}

// São Paulo: the rightmost digit of (sum mod 11).
char SaoPaulo1(const std::string& oito) {
  return Dig(Soma(oito, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10);
}
std::string SaoPaulo(const std::string& base8, const std::string& meio2) {
  const std::string onze = base8 + SaoPaulo1(base8) + meio2;
  return onze + Dig(Soma(onze, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10);
}
std::string SaoPauloRural(const std::string& base8, const std::string& fim3) {
  return "P" + base8 + SaoPaulo1(base8) + fim3;
}

// Tocantins, 11-digit form: the two type digits (3rd and 4th) do not count.
std::string Tocantins(const std::string& base10) {
  return base10 + Onze(Soma(base10, {9, 8, 0, 0, 7, 6, 5, 4, 3, 2}));
}

// The first base with the given two last digits replaced, from 00 to 99,
// whose sum (by `soma`) leaves remainder `resto` modulo 11.
std::string ComResto(const std::string& prefixo, int resto,
                     const std::function<int(const std::string&)>& soma) {
  for (int i = 0; i < 100; ++i) {
    const std::string base = prefixo + Dig(i / 10) + Dig(i % 10);
    if (soma(base) % 11 == resto) return base;
  }
  ADD_FAILURE() << "nenhuma base com resto " << resto << " para " << prefixo;
  return prefixo + "00";
}

struct CasoIE {
  std::string uf;
  std::string numero;
  size_t posDigito;     // 0-based position of a check digit to spoil
  std::string entrada;  // which entry of the table, for the failure message
};

std::vector<CasoIE> UmValidoPorEntrada() {
  const auto ultimo = [](const std::string& uf, const std::string& n, const std::string& e) {
    return CasoIE{uf, n, n.size() - 1, e};
  };
  const std::string goiasR1 = ComResto("101100", 1, [](const std::string& b) {
    return Soma(b, {9, 8, 7, 6, 5, 4, 3, 2});
  });
  const std::string goiasForaR1 = ComResto("105000", 1, [](const std::string& b) {
    return Soma(b, {9, 8, 7, 6, 5, 4, 3, 2});
  });
  const std::string amapaF = ComResto("030180", 2, [](const std::string& b) {
    return Soma(b, {9, 8, 7, 6, 5, 4, 3, 2});  // 9 + sum ≡ 0: the digit 11 becomes 1
  });
  const std::string peF = ComResto("18100100000", 0, [](const std::string& b) {
    return Soma(b, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2});
  });
  const std::string roF = ComResto("101625", 0, [](const std::string& b) {
    return Soma(b.substr(3), {6, 5, 4, 3, 2});
  });
  const std::string ro14F =
      ComResto("00000000625", 0, [](const std::string& b) { return Soma(b, Ciclicos(13, 9)); });
  const std::string sp = SaoPaulo("11004249", "01");
  const std::string spRural = SaoPauloRural("01100424", "002");
  return {
      ultimo("AC", Mod11("01234567"), "AC 9"),
      ultimo("AC", Mod11Duplo("01234567890"), "AC 13"),
      {"AC", Mod11Duplo("01234567890"), 11, "AC 13, primeiro dígito"},
      ultimo("AL", VezesDez("24300715", {9, 8, 7, 6, 5, 4, 3, 2}), "AL"),
      ultimo("AP", Amapa("03012345"), "AP abaixo da faixa"),
      ultimo("AP", Amapa(amapaF), "AP na faixa, F = 1"),
      ultimo("AP", Amapa("03055555"), "AP acima da faixa"),
      ultimo("AM", Mod11("04341484"), "AM"),
      ultimo("BA", Bahia("1234566"), "BA módulo 10"),
      ultimo("BA", Bahia("0812345"), "BA módulo 10, segundo dígito 8"),
      {"BA", Bahia("0612345"), 7, "BA módulo 11, dígito Y"},
      ultimo("BA", Bahia("0612345"), "BA módulo 11"),
      ultimo("CE", Mod11("06000001"), "CE"),
      ultimo("DF", Mod11Duplo("07300001001"), "DF"),
      ultimo("ES", Mod11("08200300"), "ES"),
      ultimo("GO", Goias("10987654"), "GO"),
      ultimo("GO", Goias(goiasR1), "GO na faixa, G = 1"),
      ultimo("GO", Goias(goiasForaR1), "GO fora da faixa, resto 1"),
      ultimo("MA", Mod11("12000038"), "MA"),
      ultimo("MT", Mod11("0013000001"), "MT"),
      ultimo("MS", Mod11("28310720"), "MS"),
      ultimo("MG", Minas("06230790400"), "MG"),
      {"MG", Minas("06230790400"), 11, "MG, primeiro dígito"},
      ultimo("PA", Mod11("15999999"), "PA"),
      ultimo("PB", Mod11("16015015"), "PB"),
      ultimo("PR", Mod11Duplo("12345678", 7), "PR"),
      {"PR", Mod11Duplo("12345678", 7), 8, "PR, primeiro dígito"},
      ultimo("PE", PernambucoAntigo(peF), "PE 14, F = 1"),
      ultimo("PE", Pernambuco("0321418"), "PE 9"),
      {"PE", Pernambuco("0321418"), 7, "PE 9, primeiro dígito"},
      ultimo("PI", Mod11("19301656"), "PI"),
      ultimo("RJ", Mod11("7845312", 7), "RJ"),
      ultimo("RN", VezesDez("20040040", {9, 8, 7, 6, 5, 4, 3, 2}), "RN 9"),
      ultimo("RN", VezesDez("200400401", {10, 9, 8, 7, 6, 5, 4, 3, 2}), "RN 10"),
      ultimo("RS", Mod11("224365879"), "RS"),
      ultimo("RO", RondoniaAntigo(roF), "RO 9, F = 1"),
      ultimo("RO", Rondonia(ro14F), "RO 14, F = 1"),
      ultimo("RR", Roraima("24006628"), "RR"),
      ultimo("SC", Mod11("25104085"), "SC"),
      ultimo("SE", Mod11("27123456"), "SE"),
      {"SP", sp, 8, "SP 12, primeiro dígito"},
      ultimo("SP", sp, "SP 12"),
      {"SP", spRural, 9, "SP produtor rural"},
      ultimo("TO", Tocantins("2903022783"), "TO 11"),
      ultimo("TO", Mod11("29022783"), "TO 9"),
  };
}

TEST(InscricaoEstadual, NumeroValidoDeCadaEntradaPassa) {
  for (const auto& c : UmValidoPorEntrada()) {
    EXPECT_EQ(ValidarIE(c.numero, c.uf), "") << c.entrada << ": " << c.numero;
  }
}

TEST(InscricaoEstadual, DigitoTrocadoEmCadaEntradaFalha) {
  for (const auto& c : UmValidoPorEntrada()) {
    std::string errado = c.numero;
    errado[c.posDigito] = Dig((errado[c.posDigito] - '0' + 1) % 10);
    EXPECT_EQ(ValidarIE(errado, c.uf),
              "Insc.Estadual inválida para " + c.uf + " Dígito verificador inválido.")
        << c.entrada << ": " << errado;
  }
}

TEST(InscricaoEstadual, AsRegrasEspeciaisMudamODigito) {
  // The same remainder gives another digit inside and outside the ranges;
  // proves the cases above really reached the special digits.
  for (const auto& c : UmValidoPorEntrada()) {
    if (c.entrada == "GO na faixa, G = 1") {
      EXPECT_EQ(c.numero.back(), '1');
    } else if (c.entrada == "GO fora da faixa, resto 1") {
      EXPECT_EQ(c.numero.back(), '0');
    } else if (c.entrada.find("F = 1") != std::string::npos) {
      EXPECT_EQ(c.numero.back(), '1') << c.entrada;
    }
  }
}

TEST(InscricaoEstadual, NumerosPublicadosPelosEstados) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"AC", "01.004.823/001-12"},  {"AL", "240000048"},        {"AP", "030123459"},
      {"BA", "123456-63"},          {"BA", "612345-57"},        {"BA", "1000003-06"},
      {"CE", "06000001-5"},         {"DF", "07.300001.001-09"}, {"GO", "10.987.654-7"},
      {"MA", "12.000.038-5"},       {"MT", "0013000001-9"},     {"MG", "062.307.904/0081"},
      {"PA", "15-999999-5"},        {"PR", "123.45678-50"},     {"PE", "0321418-40"},
      {"PE", "18.1.001.0000004-9"}, {"PI", "19.301.656-7"},     {"RN", "20.040.040-1"},
      {"RN", "20.0.040.040-0"},     {"RS", "224/3658792"},      {"RO", "101.62521-3"},
      {"RO", "0000000062521-3"},    {"RR", "24006628-1"},       {"SC", "251.040.852"},
      {"SE", "27123456-3"},         {"SP", "110.042.490.114"},  {"SP", "P-01100424.3/002"},
      {"TO", "29010227836"},
  };
  for (const auto& [uf, numero] : casos) {
    EXPECT_EQ(ValidarIE(numero, uf), "") << uf << " " << numero;
  }
}

TEST(InscricaoEstadual, MensagensDeFormaETamanho) {
  struct Caso {
    std::string numero, uf, msg;
  };
  const std::vector<Caso> casos = {
      {"ISENTO", "SP", ""},
      {" isento ", "XX", ""},
      {"123456789", "", "Informe a UF no campo Complemento"},
      {"123456789", "XX", "UF inválido: XX"},
      {"12A456789", "SP", "Caracteres inválidos na Inscrição Estadual"},
      {"P12345678", "AM", "Insc.Estadual inválida para AM Dígito 1 deveria ser 0-9 "},
      {"1P2345678", "SP", "Caracteres inválidos na Inscrição Estadual"},
      {"12345678", "SP", "Insc.Estadual inválida para SP Tamanho Inválido"},
      {"0123456789", "AC", "Insc.Estadual inválida para AC Tamanho Inválido"},
      {"12345678", "PE", "Insc.Estadual inválida para PE Tamanho Inválido"},
      {"2012345", "RN", "Insc.Estadual inválida para RN Tamanho Inválido"},
      {"1234567890", "TO", "Insc.Estadual inválida para TO Tamanho Inválido"},
      {"123456789", "EX", "Insc.Estadual inválida para EX Tamanho Inválido"},
      {"021234567", "AC", "Insc.Estadual inválida para AC Dígito 2 deveria ser 1 "},
      {"5212345678", "RS", "Insc.Estadual inválida para RS Dígito 1 deveria ser 0-4 "},
      {"21234567", "RJ", "Insc.Estadual inválida para RJ Dígito 1 deveria ser 1,7,8,9 "},
      {"123456789", "GO", "Insc.Estadual inválida para GO Dígito 2 deveria ser 0,1,5 "},
      {"29512345678", "TO", "Insc.Estadual inválida para TO Dígito 3 deveria ser 0,9 "},
      {"29042345678", "TO", "Insc.Estadual inválida para TO Dígito 4 deveria ser 1,2,3,9 "},
      {"18012345678901", "PE", "Insc.Estadual inválida para PE Dígito 3 deveria ser 1-9 "},
      {"012345678", "RO", "Insc.Estadual inválida para RO Dígito 1 deveria ser 1-9 "},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidarIE(c.numero, c.uf), c.msg) << c.uf << " " << c.numero;
  }
}

TEST(InscricaoEstadual, PreenchimentoComZeros) {
  // Bahia with 8 digits and Mato Grosso with 9 are padded without being asked.
  EXPECT_EQ(ValidarIE(Bahia("0123456").substr(1), "BA"), "");
  EXPECT_EQ(ValidarIE(Mod11("0013000001").substr(2), "MT"), "");

  // AjustarTamanho pads to the state's length; without it the length fails.
  const std::string ce = Mod11("00000123");
  TValidador v;
  v.TipoDocto = TValTipoDocto::docInscEst;
  v.Complemento = "CE";
  v.SetDocumento(ce.substr(4));
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "Insc.Estadual inválida para CE Tamanho Inválido");
  v.AjustarTamanho = true;
  EXPECT_TRUE(v.Validar()) << v.MsgErro();
}

TEST(InscricaoEstadual, ExibeDigitoCorretoEUFMinuscula) {
  const std::string sc = Mod11("25104085");
  std::string errado = sc;
  errado.back() = Dig((sc.back() - '0' + 1) % 10);
  TValidador v;
  v.TipoDocto = TValTipoDocto::docInscEst;
  v.Complemento = "sc";
  v.ExibeDigitoCorreto = true;
  v.SetDocumento(errado);
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(),
            std::string("Insc.Estadual inválida para SC Dígito verificador inválido.") +
                ".. Calculado: " + sc.back());
  EXPECT_EQ(v.DigitoCalculado(), std::string(1, sc.back()));
}

}  // namespace
}  // namespace balcao
