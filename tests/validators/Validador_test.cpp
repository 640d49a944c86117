// CPF, CNPJ, GTIN and state-abbreviation checks and the validator's options.

#include "validators/Validador.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validators/Formatacao.h"

namespace balcao {
namespace {

// Feeds fixed documents to the one-call functions and to TValidador objects, then compares the
// text that comes back; an empty string means valid. The option tests follow one path: set the
// options, call SetDocumento, call Validar, then read MsgErro, DigitoCalculado or DoctoValidado.
// That order matters, because a new document discards the earlier result. The alphanumeric CNPJ
// test works out check digits with its own helper, so its valid numbers don't depend on the
// library they test.
struct Caso {
  TValTipoDocto tipo;
  std::string documento;
  std::string msg;  // empty: valid
};

TEST(Validador, MensagensDeCadaTipo) {
  using T = TValTipoDocto;
  // Wrong digits are spoiled one at a time: for CPF 35, the 36 row breaks the second digit and the
  // 25 row the first. Repeated digits get their own text, "CPF inválido !", while an all-zero CNPJ
  // gets the ordinary message. Outer spaces are accepted but inner ones count as wrong characters.
  const std::vector<Caso> casos = {
      // CPF (check digits: 111444777 → 35, 012345678 → 90)
      {T::docCPF, "111.444.777-35", ""},
      {T::docCPF, "01234567890", ""},
      {T::docCPF, "  904.839.260-86 ", ""},
      {T::docCPF, "111.444.777-36", "CPF inválido."},
      {T::docCPF, "111.444.777-25", "CPF inválido."},
      {T::docCPF, "11111111111", "CPF inválido !"},
      {T::docCPF, "000.000.000-00", "CPF inválido !"},
      {T::docCPF, "111.444.777-3A", "CPF deve ter 11 dígitos. (Apenas números)"},
      {T::docCPF, "1234567890", "CPF deve ter 11 dígitos. (Apenas números)"},
      {T::docCPF, "111 444 777 35", "CPF deve ter 11 dígitos. (Apenas números)"},
      {T::docCPF, " ./- ", "CPF não pode ser vazio."},
      // CNPJ (112223330001 → 81, 061572500001 → 16)
      {T::docCNPJ, "11.222.333/0001-81", ""},
      {T::docCNPJ, "06157250000116", ""},
      {T::docCNPJ, "11.222.333/0001-82", "CNPJ inválido."},
      {T::docCNPJ, "11.222.333/0001-71", "CNPJ inválido."},
      {T::docCNPJ, "00000000000000", "CNPJ inválido."},
      {T::docCNPJ, "6157250000116", "CNPJ deve ter 14 dígitos. (Apenas números)"},
      {T::docCNPJ, "1122233300018X", "CNPJ deve ter 14 dígitos. (Apenas números)"},
      {T::docCNPJ, "", "CNPJ não pode ser vazio."},
      // GTIN-8, -12, -13 and -14
      {T::docGTIN, "96385074", ""},
      {T::docGTIN, "036000291452", ""},
      {T::docGTIN, "7891000315507", ""},
      {T::docGTIN, "17891000315504", ""},
      {T::docGTIN, "7891000315508", "Código GTIN inválido."},
      {T::docGTIN, "7891000315500", "Código GTIN inválido."},
      {T::docGTIN, "1234567890",
       "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres."},
      {T::docGTIN, "789100031550A",
       "Código GTIN inválido, o código GTIN deve conter somente números."},
      {T::docGTIN, "SEM GTIN", "Código GTIN inválido, o código GTIN deve conter somente números."},
      {T::docGTIN, "", "GTIN não pode ser vazio."},
      // State abbreviations
      {T::docUF, "sp", ""},
      {T::docUF, "EX", ""},
      {T::docUF, "XY", "UF inválido: XY"},
      {T::docUF, "", "UF não pode ser vazio."},
      {T::docInscEst, "", "Inscrição Estadual não pode ser vazio."},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ValidarDocumento(c.tipo, c.documento), c.msg) << c.documento;
  }
}

TEST(Validador, FuncoesDeCadaTipo) {
  EXPECT_EQ(ValidarCPF("111.444.777-35"), "");
  EXPECT_EQ(ValidarCPF("111.444.777-34"), "CPF inválido.");
  EXPECT_EQ(ValidarCNPJ("11.222.333/0001-81"), "");
  EXPECT_EQ(ValidarCNPJ("11.222.333/0001-80"), "CNPJ inválido.");
  EXPECT_EQ(ValidarGTIN("96385074"), "");
  EXPECT_EQ(ValidarGTIN("96385075"), "Código GTIN inválido.");
  EXPECT_EQ(ValidarIE("110.042.490.114", "SP"), "");
  EXPECT_EQ(ValidarIE("110.042.490.115", "SP"),
            "Insc.Estadual inválida para SP Dígito verificador inválido.");
}

TEST(Validador, ExibeDigitoCorreto) {
  struct CasoDigito {
    TValTipoDocto tipo;
    std::string documento, msg, digito;
  };
  // Messages are compared byte for byte, so their uneven dots and accents are part of the
  // contract. CPF and CNPJ report both check digits together, GTIN a single one: 9638507 sums to
  // 86 with weights 3 and 1, and 90 − 86 = 4.
  const std::vector<CasoDigito> casos = {
      {TValTipoDocto::docCPF, "11144477700", "CPF inválido... Dígito calculado: 35", "35"},
      {TValTipoDocto::docCNPJ, "11222333000100", "CNPJ inválido... Digito calculado: 81", "81"},
      {TValTipoDocto::docGTIN, "96385070", "Código GTIN inválido. Dígito calculado: 4", "4"},
  };
  for (const auto& c : casos) {
    TValidador v;
    v.TipoDocto = c.tipo;
    v.ExibeDigitoCorreto = true;
    v.SetDocumento(c.documento);
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), c.msg);
    EXPECT_EQ(v.DigitoCalculado(), c.digito);
  }
}

TEST(Validador, AjustarTamanhoPreencheComZeros) {
  struct CasoAjuste {
    TValTipoDocto tipo;
    std::string documento, msgSem, msgCom;
  };
  // The last row shows that padding only repairs the length: thirteen zeros become fourteen and
  // are then refused as a number.
  const std::vector<CasoAjuste> casos = {
      {TValTipoDocto::docCPF, "1234567890", "CPF deve ter 11 dígitos. (Apenas números)", ""},
      {TValTipoDocto::docCNPJ, "6157250000116", "CNPJ deve ter 14 dígitos. (Apenas números)", ""},
      {TValTipoDocto::docCNPJ, "0000000000000", "CNPJ deve ter 14 dígitos. (Apenas números)",
       "CNPJ inválido."},
  };
  for (const auto& c : casos) {
    TValidador v;
    v.TipoDocto = c.tipo;
    v.SetDocumento(c.documento);
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), c.msgSem);
    // The document isn't set again, so the option has to act on the value already held, and a
    // second Validar must replace the first message, leaving it empty on success.
    v.AjustarTamanho = true;
    EXPECT_EQ(v.Validar(), c.msgCom.empty());
    EXPECT_EQ(v.MsgErro(), c.msgCom);
  }
}

TEST(Validador, DocumentoNovoEsqueceAVerificacao) {
  // TipoDocto stays at its default, which has to be CPF for the digits 35 to come out below.
  TValidador v;
  v.ExibeDigitoCorreto = true;
  v.SetDocumento("111.444.777-00");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.DigitoCalculado(), "35");
  EXPECT_EQ(v.DoctoValidado(), "11144477700");

  v.SetDocumento("111.444.777-00");  // same value: nothing changes
  EXPECT_EQ(v.DigitoCalculado(), "35");

  // The cleaned, upper-case text is readable before Validar runs, while the message and digit from
  // the previous document are gone.
  v.SetDocumento("a.b-c");
  EXPECT_EQ(v.MsgErro(), "Função Validar não foi chamada");
  EXPECT_EQ(v.DigitoCalculado(), "");
  EXPECT_EQ(v.DoctoValidado(), "ABC");
}

TEST(Validador, PermiteVazioIgnorarCharEEvento) {
  TValidador v;
  v.TipoDocto = TValTipoDocto::docCNPJ;
  // The document holds nothing but ignored characters, so it counts as empty once cleaned.
  v.PermiteVazio = true;
  v.SetDocumento(" ./- ");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(v.MsgErro(), "");

  std::vector<std::string> avisos;
  v.OnMsgErro = [&](const std::string& m) { avisos.push_back(m); };
  // With only the dot ignored, the slash and hyphen stay and the text has 16 characters, hence the
  // length message. The later document uses dots alone and cleans down to 14 digits.
  v.IgnorarChar = std::string(1, '.');  // keep "/" and "-"
  v.SetDocumento("11.222.333/0001-81");
  EXPECT_FALSE(v.Validar());
  // ASSERT stops the test here if the callback never ran, since avisos[0] would then read past the
  // end.
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_EQ(avisos[0], "CNPJ deve ter 14 dígitos. (Apenas números)");

  v.SetDocumento("11.222.333.0001.81");
  EXPECT_TRUE(v.Validar());
  EXPECT_EQ(avisos.size(), 1u);  // no call on success
}

TEST(Validador, RaiseExceptLevantaAMensagem) {
  TValidador v;
  v.RaiseExcept = true;
  v.SetDocumento("22222222222");
  try {
    v.Validar();
    // Reached only if Validar returns instead of throwing.
    FAIL() << "sem exceção";
  } catch (const EValidador& e) {
    EXPECT_STREQ(e.what(), "CPF inválido !");
  }
  v.SetDocumento("111.444.777-35");
  EXPECT_TRUE(v.Validar());

  // An unknown type throws even with RaiseExcept off, unlike a bad document, which then just makes
  // Validar return false.
  v.TipoDocto = static_cast<TValTipoDocto>(99);
  v.RaiseExcept = false;
  try {
    v.Validar();
    FAIL() << "sem exceção";
  } catch (const EValidador& e) {
    EXPECT_STREQ(e.what(), "Tipo de documento informado inválido!");
  }
}

TEST(Validador, TiposNaoVerificadosNaoPassamComoValidos) {
  // A type without a check must return a message, because an empty string would read as valid.
  EXPECT_EQ(ValidarDocumento(TValTipoDocto::docPIS, "12345678901"),
            "Validação de PIS não disponível.");
  EXPECT_EQ(ValidarDocumento(TValTipoDocto::docCNH, ""),
            "Carteira Nacional de Habilitação não pode ser vazio.");
}

TEST(Validador, Modulo11) {
  // Weights 2..9 from the right: the first CNPJ check digit of 112223330001.
  EXPECT_EQ(Modulo11("112223330001"), "8");
  // Weights 2..11: the first CPF digit of 111444777 is 3.
  EXPECT_EQ(Modulo11("111444777", 2, 11), "3");
  // 1×2 = 2 → 11 − 2 = 9; a remainder of 1 (6×2 = 12) gives 0.
  EXPECT_EQ(Modulo11("1"), "9");
  EXPECT_EQ(Modulo11("6"), "0");
}

}  // namespace
}  // namespace balcao

namespace balcao {
namespace {

// Check digits of an alphanumeric CNPJ body, written out apart from the
// library: each character weighs its ASCII code minus 48.
std::string ComDigitosCNPJ(const std::string& corpo) {
  // Weights fall from left to right and go from 2 back to 9. Starting at 5 for 12 characters and
  // at 6 for 13 makes the last character weigh 2 in both passes. A letter counts above 9: A is 65
  // − 48 = 17.
  auto digito = [](const std::string& t, int primeiroPeso) {
    int soma = 0, peso = primeiroPeso;
    for (char c : t) {
      soma += (static_cast<unsigned char>(c) - 48) * peso;
      peso = peso == 2 ? 9 : peso - 1;
    }
    // Remainders 0 and 1 give 0, since 11 − r would be 11 or 10, not a single digit.
    return static_cast<char>('0' + (soma % 11 < 2 ? 0 : 11 - soma % 11));
  };
  // The second digit also covers the first, so the order is fixed. For 12ABC34501DE the sums are
  // 459 (remainder 8, digit 3) and 424 (remainder 6, digit 5).
  const char d1 = digito(corpo, 5);
  return corpo + d1 + digito(corpo + d1, 6);
}

TEST(Validador, CNPJAlfanumerico) {
  const std::string kFormaCNPJ = "CNPJ deve ter 14 dígitos. (Apenas números)";
  const std::string exemplo = ComDigitosCNPJ("12ABC34501DE");
  // Checks the helper itself before the rows below rely on it.
  ASSERT_EQ(exemplo, "12ABC34501DE35");  // the example the tax authority publishes
  struct CasoCNPJ {
    std::string cnpj;
    std::string mensagem;  // empty: valid
  } casos[] = {
      {exemplo, ""},
      {"12.ABC.345/01DE-35", ""},
      {"12abc34501de35", ""},
      {ComDigitosCNPJ("AB12CD34EF56"), ""},
      {ComDigitosCNPJ("ZZZZZZZZZZZZ"), ""},
      {ComDigitosCNPJ("000000000001"), ""},
      {"12ABC34501DE36", "CNPJ inválido."},
      {"12ABD34501DE35", "CNPJ inválido."},
      {"12ABC34501DE3A", kFormaCNPJ},
      {"12ABC34501D35", kFormaCNPJ},
      {"12ABC3#501DE35", kFormaCNPJ},
      // Numeric CNPJs keep their messages.
      {"1122233300018", kFormaCNPJ},
      {"11222333000182", "CNPJ inválido."},
  };
  // Letters are accepted in either case in the body, but the two check digits must be numeric, so
  // a final A is a form error. Changing C to D adds 9 to the first sum and breaks the digits
  // instead.
  for (const auto& c : casos) EXPECT_EQ(ValidarCNPJ(c.cnpj), c.mensagem) << c.cnpj;
  EXPECT_EQ(FormatarCNPJ(exemplo), "12.ABC.345/01DE-35");
  // Fourteen characters with letters still take the CNPJ mask, and lower case comes out in
  // capitals.
  EXPECT_EQ(FormatarCNPJouCPF("12abc34501de35"), "12.ABC.345/01DE-35");
  EXPECT_EQ(FormatarCNPJouCPF("11222333000181"), "11.222.333/0001-81");
}

}  // namespace
}  // namespace balcao
