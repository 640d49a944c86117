/*
 * Builds XML as one growing string and collects alert lines about what goes into it. Field calls
 * end in wCampo, which renders the value by its type, checks size and presence and appends the
 * element; the CNPJ, CPF and prefixed variants only prepare its arguments. wGrupo writes start and
 * end tags and keeps the shared state in step with them: TagNivel, the chain of tags quoted in
 * alerts, and the indentation level in Opcoes. Groups must therefore be closed in the reverse
 * order of opening. With SomenteValidar the alerts are still collected, but no XML is appended.
 */
#include "fiscal/xml/Gerador.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {
namespace {

// Keeps the text of a value apart from whether the value counts as absent: an optional zero has
// the text "0.00" and is still vazio, which lets wCampo leave its element out.
struct Renderizado {
  std::string conteudo;
  bool vazio = false;
};

// Characters, not bytes: the layout's sizes count characters.
int TamanhoTexto(const std::string& s) {
  return static_cast<int>(ContarCaracteresUTF8(s));
}

void CompletarComZeros(std::string& s, int tamanho) {
  int falta = tamanho - TamanhoTexto(s);
  if (falta > 0) s.insert(0, static_cast<std::size_t>(falta), '0');
}

// Reports a failed conversion through the flag instead of raising. The date and time types rely on
// the 0 alone, since it makes them count as empty.
double NumeroOuZero(const ValorCampo& valor, bool& converteu) {
  converteu = true;
  try {
    return valor.AsDouble();
  } catch (const std::exception&) {
    converteu = false;
    return 0;
  }
}

std::string DoisDigitos(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// diaPrimeiro wins over comSeparador: 5 March 2024 comes out as 05/03/2024 with it, else as
// 2024-03-05 with separators and 20240305 without.
std::string FormatarData(double v, bool comSeparador, bool diaPrimeiro) {
  int a = 0, m = 0, d = 0;
  DecodeDate(v, a, m, d);
  char buf[32];
  if (diaPrimeiro)
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, a);
  else if (comSeparador)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", a, m, d);
  return buf;
}

std::string FormatarHora(double v, bool comSeparador) {
  int h = 0, n = 0, s = 0, z = 0;
  DecodeTime(v, h, n, s, z);
  std::string sep = comSeparador ? ":" : "";
  return DoisDigitos(h) + sep + DoisDigitos(n) + sep + DoisDigitos(s);
}

// Four-decimal money taken exactly, rounded half away from zero. Written
// digit by digit: a document has dozens of these and a formatted print per
// value showed in the profile.
std::string FormatarCurrency(Currency valor, int casas, char separador) {
  // Rounding comes before the digits are taken, because the last loop only cuts. With two decimals
  // -12.345 turns into -12.35 here, then into the whole part 12 and the fraction 3500.
  if (casas < 4) valor = valor.Round(casas, Arredondamento::MeioLongeDoZero);
  const std::int64_t bruto = valor.Raw();
  // The magnitude is formed in unsigned arithmetic, since negating the lowest int64 value as a
  // signed number would overflow.
  const unsigned long long absoluto = bruto < 0 ? 0ULL - static_cast<unsigned long long>(bruto)
                                                : static_cast<unsigned long long>(bruto);
  const auto escala = static_cast<unsigned long long>(Currency::kEscala);
  char texto[64];
  char* p = texto;
  if (bruto < 0) *p++ = '-';
  p = std::to_chars(p, texto + 32, absoluto / escala).ptr;
  *p++ = separador;
  unsigned long long fracao = absoluto % escala;
  char decimais[4];
  // Filled from the right so that leading zeros of the fraction survive: 0.05 has the fraction
  // 500, which becomes the digits 0500.
  for (int i = 3; i >= 0; --i) {
    decimais[i] = static_cast<char>('0' + fracao % 10);
    fracao /= 10;
  }
  for (int i = 0; i < casas && i < 20; ++i) *p++ = i < 4 ? decimais[i] : '0';
  return std::string(texto, p);
}

int CasasDecimais(TTipoCampo tipo) {
  switch (tipo) {
    case TTipoCampo::tcDe2:
      return 2;
    case TTipoCampo::tcDe3:
      return 3;
    case TTipoCampo::tcDe4:
      return 4;
    case TTipoCampo::tcDe6:
      return 6;
    case TTipoCampo::tcDe10:
      return 10;
    default:
      return -1;
  }
}

// Tries each kind the value may hold and gives plain digits without a plus sign; padding to a
// minimum width is left to Renderizar.
std::string TextoInteiro(const ValorCampo& valor) {
  // A value that is not an integer becomes 0.
  if (const auto* i = valor.Inteiro()) return std::to_string(*i);
  if (const auto* s = valor.Texto()) {
    std::string t = Trim(*s);
    std::size_t p = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (p < t.size() && StrIsNumber(t.substr(p)) && t.size() <= 19) {
      if (const auto v = LerInteiro<long long>(t[0] == '+' ? t.substr(1) : t))
        return std::to_string(*v);
    }
    return "0";
  }
  if (const auto* d = valor.Numero()) {
    // The bound of 9e18 lies under the largest long long, so the cast cannot overflow. Infinities
    // and NaN are turned away first, and 2.5 fails the trunc test.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9e18)
      return std::to_string(static_cast<long long>(*d));
    return "0";
  }
  if (const auto* c = valor.Dinheiro()) {
    if (c->Raw() % Currency::kEscala == 0) return std::to_string(c->Raw() / Currency::kEscala);
    return "0";
  }
  return "0";
}

// The decimal types: fixed decimals, or a plain integer for an integral
// value when decimals are suppressed. ehZero tells whether the value is 0.
std::string TextoDecimal(const ValorCampo& valor, int casas, const TGeradorOpcoes& opcoes,
                         bool& ehZero) {
  if (const auto* c = valor.Dinheiro()) {
    ehZero = c->Raw() == 0;
    if (opcoes.SuprimirDecimais && c->Raw() % Currency::kEscala == 0)
      return std::to_string(c->Raw() / Currency::kEscala);
    return FormatarCurrency(*c, casas, opcoes.DecimalChar);
  }
  bool converteu = true;
  double v = NumeroOuZero(valor, converteu);
  // A value with no usable number counts as zero: an optional field is left out, a mandatory one
  // is written with this text.
  if (!converteu || !std::isfinite(v)) {
    ehZero = true;
    return "0.00";
  }
  // Judged before rounding: 0.001 in a two-decimal field is not zero, so an optional element is
  // still written for it.
  ehZero = v == 0;
  if (opcoes.SuprimirDecimais && std::trunc(v) == v)
    return FloatToString(v, opcoes.DecimalChar, "0");
  return FloatToString(v, opcoes.DecimalChar, FloatMask(casas));
}

// Turns a value into its text and decides whether it counts as absent. obrigatorio matters just
// for the integer and decimal types: there a zero is absent in an optional field and a real value
// in a mandatory one. For texts, dates and times the content alone decides.
Renderizado Renderizar(TTipoCampo tipo, const ValorCampo& valor, int min, bool obrigatorio,
                       const TGeradorOpcoes& opcoes) {
  Renderizado r;
  bool converteu = true;
  switch (tipo) {
    case TTipoCampo::tcStr:
    case TTipoCampo::tcEsp:
      r.conteudo = Trim(valor.AsString());
      // tcEsp is empty only for an empty text; tcStr once trimmed.
      r.vazio = tipo == TTipoCampo::tcStr ? r.conteudo.empty() : valor.AsString().empty();
      break;
    case TTipoCampo::tcStrOrig:
      r.conteudo = valor.AsString();
      r.vazio = r.conteudo.empty();
      break;
    case TTipoCampo::tcNumStr:
      r.conteudo = Trim(valor.AsString());
      r.vazio = r.conteudo.empty();
      // Padding comes after the emptiness test; the other way round, an empty text would become
      // zeros and look filled in.
      CompletarComZeros(r.conteudo, min);
      break;
    case TTipoCampo::tcInt:
      r.conteudo = TextoInteiro(valor);
      r.vazio = r.conteudo == "0" && !obrigatorio;
      CompletarComZeros(r.conteudo, min);
      break;
    case TTipoCampo::tcDe2:
    case TTipoCampo::tcDe3:
    case TTipoCampo::tcDe4:
    case TTipoCampo::tcDe6:
    case TTipoCampo::tcDe10: {
      bool ehZero = false;
      r.conteudo = TextoDecimal(valor, CasasDecimais(tipo), opcoes, ehZero);
      r.vazio = ehZero && !obrigatorio;
      CompletarComZeros(r.conteudo, min);
      break;
    }
    case TTipoCampo::tcDat:
    case TTipoCampo::tcDatCFe:
    case TTipoCampo::tcDatVcto: {
      double v = NumeroOuZero(valor, converteu);
      r.conteudo = FormatarData(v, tipo == TTipoCampo::tcDat, tipo == TTipoCampo::tcDatVcto);
      r.vazio = DateOf(v) == 0;
      break;
    }
    case TTipoCampo::tcDatHor: {
      double v = NumeroOuZero(valor, converteu);
      r.conteudo = DateTimeTodh(v);
      r.vazio = DateOf(v) == 0;
      break;
    }
    case TTipoCampo::tcHor:
    case TTipoCampo::tcHorCFe: {
      double v = NumeroOuZero(valor, converteu);
      r.conteudo = FormatarHora(v, tipo == TTipoCampo::tcHor);
      // Midnight counts as no time. The comparison uses the form without separators so that it
      // serves both types.
      r.vazio = FormatarHora(v, false) == "000000";
      break;
    }
    case TTipoCampo::tcBoolStr:
      if (const auto* b = valor.Booleano()) {
        r.conteudo = *b ? "true" : "false";
        r.vazio = false;
      } else {
        r.conteudo = LowerCase(Trim(valor.AsString()));
        r.vazio = r.conteudo.empty();
      }
      break;
    case TTipoCampo::tcDatHorCFe:
      r.vazio = false;
      break;
  }
  return r;
}

bool EhDecimal(TTipoCampo tipo) {
  return CasasDecimais(tipo) > 0;
}

// True when FiltrarTextoXML would give the text back unchanged: printable
// ASCII without the characters XML escapes, no blank at either end and,
// when blanks are squeezed, no two in a row. Codes, numbers and dates are
// all like this, and skipping the filter's code-page round trips for them
// roughly halves the cost of generating a document.
bool FiltroNaoMuda(const std::string& texto, bool retirarEspacos) {
  if (!texto.empty() && (texto.front() == ' ' || texto.back() == ' ')) return false;
  char anterior = 0;
  for (char c : texto) {
    if (c < ' ' || c > '~') return false;  // also every byte of a multi-byte character
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    if (retirarEspacos && c == ' ' && anterior == ' ') return false;
    anterior = c;
  }
  return true;
}

// Whether the UTF-8 text holds a character past U+00FF.
bool ForaDoLatin1(const std::string& texto) {
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(texto[i]);
    // Lead bytes 0xC2 and 0xC3 start U+0080..U+00FF; any other lead byte
    // starts a character beyond.
    if (c >= 0xC4 || (c >= 0xC0 && c < 0xC2)) return true;
  }
  return false;
}

}  // namespace

std::string TGerador::Identacao() const {
  int n = Opcoes.NivelIdentacao * Opcoes.TamanhoIdentacao;
  return n > 0 ? std::string(static_cast<std::size_t>(n), ' ') : std::string();
}

// Writes one start or end tag and updates the nesting state. This bookkeeping runs even with
// SomenteValidar, because alerts quote TagNivel. The level is lowered before an end tag is written
// and raised after a start tag, which puts both tags of a pair in the same column.
void TGerador::wGrupo(const std::string& TAG, const std::string& ID, bool Identar) {
  const bool fechamento = !TAG.empty() && TAG[0] == '/';
  if (!fechamento) IDNivel = UpperCase(ID);

  if (!SubStrEmSubStr(TAG, IgnorarTagNivel)) {
    if (!fechamento) {
      TagNivel += '<';
      TagNivel += TAG;
      TagNivel += '>';
    } else {
      const std::string nome = TAG.substr(1);
      if (nome.starts_with("det")) {
        // The item group was opened with its attribute: cut the chain just
        // before its start tag, whatever followed it.
        std::size_t p = TagNivel.find('<' + nome + ' ');
        std::size_t q = TagNivel.find('<' + nome + '>');
        // find gives npos, the largest value, for a form that is missing, so the smaller position
        // is the one that exists. The chain <infNFe><det nItem="1"><prod> is cut back to <infNFe>.
        p = std::min(p, q);
        if (p != std::string::npos) TagNivel.erase(p);
      } else {
        const std::string alvo = '<' + nome + '>';
        std::size_t p = TagNivel.find(alvo);
        if (p != std::string::npos) TagNivel.erase(p, alvo.size());
      }
    }
  }

  if (Identar) {
    if (fechamento) --Opcoes.NivelIdentacao;
    // For a listed start tag this step and the increment at the end cancel out, so the level
    // afterwards is what it was before.
    if (SubStrEmSubStr(TAG, IgnorarTagIdentacao)) --Opcoes.NivelIdentacao;
  }

  if (!Opcoes.SomenteValidar) {
    if (Opcoes.IdentarXML) ArquivoFormatoXML += Identacao();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += TAG;
    ArquivoFormatoXML += '>';
    if (Opcoes.IdentarXML) ArquivoFormatoXML += kCRLF;
  }

  if (Identar && !fechamento) ++Opcoes.NivelIdentacao;
}

// Renders, checks and appends one element. Alerts do not stop the writing: a value that is too
// long is still written. An absent mandatory value leaves an empty element, an absent optional one
// leaves nothing.
void TGerador::wCampo(TTipoCampo Tipo, const std::string& IDCampo, const std::string& TAGCampo,
                      int min, int max, int ocorrencias, const ValorCampo& valor,
                      const std::string& Descricao, bool ParseTextoXML,
                      const std::string& AtributoCampo) {
  const std::string ID = Trim(IDCampo);
  const std::string TAG = Trim(TAGCampo);
  const std::string Atributo = Trim(AtributoCampo);
  const bool obrigatorio = ocorrencias >= 1;

  if (EhDecimal(Tipo) && !Opcoes.SuprimirDecimais) {
    // The sizes of the layout do not count the decimal point.
    ++max;
    // A two-decimal field declared as 1 to 15 is measured as 2 to 16, which admits
    // 9999999999999.99. min is also the width used for zero padding.
    ++min;
  }

  const Renderizado r = Renderizar(Tipo, valor, min, obrigatorio, Opcoes);

  if (Tipo == TTipoCampo::tcEsp && !ValidarNumeros(r.conteudo))
    wAlerta(ID, TAG, Descricao, kAlertaConteudoInvalido);

  const int tamanho = TamanhoTexto(r.conteudo);
  std::string alerta;
  // With a min of 0 an absent mandatory value raises no alert; wCampoDocumento uses this to write
  // an empty element on purpose.
  if (obrigatorio && r.vazio && min > 0)
    alerta = kAlertaNenhumValor;
  else if (tamanho < min && tamanho > 1)
    alerta = kAlertaTamanhoMenor;
  if (tamanho > max) alerta = kAlertaTamanhoMaior;
  if (!alerta.empty() && alerta != kAlertaNenhumValor && !r.vazio)
    alerta += " [" + valor.AsString() + "]";
  wAlerta(ID, TAG, Descricao, alerta);
  // The layout's texts hold characters up to U+00FF; anything past that is
  // written as given (never traded for "?") and reported.
  if (ParseTextoXML && (Tipo == TTipoCampo::tcStr || Tipo == TTipoCampo::tcStrOrig) &&
      ForaDoLatin1(r.conteudo) && (!Opcoes.RetirarAcentos || ForaDoLatin1(TiraAcentos(r.conteudo))))
    wAlerta(ID, TAG, Descricao,
            std::string(kAlertaCaractereForaDoLeiaute) + " [" + r.conteudo + "]");

  if (Opcoes.SomenteValidar) return;

  const std::string atributo = Atributo.empty() ? std::string() : ' ' + Atributo;
  if (obrigatorio && r.vazio) {
    std::string linha;
    if (Opcoes.IdentarXML) {
      linha = Identacao();
      linha += Opcoes.TagVaziaNoFormatoResumido ? '<' + TAG + "/>" : '<' + TAG + "></" + TAG + '>';
      linha += kCRLF;
    } else {
      linha = Opcoes.TagVaziaNoFormatoResumido ? '<' + TAG + atributo + "/>"
                                               : '<' + TAG + atributo + "></" + TAG + '>';
    }
    ArquivoFormatoXML += linha;
  } else if (obrigatorio || !r.vazio) {
    if (Opcoes.IdentarXML) ArquivoFormatoXML += Identacao();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += TAG;
    ArquivoFormatoXML += atributo;
    ArquivoFormatoXML += '>';
    // The filter is what escapes markup characters, so a caller that turns ParseTextoXML off must
    // pass content already fit to stand in the XML.
    if (ParseTextoXML && !FiltroNaoMuda(r.conteudo, Opcoes.RetirarEspacos))
      ArquivoFormatoXML +=
          FiltrarTextoXML(Opcoes.RetirarEspacos, r.conteudo, Opcoes.RetirarAcentos, ";", true);
    else
      ArquivoFormatoXML += r.conteudo;
    ArquivoFormatoXML += "</";
    ArquivoFormatoXML += TAG;
    ArquivoFormatoXML += '>';
    if (Opcoes.IdentarXML) ArquivoFormatoXML += kCRLF;
  }
}

// Chooses the element by the length left after cleaning: 1 to 11 characters make a CPF, none or
// more than 11 a CNPJ. With PreencheZeros, 9 characters gain two zeros as a CPF, 13 gain one as a
// CNPJ, and 15 are cut to 14.
void TGerador::wCampoCNPJCPF(const std::string& id1, const std::string& id2,
                             const std::string& CNPJCPF, bool obrigatorio, bool PreencheZeros) {
  std::string numero = SoCaracteresCNPJ(Trim(CNPJCPF));
  const int ocorrencias = obrigatorio ? 1 : 0;
  const std::size_t tamanho = numero.size();
  if (tamanho > 11 || tamanho == 0) {
    // An optional empty number is not padded, or fourteen zeros would be written for a field that
    // was not filled in.
    if (PreencheZeros && tamanho != 14 && (obrigatorio || tamanho > 0)) {
      numero = tamanho > 14 ? numero.substr(0, 14) : std::string(14 - tamanho, '0') + numero;
    }
    wCampo(TTipoCampo::tcStr, id1, "CNPJ", 0, 14, ocorrencias, numero);
    if (!numero.empty() && !DFeUtil::ValidarCNPJ(numero))
      wAlerta(id1, "CNPJ", "CNPJ", kAlertaConteudoInvalido);
  } else {
    if (PreencheZeros && tamanho != 11) numero = std::string(11 - tamanho, '0') + numero;
    wCampo(TTipoCampo::tcStr, id2, "CPF", 0, 11, ocorrencias, numero);
    if (!DFeUtil::ValidarCPF(numero)) wAlerta(id2, "CPF", "CPF", kAlertaConteudoInvalido);
  }
  // A wrong length gets this far only when PreencheZeros is off, since padding and cutting leave
  // 0, 11 or 14 characters.
  if (numero.size() != 0 && numero.size() != 11 && numero.size() != 14)
    wAlerta(id1 + "-" + id2, "CNPJ-CPF", "CNPJ/CPF", kAlertaConteudoInvalido);
}

// The shared path of wCampoCNPJ and wCampoCPF. tamanho serves as both minimum and maximum, so a
// missing mandatory document raises the no-value alert; validation runs only when there are digits
// to validate.
void TGerador::wCampoDocumento(const std::string& ID, const std::string& TAG,
                               const std::string& numero, int tamanho, int cPais, bool obrigatorio,
                               const std::string& Descricao, bool cnpj) {
  // A minimum of 0 with occurrence 1 yields the empty element without an alert, whatever
  // obrigatorio says.
  if (cPais != kCodigoPaisBrasil) {
    // Abroad: the element stays, empty.
    wCampo(TTipoCampo::tcStr, ID, TAG, 0, 0, 1, "");
    return;
  }
  const std::string digitos = OnlyNumber(numero);
  wCampo(TTipoCampo::tcEsp, ID, TAG, tamanho, tamanho, obrigatorio ? 1 : 0, digitos, Descricao);
  if (!digitos.empty()) {
    const bool valido = cnpj ? DFeUtil::ValidarCNPJ(digitos) : DFeUtil::ValidarCPF(digitos);
    if (!valido) wAlerta(ID, TAG, Descricao, kAlertaConteudoInvalido);
  }
}

void TGerador::wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais,
                          bool obrigatorio) {
  wCampoDocumento(ID, "CNPJ", CNPJ, 14, cPais, obrigatorio, "CNPJ(MF)", true);
}

void TGerador::wCampoCPF(const std::string& ID, const std::string& CPF, int cPais,
                         bool obrigatorio) {
  wCampoDocumento(ID, "CPF", CPF, 11, cPais, obrigatorio, "CPF", false);
}

// Expands Opcoes.FormatoAlerta into one line of ListaDeAlertas. The line quotes TagNivel as it
// stands at the moment of the call, so an alert must be raised before its group is closed.
void TGerador::wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                       const std::string& Alerta) {
  if (Trim(Alerta).empty()) return;
  // One pass over the template, so a value that happens to hold a
  // placeholder is not expanded again.
  struct Marcador {
    const char* nome;
    const std::string* valor;
  };
  const std::string descricao = Trim(Descricao);
  const Marcador marcadores[] = {{"%TAGNIVEL%", &TagNivel},
                                 {"%TAG%", &TAG},
                                 {"%ID%", &ID},
                                 {"%MSG%", &Alerta},
                                 {"%DESCRICAO%", &descricao}};
  const std::string& modelo = Opcoes.FormatoAlerta;
  std::string linha;
  for (std::size_t i = 0; i < modelo.size();) {
    bool trocou = false;
    if (modelo[i] == '%') {
      for (const auto& m : marcadores) {
        // Names are compared with both percent signs, so %TAG% and %TAGNIVEL% cannot be confused,
        // whatever the order of the table.
        if (modelo.compare(i, std::char_traits<char>::length(m.nome), m.nome) == 0) {
          linha += *m.valor;
          i += std::char_traits<char>::length(m.nome);
          trocou = true;
          break;
        }
      }
    }
    if (!trocou) linha += modelo[i++];
  }
  ListaDeAlertas.push_back(std::move(linha));
}

void TGerador::wTexto(const std::string& Texto) {
  if (!Opcoes.SomenteValidar) ArquivoFormatoXML += Texto;
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo,
                             TFormatoGravacao FormatoGravacao) const {
  const std::string& texto =
      FormatoGravacao == TFormatoGravacao::fgXML ? ArquivoFormatoXML : ArquivoFormatoTXT;
  // Only the write error becomes false; any other exception goes on to the caller.
  try {
    GravarArquivoAtomico(CaminhoArquivo, texto);
    return true;
  } catch (const EGravacaoArquivo&) {
    return false;  // the contract: false when the file could not be written
  }
}

void TGerador::gtAjustarRegistros(const std::string& /*ID*/) {
  // Final pass of the flat-text rendering, which this program does not
  // produce (no layout).
}

// The prefix has to follow the slash: with the prefix ns2: the end tag /Rps becomes /ns2:Rps. A
// prefix in front would hide the slash from wGrupo, which would then take it for a start tag.
void TGerador::wGrupoNFSe(const std::string& TAG, const std::string& ID, bool Identar) {
  if (!TAG.empty() && TAG[0] == '/')
    wGrupo('/' + Prefixo + TAG.substr(1), ID, Identar);
  else
    wGrupo(Prefixo + TAG, ID, Identar);
}

// The tag is trimmed before the prefix goes on, because wCampo trims only the ends and a blank
// between prefix and name would stay.
void TGerador::wCampoNFSe(TTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min,
                          int max, int ocorrencias, const ValorCampo& valor,
                          const std::string& Descricao, bool ParseTextoXML,
                          const std::string& Atributo) {
  wCampo(Tipo, ID, Prefixo + Trim(TAG), min, max, ocorrencias, valor, Descricao, ParseTextoXML,
         Atributo);
}

}  // namespace balcao
