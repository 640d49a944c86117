/*
 * Cleans a document number, checks it according to its kind and keeps the outcome for the getters.
 * Validar cleans into FDoctoValidado and dispatches to one check, which reports only through
 * FMsgErro: left empty, the number is valid. CPF and CNPJ share the Modulo engine and reset it
 * before use. The free functions at the end wrap a fresh validator and return its message instead
 * of throwing for a failed check.
 */
#include "validators/Validador.h"

#include "validators/CaracteresCNPJ.h"
#include "validators/Formatacao.h"
#include "validators/InscricaoEstadual.h"
#include "validators/Texto.h"

namespace balcao {

using namespace validadores_detalhe;

namespace {

std::string NomeDoTipo(TValTipoDocto tipo) {
  switch (tipo) {
    case TValTipoDocto::docCPF:
      return "CPF";
    case TValTipoDocto::docCNPJ:
      return "CNPJ";
    case TValTipoDocto::docUF:
      return "UF";
    case TValTipoDocto::docInscEst:
      return "Inscrição Estadual";
    case TValTipoDocto::docNumCheque:
      return "Número de Cheque";
    case TValTipoDocto::docPIS:
      return "PIS";
    case TValTipoDocto::docCEP:
      return "CEP";
    case TValTipoDocto::docCartaoCredito:
      return "Número de Cartão";
    case TValTipoDocto::docSuframa:
      return "SUFRAMA";
    case TValTipoDocto::docGTIN:
      return "GTIN";
    case TValTipoDocto::docRenavam:
      return "Renavam";
    case TValTipoDocto::docEmail:
      return "E-Mail";
    case TValTipoDocto::docCNH:
      return "Carteira Nacional de Habilitação";
    case TValTipoDocto::docPrefixoGTIN:
      return "Prefixo do Código GTIN";
  }
  return "Documento";
}

// True for "11111111111", and also for a single character; false for empty text.
bool UmSoDigitoRepetido(const std::string& numero) {
  return !numero.empty() && numero.find_first_not_of(numero[0]) == std::string::npos;
}

}  // namespace

void TValidador::SetDocumento(const std::string& valor) {
  // Setting the same value again keeps the last result and message.
  if (valor == FDocumento) return;
  FDocumento = valor;
  FDigitoCalculado.clear();
  // Keeps MsgErro from looking like a success until Validar has run.
  FMsgErro = "Função Validar não foi chamada";
  FDoctoValidado = Limpar();
}

std::string TValidador::Limpar() const {
  // An address keeps its case, dots and hyphens, so only its ends are trimmed.
  if (TipoDocto == TValTipoDocto::docEmail) return Aparar(FDocumento);
  std::string r;
  for (char c : FDocumento) {
    if (IgnorarChar.find(c) == std::string::npos) r += c;
  }
  // Trimming comes last because removing ignored characters can expose a blank: "- 123" first
  // becomes " 123". Blanks inside the text stay and make the digit checks fail.
  return Aparar(Maiusculas(r));
}

bool TValidador::Validar() {
  FMsgErro.clear();
  FDoctoValidado = Limpar();
  FDigitoCalculado.clear();

  // Tested before the dispatch, so AjustarTamanho cannot pad an empty text into a row of zeros.
  if (FDoctoValidado.empty()) {
    if (!PermiteVazio) FMsgErro = NomeDoTipo(TipoDocto) + " não pode ser vazio.";
  } else {
    switch (TipoDocto) {
      case TValTipoDocto::docCPF:
        ValidarCPF();
        break;
      case TValTipoDocto::docCNPJ:
        ValidarCNPJ();
        break;
      case TValTipoDocto::docUF:
        ValidarUF();
        break;
      case TValTipoDocto::docInscEst:
        ValidarInscEst();
        break;
      case TValTipoDocto::docGTIN:
        ValidarGTIN();
        break;
      case TValTipoDocto::docNumCheque:
      case TValTipoDocto::docPIS:
      case TValTipoDocto::docCEP:
      case TValTipoDocto::docCartaoCredito:
      case TValTipoDocto::docSuframa:
      case TValTipoDocto::docRenavam:
      case TValTipoDocto::docEmail:
      case TValTipoDocto::docCNH:
      case TValTipoDocto::docPrefixoGTIN:
        // Balcão never checks these kinds; say so rather than accept them.
        FMsgErro = "Validação de " + NomeDoTipo(TipoDocto) + " não disponível.";
        break;
      default:
        // Reached only by a value outside the enumeration. It throws whatever RaiseExcept says,
        // and OnMsgErro is not called.
        throw EValidador("Tipo de documento informado inválido!");
    }
  }

  if (FMsgErro.empty()) return true;
  // The handler runs before the throw, so it hears of the failure in both modes.
  if (OnMsgErro) OnMsgErro(FMsgErro);
  if (RaiseExcept) throw EValidador(FMsgErro);
  return false;
}

void TValidador::ValidarCPF() {
  if (AjustarTamanho) FDoctoValidado = ZerosEsquerda(FDoctoValidado, 11);
  const std::string& n = FDoctoValidado;
  if (n.size() != 11 || !TodosDigitos(n)) {
    FMsgErro = "CPF deve ter 11 dígitos. (Apenas números)";
    return;
  }
  // Such numbers can satisfy the arithmetic: nine 1s weighted 2 to 10 sum to 54, remainder 10,
  // digit 1, and the second digit is again 1 (65 leaves 10). They have to be refused separately.
  if (UmSoDigitoRepetido(n)) {
    FMsgErro = "CPF inválido !";
    return;
  }
  Modulo.CalculoPadrao();
  // The second digit runs over ten digits and needs weights 2 to 11; with the standard limit of 9
  // the weights would start over at the ninth digit.
  Modulo.MultiplicadorFinal = 11;
  Modulo.Documento = n.substr(0, 9);
  Modulo.Calcular();
  const char d1 = static_cast<char>('0' + Modulo.DigitoFinal);
  // Uses the computed first digit rather than the typed one, so FDigitoCalculado holds the correct
  // pair even when the typed first digit is wrong.
  Modulo.Documento = n.substr(0, 9) + d1;
  Modulo.Calcular();
  const char d2 = static_cast<char>('0' + Modulo.DigitoFinal);
  FDigitoCalculado = std::string{d1, d2};
  if (d1 != n[9] || d2 != n[10]) {
    FMsgErro = "CPF inválido.";
    if (ExibeDigitoCorreto) FMsgErro += ".. Dígito calculado: " + FDigitoCalculado;
  }
}

void TValidador::ValidarCNPJ() {
  if (AjustarTamanho) FDoctoValidado = ZerosEsquerda(FDoctoValidado, 14);
  const std::string& n = FDoctoValidado;
  if (!FormaDeCNPJ(n)) {
    // The message callers and users know, kept for the alphanumeric form too.
    FMsgErro = "CNPJ deve ter 14 dígitos. (Apenas números)";
    return;
  }
  // A sum of 0 gives check digits 0 and 0, so this number would pass the calculation.
  if (n == "00000000000000") {
    FMsgErro = "CNPJ inválido.";
    return;
  }
  Modulo.CalculoPadrao();
  // Must follow CalculoPadrao, which switches letters off. The standard weights stay: after 9 they
  // start again at 2.
  Modulo.Alfanumerico = true;
  Modulo.Documento = n.substr(0, 12);
  Modulo.Calcular();
  const char d1 = static_cast<char>('0' + Modulo.DigitoFinal);
  Modulo.Documento = n.substr(0, 12) + d1;
  Modulo.Calcular();
  const char d2 = static_cast<char>('0' + Modulo.DigitoFinal);
  FDigitoCalculado = std::string{d1, d2};
  if (d1 != n[12] || d2 != n[13]) {
    FMsgErro = "CNPJ inválido.";
    if (ExibeDigitoCorreto) FMsgErro += ".. Digito calculado: " + FDigitoCalculado;
  }
}

void TValidador::ValidarUF() {
  if (!UFValida(FDoctoValidado)) FMsgErro = "UF inválido: " + FDoctoValidado;
}

void TValidador::ValidarGTIN() {
  const std::string& n = FDoctoValidado;
  if (!TodosDigitos(n)) {
    FMsgErro = "Código GTIN inválido, o código GTIN deve conter somente números.";
    return;
  }
  if (n.size() != 8 && n.size() != 12 && n.size() != 13 && n.size() != 14) {
    FMsgErro = "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.";
    return;
  }
  // Padding brings the four lengths to one form. It leaves the sum unchanged, because the weights
  // count from the right and the added zeros contribute nothing.
  const std::string corpo = ZerosEsquerda(n.substr(0, n.size() - 1), 13);
  int soma = 0;
  for (size_t i = 0; i < corpo.size(); ++i) {
    const int peso = i % 2 == 0 ? 3 : 1;  // i counts from the right
    soma += (corpo[corpo.size() - 1 - i] - '0') * peso;
  }
  // The outer % 10 turns 10 into 0. For "12345670" the body sums to 21+6+15+4+9+2+3 = 60, so the
  // digit is 0.
  const int digito = (10 - soma % 10) % 10;
  FDigitoCalculado = std::to_string(digito);
  if (n.back() - '0' != digito) {
    FMsgErro = "Código GTIN inválido.";
    if (ExibeDigitoCorreto) FMsgErro += " Dígito calculado: " + FDigitoCalculado;
  }
}

void TValidador::ValidarInscEst() {
  const std::string uf = Aparar(Maiusculas(Complemento));
  // Padding for IE happens on a copy inside the call, so FDoctoValidado keeps the number as
  // cleaned, unlike CPF and CNPJ.
  FMsgErro = ConferirInscricaoEstadual(FDoctoValidado, uf, AjustarTamanho, ExibeDigitoCorreto,
                                       FDigitoCalculado);
}

// Cleans again and so discards zeros added by Validar; the CPF and CNPJ formatters pad on their
// own. The number need not be valid.
std::string TValidador::Formatar() {
  FDoctoValidado = Limpar();
  switch (TipoDocto) {
    case TValTipoDocto::docCPF:
      return FormatarCPF(FDoctoValidado);
    case TValTipoDocto::docCNPJ:
      return FormatarCNPJ(FDoctoValidado);
    case TValTipoDocto::docCEP:
      return FormatarCEP(FDoctoValidado);
    default:
      return FDoctoValidado;
  }
}

std::string ValidarDocumento(TValTipoDocto TipoDocto, const std::string& Documento,
                             const std::string& Complemento) {
  TValidador v;
  // The kind goes in before the document because SetDocumento cleans according to it.
  v.TipoDocto = TipoDocto;
  v.SetDocumento(Documento);
  v.Complemento = Complemento;
  return v.Validar() ? std::string() : v.MsgErro();
}

std::string ValidarCPF(const std::string& Documento) {
  return ValidarDocumento(TValTipoDocto::docCPF, Documento);
}

std::string ValidarCNPJ(const std::string& Documento) {
  return ValidarDocumento(TValTipoDocto::docCNPJ, Documento);
}

std::string ValidarIE(const std::string& IE, const std::string& UF) {
  return ValidarDocumento(TValTipoDocto::docInscEst, IE, UF);
}

std::string ValidarGTIN(const std::string& Documento) {
  return ValidarDocumento(TValTipoDocto::docGTIN, Documento);
}

// Letters count as 0 here. "123" with the defaults gives 3*2 + 2*3 + 1*4 = 16, remainder 5, result
// "6". A Peso above Base makes the weights run downwards.
std::string Modulo11(const std::string& Documento, int Peso, int Base) {
  TCalcDigito calc;
  calc.MultiplicadorInicial = Peso;
  calc.MultiplicadorFinal = Base;
  calc.FormulaDigito = TCalcDigFormula::frModulo11;
  calc.Documento = Documento;
  calc.Calcular();
  return std::to_string(calc.DigitoFinal);
}

}  // namespace balcao
