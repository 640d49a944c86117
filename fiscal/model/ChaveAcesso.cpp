/*
 * Builds, checks and takes apart the 44-character access key, and looks up state codes. Readers
 * first pass the key through CaracteresDaChave, so they accept it with blanks or a prefix and then
 * work with fixed offsets. Those offsets must match the order in which GerarChaveAcesso joins the
 * parts. The model and emission type are read only from keys that ValidarChave accepts, while the
 * other extractors also read incomplete ones.
 */
#include "fiscal/model/ChaveAcesso.h"

#include <random>

#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {
namespace {

// Modulo-11 digit of the key's characters, weights 2 to 9 from the right;
// a letter of an alphanumeric CNPJ weighs its ASCII code minus 48.
int Modulo11DaChave(const std::string& caracteres) {
  int soma = 0;
  int peso = 2;
  for (size_t i = caracteres.size(); i-- > 0;) {
    const int d = ValorCaractereCNPJ(caracteres[i]);
    soma += d * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int r = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0; a
  // remainder of 4 gives 7.
  return r <= 1 ? 0 : 11 - r;
}

std::int64_t SortearCodigoNumerico(std::int64_t nNF) {
  thread_local std::mt19937 gerador{std::random_device{}()};
  // The range ends at 99999998 because 99999999 is a repeated digit and would be refused anyway.
  std::uniform_int_distribution<std::int64_t> distribuicao(0, 99999998);
  // Zero is itself refused, as eight equal digits, so the loop draws at least once.
  std::int64_t codigo = 0;
  while (CodigoNumericoInvalido(codigo, nNF)) codigo = distribuicao(gerador);
  return codigo;
}

}  // namespace

std::string CaracteresDaChave(const std::string& chave) {
  // A key starts with the two digits of its state: letters before them are
  // a prefix such as the "NFe" of the document's Id.
  const std::string c = SoCaracteresCNPJ(chave);
  size_t i = 0;
  while (i < c.size() && !CharIsNum(c[i])) ++i;
  return c.substr(i);
}

std::string GerarChaveAcesso(int cUF, const std::string& CNPJ, int serie, int modelo,
                             std::int64_t cNF, int tpEmis, std::int64_t nNF, TDateTime dEmi) {
  if (cNF < -2) throw EDFeException("Código Numérico inválido, Chave não Gerada");
  // The draw must come before -2 is turned into 0, or that explicit zero would be replaced by a
  // random code.
  if (cNF == 0 || cNF == -1)
    cNF = SortearCodigoNumerico(nNF);
  else if (cNF == -2)
    cNF = 0;

  // Widths are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43, plus the check digit. Counted from 0, the CNPJ
  // starts at 6, the model at 20, the emission type at 34 and the numeric code at 35.
  std::string chave;
  chave.reserve(44);
  chave += IntToStrZero(cUF, 2);
  chave += FormatDateTimeBr(dEmi, "YYMM");
  // Zeros fill a short CNPJ on the right and the cut drops any excess, so the later parts keep
  // their offsets.
  chave += (SoCaracteresCNPJ(CNPJ) + "00000000000000").substr(0, 14);
  chave += IntToStrZero(modelo, 2);
  chave += IntToStrZero(serie, 3);
  chave += IntToStrZero(nNF, 9);
  chave += IntToStrZero(tpEmis, 1);
  chave += IntToStrZero(cNF, 8);
  chave += static_cast<char>('0' + Modulo11DaChave(chave));
  return chave;
}

bool GerarDigito(int& digito, const std::string& chave) {
  // The weights 2 to 9 from the right, written out for 43 characters; they match those of
  // Modulo11DaChave, so a generated key passes this check.
  static constexpr char kPesos[] = "4329876543298765432987654329876543298765432";
  const std::string caracteres = CaracteresDaChave(chave);
  // Set before the length test, so a caller that gets false still finds 0 here.
  digito = 0;
  if (caracteres.size() != 43) return false;
  int soma = 0;
  for (size_t i = 0; i < 43; ++i) soma += ValorCaractereCNPJ(caracteres[i]) * (kPesos[i] - '0');
  const int r = soma % 11;
  digito = r <= 1 ? 0 : 11 - r;
  return true;
}

bool CodigoNumericoInvalido(std::int64_t cNF, std::int64_t nNF) {
  // Equality is tested before the range, so it refuses even a code outside the eight digits.
  if (cNF == nNF) return true;
  if (cNF < 0 || cNF > 99999999) return false;
  const std::string d = IntToStrZero(cNF, 8);
  bool repetido = true;
  bool crescente = true;
  for (size_t i = 1; i < d.size(); ++i) {
    repetido = repetido && d[i] == d[i - 1];
    // The modulo lets 0 follow 9: in 34567890 the last step is (9 + 1) % 10 = 0.
    crescente = crescente && d[i] - '0' == (d[i - 1] - '0' + 1) % 10;
  }
  return repetido || crescente;
}

bool ValidarChave(const std::string& chave) {
  const std::string d = CaracteresDaChave(chave);
  if (d.size() != 44) return false;
  // Letters only where the CNPJ's first twelve characters are.
  for (size_t i = 0; i < d.size(); ++i) {
    if ((i < 6 || i >= 18) && !CharIsNum(d[i])) return false;
  }
  int digito = 0;
  // The loop above has proved that the last character is a digit, so subtracting '0' gives its
  // value.
  if (!GerarDigito(digito, d.substr(0, 43)) || digito != d[43] - '0') return false;
  return ValidarCodigoUF(LerInteiro(d.substr(0, 2)).value_or(0)) && ValidarAAMM(d.substr(2, 4)) &&
         DFeUtil::ValidarCNPJ(d.substr(6, 14));
}

int ExtrairUFChaveAcesso(const std::string& chave) {
  return LerInteiro(CaracteresDaChave(chave).substr(0, 2), true).value_or(0);
}

std::string ExtrairModeloChaveAcesso(const std::string& chave) {
  if (!ValidarChave(chave)) return "";
  return CaracteresDaChave(chave).substr(20, 2);
}

int ExtrairTipoEmissaoChaveAcesso(const std::string& chave) {
  const std::string modelo = ExtrairModeloChaveAcesso(chave);
  // For other models, and for invalid keys, whose model comes back empty, the result is 0.
  if (modelo != "55" && modelo != "65") return 0;
  return CaracteresDaChave(chave)[34] - '0';
}

int ExtrairCodigoChaveAcesso(const std::string& chave) {
  const std::string d = CaracteresDaChave(chave);
  // Model 59 has a six-digit code at offset 37; a non-empty model implies a full valid key, so
  // that substr stays in range. Other keys may be short, hence the size test: substr throws when
  // it starts past the end.
  const std::string codigo = ExtrairModeloChaveAcesso(chave) == "59"
                                 ? d.substr(37, 6)
                                 : (d.size() > 35 ? d.substr(35, 8) : "");
  return LerInteiro(codigo, true).value_or(0);
}

int ExtrairDigitoChaveAcesso(const std::string& chave) {
  const std::string d = CaracteresDaChave(chave);
  // Takes the last character whatever the length, without checking that the key is complete.
  return d.empty() ? 0 : d.back() - '0';
}

std::string FormatarChaveAcesso(const std::string& chave) {
  const std::string d = CaracteresDaChave(chave);
  std::string r;
  for (size_t i = 0; i < d.size(); i += 4) {
    if (i > 0) r += ' ';
    r += d.substr(i, 4);
  }
  return r;
}

std::string FormatarNumeroDocumentoFiscal(const std::string& numero) {
  const std::string n = Poem_Zeros(OnlyNumber(numero), 9);
  return n.substr(0, 3) + "." + n.substr(3, 3) + "." + n.substr(6, 3);
}

std::string CodigoParaUF(int codigo) {
  if (codigo == 90 || codigo == 91) return "DF";
  return CUFtoUF(codigo);
}

// The first match wins and the walk ends at 53, so the codes 90 and 91, which CodigoParaUF maps to
// "DF", are never returned.
int UFparaCodigo(const std::string& UF) {
  if (UF.empty()) return 0;
  // The state table lives with the code tables; walk its code range.
  for (int codigo = 11; codigo <= 53; ++codigo)
    if (CUFtoUF(codigo) == UF) return codigo;
  return 0;
}

bool ValidarCodigoUF(int codigo) {
  return codigo == 90 || codigo == 91 || !CUFtoUF(codigo).empty();
}

bool ValidarUF(const std::string& UF) {
  return UF == "EX" || UFparaCodigo(UF) != 0;
}

}  // namespace balcao
