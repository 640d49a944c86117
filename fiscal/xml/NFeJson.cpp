// JSON form of the document model. One description per class (Visitar)
// serves both directions: the writer visitor copies fields into JSON, the
// reader visitor copies them back and refuses what it does not know.
#include "fiscal/xml/NFeJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <type_traits>

#include "fiscal/model/Conversao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

using json = nlohmann::ordered_json;

namespace {

// ---------------------------------------------------------------------------
// Values

std::string DataParaTexto(TDateTime d) {
  // The milliseconds in ms are decoded but not written, so a value with a fraction of a second
  // comes back from JSON cut to the whole second.
  int a, m, dia, h, mi, s, ms;
  DecodeDateTime(d, a, m, dia, h, mi, s, ms);
  char buf[32];
  // A time of exactly 00:00:00 is written as the date alone. TextoParaData reads a date alone with
  // hour, minute and second zero, so 2024-03-05 at midnight goes out as "2024-03-05" and comes
  // back as the same instant.
  if (h == 0 && mi == 0 && s == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", a, m, dia);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", a, m, dia, h, mi, s);
  return buf;
}

// The length picks the form: 10 characters for a date, 19 for a date and time. A fraction of a
// second or a zone suffix changes the length and is refused.
bool TextoParaData(const std::string& t, TDateTime& d) {
  int a = 0, m = 0, dia = 0, h = 0, mi = 0, s = 0;
  int lidos = 0;
  if (t.size() == 10) {
    // The %n at the end stores how many characters were consumed and is not counted in the result
    // of sscanf, so three conversions and lidos equal to 10 together mean that no text was left
    // over.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &a, &m, &dia, &lidos) != 3 || lidos != 10)
      return false;
  } else if (t.size() == 19) {
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &a, &m, &dia, &h, &mi, &s, &lidos) !=
            6 ||
        lidos != 19)
      return false;
  } else {
    return false;
  }
  // sscanf skips blanks before a number, so the count alone would let "2024-1-  1" through: three
  // numbers and ten characters. Its second hyphen is at index 6 and not 7, and this test refuses
  // it.
  if (t[4] != '-' || t[7] != '-') return false;
  // The scan checks only the shape of the text; whether the numbers form a date and a time is
  // decided here.
  return TryEncodeDateTime(a, m, dia, h, mi, s, 0, d);
}

// Members of the ICMS CST that share their XML code with another member are
// written with the texts the code table reads back ("10part", "41rep", ...);
// cst45, which has no code, is written "45".
std::string CSTParaJson(TCSTIcms cst) {
  // Each text returned here must be one that JsonParaCST turns back into the same member, so a new
  // special case needs its counterpart on the reading side.
  switch (cst) {
    case TCSTIcms::cstPart10:
      return "10part";
    case TCSTIcms::cstPart90:
      return "90part";
    case TCSTIcms::cstRep41:
      return "41rep";
    case TCSTIcms::cstRep60:
      return "60rep";
    case TCSTIcms::cst45:
      return "45";
    default:
      return CSTICMSToStr(cst);
  }
}

TCSTIcms JsonParaCST(std::string_view t, bool& ok) {
  // Tested before the table, so that the text CSTParaJson gives to cst45 returns to that member
  // whatever the table answers for "45".
  if (t == "45") {
    ok = true;
    return TCSTIcms::cst45;
  }
  return StrToCSTICMS(t, ok);
}

// csosnVazio is written "0" and read back from "0" or the empty text.
TCSOSNIcms JsonParaCSOSN(std::string_view t, bool& ok) {
  // Tested before the table, so "0" means csosnVazio here without depending on what StrToCSOSNIcms
  // does with it.
  if (t == "0") {
    ok = true;
    return TCSOSNIcms::csosnVazio;
  }
  return StrToCSOSNIcms(t, ok);
}

// indISSRet has no code table of its own.
std::string IndISSRetParaJson(TindISSRet v) {
  // Whatever is not iirSim is written "2"; the reader accepts only these two texts.
  return v == TindISSRet::iirSim ? "1" : "2";
}
TindISSRet JsonParaIndISSRet(std::string_view t, bool& ok) {
  // For an unknown text the member returned is iirSim, but ok is false and Leitor::Enum then
  // throws before it uses the result.
  ok = t == "1" || t == "2";
  return t == "2" ? TindISSRet::iirNao : TindISSRet::iirSim;
}

// Removes from `j` every property equal to the same property of `padrao`
// (the form of a fresh object); groups left empty go too.
void Podar(json& j, const json& padrao) {
  // The iterator advances only when nothing was erased, because erase already returns the next
  // element. Advancing after an erase as well would skip a property.
  for (auto it = j.begin(); it != j.end();) {
    // A property that `padrao` lacks has nothing to be compared with and stays in the output.
    auto p = padrao.find(it.key());
    if (p != padrao.end()) {
      // Arrays are compared as a whole: an empty list equal to the default goes, and any other
      // list stays complete. The items were already pruned one by one in Escritor::Lista, since
      // this function does not descend into arrays.
      if (*it == *p) {
        it = j.erase(it);
        continue;
      }
      // A group that differs somewhere is pruned inside. For example, an Emit with only xNome
      // filled keeps xNome and loses its EnderEmit, whose fields all equal those of a fresh
      // document.
      if (it->is_object() && p->is_object()) {
        Podar(*it, *p);
        // The group was unequal to its default but may still end empty, for instance when it
        // merely lacks a property that the default has.
        if (it->empty()) {
          it = j.erase(it);
          continue;
        }
      }
    }
    ++it;
  }
}

// A number with a fraction or an exponent, kept by the text reader as it
// was written (a binary value of this subtype).
constexpr std::uint64_t kSubtipoNumero = 0x4E;

// The order of the tests matters: get_binary throws on a value that is not binary, so is_binary
// has to come first. The subtype keeps other binary values from being taken for numbers.
bool EhNumeroEscrito(const json& v) {
  return v.is_binary() && v.get_binary().has_subtype() &&
         v.get_binary().subtype() == kSubtipoNumero;
}

// The value must have passed EhNumeroEscrito. The bytes are the characters of the number exactly
// as they stood in the JSON text.
std::string NumeroEscrito(const json& v) {
  const auto& b = v.get_binary();
  return std::string(b.begin(), b.end());
}

// The shortest text that reads back as the double.
std::string TextoDeDouble(double d) {
  // The shortest form of a double has at most 24 characters, so the buffer cannot run out.
  // to_chars writes no terminating zero, which is why the length comes from r.ptr. The form may
  // carry an exponent, such as "1e+22", and DecimalSemExpoente resolves it.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// A JSON number ("-12.5e-3") as plain decimal text ("-0.0125"); false when
// it is not a number. An exponent that puts digits further than 60 places
// from the point gives a text of the right kind (too large, or with a
// fraction past the fourth decimal) without writing them all.
bool DecimalSemExpoente(const std::string& t, std::string& saida) {
  // The digits are gathered without the point, its place is kept as a count, and the exponent then
  // moves that count. For "-12.5e-3" the digits are "125", the point is at 2 and the exponent is
  // -3, so the new place is -1 and the result is "-0." followed by "0" and "125".
  std::size_t i = 0;
  std::string sinal;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
    if (t[i] == '-') sinal = "-";
    ++i;
  }
  std::string digitos;
  // A value of -1 means that no point has been seen. A second point makes the text invalid, which
  // is also how "1.234,56" fails once Dinheiro has turned the comma into a point.
  long ponto = -1;
  for (; i < t.size() && (CharIsNum(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      if (ponto >= 0) return false;
      ponto = static_cast<long>(digitos.size());
    } else {
      digitos += t[i];
    }
  }
  // At least one digit is required, so "", "-" and "." fail here, as do the "inf" and "nan" that
  // TextoDeDouble can give. The forms ".5" and "5." pass and become "0.5" and "5".
  if (digitos.empty()) return false;
  // Without a point the number ends in an implied one, after its last digit.
  if (ponto < 0) ponto = static_cast<long>(digitos.size());
  long expoente = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
    // An exponent mark with nothing after it, or with only a sign, is refused.
    if (i >= t.size()) return false;
    // The exponent stops growing once it reaches 100000, so a very long one cannot overflow, yet
    // its remaining digits are still consumed. Otherwise the test for leftover text below would
    // refuse a well-formed number.
    for (; i < t.size() && CharIsNum(t[i]); ++i)
      if (expoente < 100000) expoente = expoente * 10 + (t[i] - '0');
    if (negativo) expoente = -expoente;
  }
  // From here on `t` is not read again. Dinheiro passes the same string as `t` and `saida`, so
  // `saida` may be assigned only after this point, and a false result leaves it as it was.
  if (i != t.size()) return false;
  // Zero is settled before the exponent is applied: "0e99999" would otherwise become a row of
  // nines. The sign is dropped too, so "-0.0" gives "0".
  if (digitos.find_first_not_of('0') == std::string::npos) {
    saida = "0";
    return true;
  }
  // Number of digits that end up before the point; zero or negative when the value starts with
  // zeros after the point.
  long novoPonto = ponto + expoente;
  if (novoPonto > 60) {
    // Sixty-one nines stand for any value this large, so an exponent such as e99999 does not build
    // a text of that length.
    saida = sinal + std::string(61, '9');
    return true;
  }
  if (novoPonto < -60) {
    // The fifth decimal is not zero, so Dinheiro refuses this text for having too many decimals
    // instead of taking the value as zero.
    saida = sinal + "0.00001";
    return true;
  }
  if (novoPonto <= 0) {
    // The point falls before the first digit, and the missing places are filled with zeros:
    // ".5e-1" has the digit "5" and a new place of -1, which gives "0.05".
    saida = sinal + "0." + std::string(static_cast<std::size_t>(-novoPonto), '0') + digitos;
  } else if (novoPonto >= static_cast<long>(digitos.size())) {
    // The point falls at or after the last digit, so the result has no point: "1.5e3" has the
    // digits "15" and a new place of 4, and two zeros are added to give "1500".
    saida =
        sinal + digitos + std::string(static_cast<std::size_t>(novoPonto) - digitos.size(), '0');
  } else {
    // The point falls between two digits: "1.25e1" has the digits "125" and a new place of 2,
    // which gives "12.5".
    saida = sinal + digitos.substr(0, static_cast<std::size_t>(novoPonto)) + "." +
            digitos.substr(static_cast<std::size_t>(novoPonto));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writer visitor

class Escritor {
 public:
  // Properties keep the order in which Visitar names them, because json is the ordered variant of
  // the library.
  json j = json::object();

  // Every field is written here, defaults included. Leaving the defaults out is a later step, done
  // by Podar against a fresh object.
  template <class T>
  void Campo(const char* nome, const T& v) {
    if constexpr (std::is_same_v<T, Currency>)
      j[nome] = ValorCurrency(v);
    else
      j[nome] = v;
  }
  // A date of 0 means no date and becomes null. Podar removes it where the fresh object has no
  // date either; elsewhere the null stays and tells the reader to clear the date.
  void Data(const char* nome, TDateTime d) {
    j[nome] = d == 0 ? json(nullptr) : json(DataParaTexto(d));
  }
  // The description passes both conversions in one call so that it serves both visitors. The
  // writer uses only the one to text.
  template <class E, class Para, class De>
  void Enum(const char* nome, const E& e, Para para, De) {
    j[nome] = para(e);
  }
  template <class G>
  void Grupo(const char* nome, G& g);
  template <class C>
  void Lista(const char* nome, C& c);

 private:
  // Whole amounts go out as integers, so 12.00 is written 12 and not 12.0, and a large whole
  // amount does not pass through a double. An amount with cents, such as 12.50, is written 12.5.
  static json ValorCurrency(Currency c) {
    if (c.Raw() % Currency::kEscala == 0) return json(c.Raw() / Currency::kEscala);
    return json(c.ToDouble());
  }
};

// ---------------------------------------------------------------------------
// Reader visitor

class Leitor {
 public:
  // Only a reference to `j` is kept, so the JSON value must outlive this object. The path is a
  // copy and is used just for error messages.
  Leitor(const json& j, std::string caminho) : j_(j), caminho_(std::move(caminho)) {
    if (!j_.is_object()) Erro("", "deveria ser um objeto");
  }

  template <class T>
  void Campo(const char* nome, T& v) {
    // An absent or null property leaves the field with the value it already had.
    const json* p = Pegar(nome);
    if (!p) return;
    if constexpr (std::is_same_v<T, std::string>) {
      if (!p->is_string()) Erro(nome, "deveria ser um texto");
      v = p->get<std::string>();
    } else if constexpr (std::is_same_v<T, Currency>) {
      std::string texto;
      // The unsigned test comes first because is_number_integer is also true for unsigned values,
      // and reading one above the signed 64-bit maximum as int64_t would change it.
      if (p->is_number_unsigned())
        texto = std::to_string(p->get<std::uint64_t>());
      else if (p->is_number_integer())
        texto = std::to_string(p->get<std::int64_t>());
      else if (EhNumeroEscrito(*p))
        texto = NumeroEscrito(*p);
      else if (p->is_number_float())
        texto = TextoDeDouble(p->get<double>());
      else if (p->is_string())
        texto = p->get<std::string>();
      else
        Erro(nome, "deveria ser um número");
      // Numbers and texts meet in one routine, so 12.5, "12.5" and "12,5" give the same amount.
      v = Dinheiro(nome, texto);
    } else if constexpr (std::is_floating_point_v<T>) {
      // Unlike money, a floating-point field does not accept a number given as text.
      double d = 0;
      if (EhNumeroEscrito(*p)) {
        const std::string t = NumeroEscrito(*p);
        // from_chars does not depend on the locale, and the test on r.ptr makes sure that the
        // whole text was used.
        const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
          Erro(nome, "número fora do intervalo");
      } else if (p->is_number()) {
        d = p->get<double>();
      } else {
        Erro(nome, "deveria ser um número");
      }
      // A JSON value built in memory, and not from text, may hold an infinite or NaN double, which
      // the branch above does not catch.
      if (!std::isfinite(d)) Erro(nome, "número fora do intervalo");
      v = d;
    } else if constexpr (std::is_integral_v<T>) {
      // An integer too long for 64 bits, such as 99999999999999999999, reaches number_float and is
      // kept as text. Having no point and no exponent, it is reported as out of range; 5.0 goes on
      // to the message that asks for an integer.
      if (EhNumeroEscrito(*p) && NumeroEscrito(*p).find_first_of(".eE") == std::string::npos)
        Erro(nome, "número fora do intervalo");
      if (!p->is_number_integer()) Erro(nome, "deveria ser um número inteiro");
      // Checked before the conversion to int64_t, where 18446744073709551615 would turn into -1
      // and pass for a small number.
      if (p->is_number_unsigned() &&
          p->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        Erro(nome, "número fora do intervalo");
      const auto n = p->get<std::int64_t>();
      // Catches what fits 64 bits but not the field, such as -3000000000 for a 32-bit int. The
      // cast below then loses nothing.
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
        Erro(nome, "número fora do intervalo");
      v = static_cast<T>(n);
    } else {
      static_assert(sizeof(T) == 0, "tipo de campo sem conversão JSON");
    }
  }
  void Data(const char* nome, TDateTime& d) {
    // Pegar is not used here because it treats null like an absent property. For a date the two
    // differ: absent keeps the current value, while null or an empty text sets it to 0.
    conhecidos_.insert(nome);
    auto it = j_.find(nome);
    if (it == j_.end()) return;
    if (it->is_null()) {
      d = 0;
      return;
    }
    if (!it->is_string()) Erro(nome, "deveria ser uma data (AAAA-MM-DD ou AAAA-MM-DDTHH:MM:SS)");
    const std::string t = it->get<std::string>();
    if (t.empty()) {
      d = 0;
      return;
    }
    if (!TextoParaData(t, d))
      Erro(nome, "data inválida '" + t + "' (use AAAA-MM-DD ou AAAA-MM-DDTHH:MM:SS)");
  }
  // The field is assigned only after the code was recognised, so an unknown code throws and leaves
  // it unchanged.
  template <class E, class Para, class De>
  void Enum(const char* nome, E& e, Para, De de) {
    const json* p = Pegar(nome);
    if (!p) return;
    if (!p->is_string()) Erro(nome, "deveria ser um código em texto");
    const std::string t = p->get<std::string>();
    // The conversion reports through `ok` whether it knows the text; its return value counts only
    // when `ok` is true.
    bool ok = false;
    E v = de(t, ok);
    if (!ok) Erro(nome, "código desconhecido '" + t + "'");
    e = v;
  }
  template <class G>
  void Grupo(const char* nome, G& g);
  template <class C>
  void Lista(const char* nome, C& c);

  // Refuses the properties no visit asked for.
  void Conferir() const {
    // Must run after Visitar, which fills the set of names it asked for; before that, each
    // property would look unknown. It turns a misspelt name into an error instead of a silently
    // ignored value.
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!conhecidos_.count(it.key())) Erro(it.key(), "propriedade desconhecida");
  }

 private:
  // The JSON object being read, owned by the caller.
  const json& j_;
  // Path of this object from the root, such as "Det[0].Prod"; empty for the document itself.
  std::string caminho_;
  // Names requested so far, whether or not the JSON has them.
  std::set<std::string> conhecidos_;

  const json* Pegar(const char* nome) {
    // The name is recorded before the search, so a property that is present but null also counts
    // as known in Conferir.
    conhecidos_.insert(nome);
    auto it = j_.find(nome);
    if (it == j_.end() || it->is_null()) return nullptr;
    return &*it;
  }
  std::string Caminho(const std::string& nome) const {
    // An empty name refers to the object itself, which is how the constructor reports a value of
    // the wrong kind. At the root, where the path is empty too, the message says "documento".
    if (nome.empty()) return caminho_.empty() ? "documento" : caminho_;
    return caminho_.empty() ? nome : caminho_ + "." + nome;
  }
  [[noreturn]] void Erro(const std::string& nome, const std::string& msg) const {
    throw ENFeJson("JSON da NF-e: " + Caminho(nome) + ": " + msg);
  }
  // Money from the decimal text as written: exact up to four decimals, so
  // the writer's rounding to the field's decimals is the only one.
  Currency Dinheiro(const char* nome, const std::string& texto) const {
    // Texts typed with a decimal comma are accepted, but thousands separators are not.
    std::string plano = Trim(texto);
    for (char& c : plano)
      if (c == ',') c = '.';
    // The same string is input and output; DecimalSemExpoente assigns it only when it has finished
    // reading.
    if (!DecimalSemExpoente(plano, plano)) Erro(nome, "valor numérico inválido");
    Currency valor;
    // The handler for overflow_error stands before the one for std::exception, its base class; in
    // the other order the range message would not be reached.
    try {
      // Truncation keeps the first four decimals as written. Nothing is lost by it, since the test
      // below refuses a text whose further decimals are not all zero.
      valor = Currency::FromString(plano, Arredondamento::Truncar);
    } catch (const std::overflow_error&) {
      Erro(nome, "valor numérico inválido: fora do intervalo");
    } catch (const std::exception&) {
      Erro(nome, "valor numérico inválido");
    }
    // The fifth decimal is at ponto + 5. In "12.34560" the point is at index 2 and only a zero
    // follows from index 7, so it is accepted; "12.34567" has a 7 there and is refused.
    if (const std::size_t ponto = plano.find('.');
        ponto != std::string::npos && plano.size() > ponto + 5 &&
        plano.find_first_not_of('0', ponto + 5) != std::string::npos)
      Erro(nome, "valor numérico inválido: mais de quatro casas decimais");
    return valor;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// The model, class by class (declaration order of the model)

template <class V>
void Visitar(V& v, TRefNF& o) {
  // The quoted names are the JSON format itself: renaming one makes Conferir refuse documents
  // written with the old name. Their order is the order of the output. A new member of a class
  // needs its line here, or it is neither written nor read.
  v.Campo("cUF", o.cUF);
  v.Campo("AAMM", o.AAMM);
  v.Campo("CNPJ", o.CNPJ);
  v.Campo("modelo", o.modelo);
  v.Campo("serie", o.serie);
  v.Campo("nNF", o.nNF);
}

template <class V>
void Visitar(V& v, TRefNFP& o) {
  v.Campo("cUF", o.cUF);
  v.Campo("AAMM", o.AAMM);
  v.Campo("CNPJCPF", o.CNPJCPF);
  v.Campo("IE", o.IE);
  v.Campo("modelo", o.modelo);
  v.Campo("serie", o.serie);
  v.Campo("nNF", o.nNF);
}

template <class V>
void Visitar(V& v, TRefECF& o) {
  // The pair must belong together, first the conversion to text and then the one back. With a
  // mismatched pair the writer would produce codes that the reader refuses or takes for another
  // member.
  v.Enum("modelo", o.modelo, ECFModRefToStr, StrToECFModRef);
  v.Campo("nECF", o.nECF);
  v.Campo("nCOO", o.nCOO);
}

template <class V>
void Visitar(V& v, TNFrefCollectionItem& o) {
  v.Campo("refNFe", o.refNFe);
  v.Campo("refNFeSig", o.refNFeSig);
  v.Campo("refCTe", o.refCTe);
  v.Grupo("RefNF", o.RefNF);
  v.Grupo("RefNFP", o.RefNFP);
  v.Grupo("RefECF", o.RefECF);
}

template <class V>
void Visitar(V& v, TIde& o) {
  v.Campo("cUF", o.cUF);
  v.Campo("cNF", o.cNF);
  v.Campo("natOp", o.natOp);
  v.Enum("indPag", o.indPag, IndpagToStr, StrToIndpag);
  v.Campo("modelo", o.modelo);
  v.Campo("serie", o.serie);
  v.Campo("nNF", o.nNF);
  v.Data("dEmi", o.dEmi);
  v.Data("dSaiEnt", o.dSaiEnt);
  // Written through the same date form as the others, so a non-zero value carries a date before
  // its time. A text with the time alone, such as "14:30:00", has eight characters and is refused
  // by TextoParaData.
  v.Data("hSaiEnt", o.hSaiEnt);
  v.Enum("tpNF", o.tpNF, tpNFToStr, StrToTpNF);
  v.Enum("idDest", o.idDest, DestinoOperacaoToStr, StrToDestinoOperacao);
  v.Campo("cMunFG", o.cMunFG);
  v.Lista("NFref", o.NFref);
  v.Enum("tpImp", o.tpImp, TpImpToStr, StrToTpImp);
  v.Enum("tpEmis", o.tpEmis, TpEmisToStr, StrToTpEmis);
  v.Campo("cDV", o.cDV);
  v.Enum("tpAmb", o.tpAmb, TpAmbToStr, StrToTpAmb);
  v.Enum("finNFe", o.finNFe, FinNFeToStr, StrToFinNFe);
  v.Enum("indFinal", o.indFinal, ConsumidorFinalToStr, StrToConsumidorFinal);
  v.Enum("indPres", o.indPres, PresencaCompradorToStr, StrToPresencaComprador);
  v.Campo("indIntermed", o.indIntermed);
  v.Enum("procEmi", o.procEmi, procEmiToStr, StrToprocEmi);
  v.Campo("verProc", o.verProc);
  v.Data("dhCont", o.dhCont);
  v.Campo("xJust", o.xJust);
}

// One description for both address classes. It is a template on the class, so each of them must
// have every member named here, and a property added here must be added to both.
template <class V, class E>
void VisitarEndereco(V& v, E& o) {
  v.Campo("xLgr", o.xLgr);
  v.Campo("nro", o.nro);
  v.Campo("xCpl", o.xCpl);
  v.Campo("xBairro", o.xBairro);
  v.Campo("cMun", o.cMun);
  v.Campo("xMun", o.xMun);
  v.Campo("UF", o.UF);
  v.Campo("CEP", o.CEP);
  // TNFe presets cPais to 1058 and xPais to "BRASIL" for Emit and Dest. Those values equal the
  // fresh document and are left out of the JSON, while a cPais of 0 differs from it and is
  // written.
  v.Campo("cPais", o.cPais);
  v.Campo("xPais", o.xPais);
  v.Campo("fone", o.fone);
}
// Grupo looks for a function called Visitar, so each class that shares a description still needs
// its own short overload.
template <class V>
void Visitar(V& v, TenderEmit& o) {
  VisitarEndereco(v, o);
}
template <class V>
void Visitar(V& v, TenderDest& o) {
  VisitarEndereco(v, o);
}

template <class V>
void Visitar(V& v, TEmit& o) {
  v.Campo("CNPJCPF", o.CNPJCPF);
  v.Campo("xNome", o.xNome);
  v.Campo("xFant", o.xFant);
  v.Grupo("EnderEmit", o.EnderEmit);
  v.Campo("IE", o.IE);
  v.Campo("IEST", o.IEST);
  v.Campo("IM", o.IM);
  v.Campo("CNAE", o.CNAE);
  v.Enum("CRT", o.CRT, CRTToStr, StrToCRT);
}

template <class V>
void Visitar(V& v, TAvulsa& o) {
  v.Campo("CNPJ", o.CNPJ);
  v.Campo("xOrgao", o.xOrgao);
  v.Campo("matr", o.matr);
  v.Campo("xAgente", o.xAgente);
  v.Campo("fone", o.fone);
  v.Campo("UF", o.UF);
  v.Campo("nDAR", o.nDAR);
  v.Data("dEmi", o.dEmi);
  v.Campo("vDAR", o.vDAR);
  v.Campo("repEmi", o.repEmi);
  v.Data("dPag", o.dPag);
}

template <class V>
void Visitar(V& v, TDest& o) {
  v.Campo("CNPJCPF", o.CNPJCPF);
  v.Campo("idEstrangeiro", o.idEstrangeiro);
  v.Campo("xNome", o.xNome);
  v.Grupo("EnderDest", o.EnderDest);
  v.Enum("indIEDest", o.indIEDest, indIEDestToStr, StrToindIEDest);
  v.Campo("IE", o.IE);
  v.Campo("ISUF", o.ISUF);
  v.Campo("IM", o.IM);
  v.Campo("Email", o.Email);
}

// Shared by the pickup and delivery places, under the same condition as VisitarEndereco: both
// classes must have all these members.
template <class V, class L>
void VisitarLocal(V& v, L& o) {
  v.Campo("CNPJCPF", o.CNPJCPF);
  v.Campo("xNome", o.xNome);
  v.Campo("xLgr", o.xLgr);
  v.Campo("nro", o.nro);
  v.Campo("xCpl", o.xCpl);
  v.Campo("xBairro", o.xBairro);
  v.Campo("cMun", o.cMun);
  v.Campo("xMun", o.xMun);
  v.Campo("UF", o.UF);
  v.Campo("CEP", o.CEP);
  v.Campo("cPais", o.cPais);
  v.Campo("xPais", o.xPais);
  v.Campo("fone", o.fone);
  v.Campo("Email", o.Email);
  v.Campo("IE", o.IE);
}
template <class V>
void Visitar(V& v, TRetirada& o) {
  VisitarLocal(v, o);
}
template <class V>
void Visitar(V& v, TEntrega& o) {
  VisitarLocal(v, o);
}

template <class V>
void Visitar(V& v, TautXMLCollectionItem& o) {
  v.Campo("CNPJCPF", o.CNPJCPF);
}

template <class V>
void Visitar(V& v, TNVECollectionItem& o) {
  v.Campo("NVE", o.NVE);
}

template <class V>
void Visitar(V& v, TAdiCollectionItem& o) {
  v.Campo("nAdicao", o.nAdicao);
  v.Campo("nSeqAdi", o.nSeqAdi);
  v.Campo("cFabricante", o.cFabricante);
  v.Campo("vDescDI", o.vDescDI);
  v.Campo("nDraw", o.nDraw);
}

template <class V>
void Visitar(V& v, TDICollectionItem& o) {
  v.Campo("nDi", o.nDi);
  v.Data("dDi", o.dDi);
  v.Campo("xLocDesemb", o.xLocDesemb);
  v.Campo("UFDesemb", o.UFDesemb);
  v.Data("dDesemb", o.dDesemb);
  v.Enum("tpViaTransp", o.tpViaTransp, TipoViaTranspToStr, StrToTipoViaTransp);
  v.Campo("vAFRMM", o.vAFRMM);
  v.Enum("tpIntermedio", o.tpIntermedio, TipoIntermedioToStr, StrToTipoIntermedio);
  v.Campo("CNPJ", o.CNPJ);
  v.Campo("UFTerceiro", o.UFTerceiro);
  v.Campo("cExportador", o.cExportador);
  // Lists may be nested, and the path in an error then shows each index, as in
  // "Det[0].Prod.DI[1].adi[0].nAdicao".
  v.Lista("adi", o.adi);
}

template <class V>
void Visitar(V& v, TdetExportCollectionItem& o) {
  v.Campo("nDraw", o.nDraw);
  v.Campo("nRE", o.nRE);
  v.Campo("chNFe", o.chNFe);
  v.Campo("qExport", o.qExport);
}

template <class V>
void Visitar(V& v, TrastroCollectionItem& o) {
  v.Campo("nLote", o.nLote);
  v.Campo("qLote", o.qLote);
  v.Data("dFab", o.dFab);
  v.Data("dVal", o.dVal);
  v.Campo("cAgreg", o.cAgreg);
}

template <class V>
void Visitar(V& v, TveicProd& o) {
  v.Enum("tpOP", o.tpOP, tpOPToStr, StrTotpOP);
  v.Campo("chassi", o.chassi);
  v.Campo("cCor", o.cCor);
  v.Campo("xCor", o.xCor);
  v.Campo("pot", o.pot);
  v.Campo("Cilin", o.Cilin);
  v.Campo("pesoL", o.pesoL);
  v.Campo("pesoB", o.pesoB);
  v.Campo("nSerie", o.nSerie);
  v.Campo("tpComb", o.tpComb);
  v.Campo("nMotor", o.nMotor);
  v.Campo("CMT", o.CMT);
  v.Campo("dist", o.dist);
  v.Campo("anoMod", o.anoMod);
  v.Campo("anoFab", o.anoFab);
  v.Campo("tpPint", o.tpPint);
  v.Campo("tpVeic", o.tpVeic);
  v.Campo("espVeic", o.espVeic);
  v.Campo("VIN", o.VIN);
  v.Enum("condVeic", o.condVeic, condVeicToStr, StrTocondVeic);
  v.Campo("cMod", o.cMod);
  v.Campo("cCorDENATRAN", o.cCorDENATRAN);
  v.Campo("lota", o.lota);
  v.Campo("tpRest", o.tpRest);
}

template <class V>
void Visitar(V& v, TmedCollectionItem& o) {
  v.Campo("cProdANVISA", o.cProdANVISA);
  v.Campo("xMotivoIsencao", o.xMotivoIsencao);
  v.Campo("nLote", o.nLote);
  v.Campo("qLote", o.qLote);
  v.Data("dFab", o.dFab);
  v.Data("dVal", o.dVal);
  v.Campo("vPMC", o.vPMC);
}

template <class V>
void Visitar(V& v, TarmaCollectionItem& o) {
  v.Enum("tpArma", o.tpArma, tpArmaToStr, StrTotpArma);
  v.Campo("nSerie", o.nSerie);
  v.Campo("nCano", o.nCano);
  v.Campo("descr", o.descr);
}

template <class V>
void Visitar(V& v, TCIDE& o) {
  v.Campo("qBCProd", o.qBCProd);
  v.Campo("vAliqProd", o.vAliqProd);
  v.Campo("vCIDE", o.vCIDE);
}

template <class V>
void Visitar(V& v, TICMSComb& o) {
  v.Campo("vBCICMS", o.vBCICMS);
  v.Campo("vICMS", o.vICMS);
  v.Campo("vBCICMSST", o.vBCICMSST);
  v.Campo("vICMSST", o.vICMSST);
}

template <class V>
void Visitar(V& v, TICMSInter& o) {
  v.Campo("vBCICMSSTDest", o.vBCICMSSTDest);
  v.Campo("vICMSSTDest", o.vICMSSTDest);
}

template <class V>
void Visitar(V& v, TICMSCons& o) {
  v.Campo("vBCICMSSTCons", o.vBCICMSSTCons);
  v.Campo("vICMSSTCons", o.vICMSSTCons);
  v.Campo("UFcons", o.UFcons);
}

template <class V>
void Visitar(V& v, Tencerrante& o) {
  v.Campo("nBico", o.nBico);
  v.Campo("nBomba", o.nBomba);
  v.Campo("nTanque", o.nTanque);
  v.Campo("vEncIni", o.vEncIni);
  v.Campo("vEncFin", o.vEncFin);
}

template <class V>
void Visitar(V& v, TorigCombCollectionItem& o) {
  v.Campo("indImport", o.indImport);
  v.Campo("cUFOrig", o.cUFOrig);
  v.Campo("pOrig", o.pOrig);
}

template <class V>
void Visitar(V& v, TComb& o) {
  v.Campo("cProdANP", o.cProdANP);
  v.Campo("pMixGN", o.pMixGN);
  v.Campo("descANP", o.descANP);
  v.Campo("pGLP", o.pGLP);
  v.Campo("pGNn", o.pGNn);
  v.Campo("pGNi", o.pGNi);
  v.Campo("vPart", o.vPart);
  v.Campo("CODIF", o.CODIF);
  v.Campo("qTemp", o.qTemp);
  v.Campo("UFcons", o.UFcons);
  v.Grupo("CIDE", o.CIDE);
  v.Grupo("ICMS", o.ICMS);
  v.Grupo("ICMSInter", o.ICMSInter);
  v.Grupo("ICMSCons", o.ICMSCons);
  v.Grupo("encerrante", o.encerrante);
  v.Campo("pBio", o.pBio);
  v.Lista("origComb", o.origComb);
}

template <class V>
void Visitar(V& v, TgCredCollectionItem& o) {
  v.Campo("cCredPresumido", o.cCredPresumido);
  v.Campo("pCredPresumido", o.pCredPresumido);
  v.Campo("vCredPresumido", o.vCredPresumido);
}

template <class V>
void Visitar(V& v, TinfProdNFF& o) {
  v.Campo("cProdFisco", o.cProdFisco);
  v.Campo("cOperNFF", o.cOperNFF);
}

template <class V>
void Visitar(V& v, TinfProdEmb& o) {
  v.Campo("xEmb", o.xEmb);
  v.Campo("qVolEmb", o.qVolEmb);
  v.Campo("uEmb", o.uEmb);
}

template <class V>
void Visitar(V& v, TProd& o) {
  v.Campo("cProd", o.cProd);
  // An ordinary field: nothing in this code derives it from the position of the item in Det or
  // compares the two.
  v.Campo("nItem", o.nItem);
  v.Campo("cEAN", o.cEAN);
  v.Campo("xProd", o.xProd);
  v.Campo("NCM", o.NCM);
  // Each entry is an object with one property, as in [{"NVE": "..."}], and not a bare text. Leitor
  // refuses a list entry that is not an object.
  v.Lista("NVE", o.NVE);
  v.Campo("EXTIPI", o.EXTIPI);
  v.Campo("CFOP", o.CFOP);
  v.Campo("uCom", o.uCom);
  v.Campo("qCom", o.qCom);
  v.Campo("vUnCom", o.vUnCom);
  v.Campo("vProd", o.vProd);
  v.Campo("cEANTrib", o.cEANTrib);
  v.Campo("uTrib", o.uTrib);
  v.Campo("qTrib", o.qTrib);
  v.Campo("vUnTrib", o.vUnTrib);
  v.Campo("vFrete", o.vFrete);
  v.Campo("vSeg", o.vSeg);
  v.Campo("vDesc", o.vDesc);
  v.Campo("vOutro", o.vOutro);
  v.Enum("IndTot", o.IndTot, indTotToStr, StrToindTot);
  v.Lista("DI", o.DI);
  v.Campo("xPed", o.xPed);
  v.Campo("nItemPed", o.nItemPed);
  v.Lista("detExport", o.detExport);
  v.Lista("rastro", o.rastro);
  v.Grupo("veicProd", o.veicProd);
  v.Lista("med", o.med);
  v.Lista("arma", o.arma);
  v.Grupo("comb", o.comb);
  v.Campo("nRECOPI", o.nRECOPI);
  v.Campo("nFCI", o.nFCI);
  v.Campo("CEST", o.CEST);
  v.Enum("indEscala", o.indEscala, IndEscalaToStr, StrToIndEscala);
  v.Campo("CNPJFab", o.CNPJFab);
  v.Campo("cBenef", o.cBenef);
  v.Campo("cBarra", o.cBarra);
  v.Campo("cBarraTrib", o.cBarraTrib);
  v.Lista("gCred", o.gCred);
  v.Grupo("infProdNFF", o.infProdNFF);
  v.Grupo("infProdEmb", o.infProdEmb);
}

template <class V>
void Visitar(V& v, TICMS& o) {
  v.Enum("orig", o.orig, OrigToStr, StrToOrig);
  // The two local conversions replace the plain table so that members sharing an XML code stay
  // distinct in JSON.
  v.Enum("CST", o.CST, CSTParaJson, JsonParaCST);
  v.Enum("CSOSN", o.CSOSN, CSOSNIcmsToStr, JsonParaCSOSN);
  v.Enum("modBC", o.modBC, modBCToStr, StrTomodBC);
  v.Campo("pRedBC", o.pRedBC);
  v.Campo("vBC", o.vBC);
  v.Campo("pICMS", o.pICMS);
  v.Campo("vICMS", o.vICMS);
  v.Enum("modBCST", o.modBCST, modBCSTToStr, StrTomodBCST);
  v.Campo("pMVAST", o.pMVAST);
  v.Campo("pRedBCST", o.pRedBCST);
  v.Campo("vBCST", o.vBCST);
  v.Campo("pICMSST", o.pICMSST);
  v.Campo("vICMSST", o.vICMSST);
  v.Campo("UFST", o.UFST);
  v.Campo("pBCOp", o.pBCOp);
  v.Campo("vBCSTRet", o.vBCSTRet);
  v.Campo("vICMSSTRet", o.vICMSSTRet);
  v.Enum("motDesICMS", o.motDesICMS, motDesICMSToStr, StrTomotDesICMS);
  v.Campo("pCredSN", o.pCredSN);
  v.Campo("vCredICMSSN", o.vCredICMSSN);
  v.Campo("vBCSTDest", o.vBCSTDest);
  v.Campo("vICMSSTDest", o.vICMSSTDest);
  v.Campo("vICMSDeson", o.vICMSDeson);
  v.Campo("vICMSOp", o.vICMSOp);
  v.Campo("pDif", o.pDif);
  v.Campo("vICMSDif", o.vICMSDif);
  v.Campo("vBCFCP", o.vBCFCP);
  v.Campo("pFCP", o.pFCP);
  v.Campo("vFCP", o.vFCP);
  v.Campo("vBCFCPST", o.vBCFCPST);
  v.Campo("pFCPST", o.pFCPST);
  v.Campo("vFCPST", o.vFCPST);
  v.Campo("vBCFCPSTRet", o.vBCFCPSTRet);
  v.Campo("pFCPSTRet", o.pFCPSTRet);
  v.Campo("vFCPSTRet", o.vFCPSTRet);
  v.Campo("pST", o.pST);
  v.Campo("pRedBCEfet", o.pRedBCEfet);
  v.Campo("vBCEfet", o.vBCEfet);
  v.Campo("pICMSEfet", o.pICMSEfet);
  v.Campo("vICMSEfet", o.vICMSEfet);
  v.Campo("cBenefRBC", o.cBenefRBC);
  v.Campo("indDeduzDeson", o.indDeduzDeson);
  v.Campo("vICMSSTDeson", o.vICMSSTDeson);
  // Uses the same pair of conversions as motDesICMS, so both properties take the same codes.
  v.Enum("motDesICMSST", o.motDesICMSST, motDesICMSToStr, StrTomotDesICMS);
  v.Campo("pFCPDif", o.pFCPDif);
  v.Campo("vFCPDif", o.vFCPDif);
  v.Campo("vFCPEfet", o.vFCPEfet);
  v.Campo("vICMSSubstituto", o.vICMSSubstituto);
  v.Campo("qBCMono", o.qBCMono);
  v.Campo("adRemICMS", o.adRemICMS);
  v.Campo("vICMSMono", o.vICMSMono);
  v.Campo("qBCMonoReten", o.qBCMonoReten);
  v.Campo("adRemICMSReten", o.adRemICMSReten);
  v.Campo("vICMSMonoReten", o.vICMSMonoReten);
  v.Campo("pRedAdRem", o.pRedAdRem);
  v.Campo("motRedAdRem", o.motRedAdRem);
  v.Campo("vICMSMonoOp", o.vICMSMonoOp);
  v.Campo("vICMSMonoDif", o.vICMSMonoDif);
  v.Campo("qBCMonoDif", o.qBCMonoDif);
  v.Campo("adRemICMSDif", o.adRemICMSDif);
  v.Campo("qBCMonoRet", o.qBCMonoRet);
  v.Campo("adRemICMSRet", o.adRemICMSRet);
  v.Campo("vICMSMonoRet", o.vICMSMonoRet);
}

template <class V>
void Visitar(V& v, TIPI& o) {
  v.Campo("clEnq", o.clEnq);
  v.Campo("CNPJProd", o.CNPJProd);
  v.Campo("cSelo", o.cSelo);
  v.Campo("qSelo", o.qSelo);
  v.Campo("cEnq", o.cEnq);
  v.Enum("CST", o.CST, CSTIPIToStr, StrToCSTIPI);
  v.Campo("vBC", o.vBC);
  v.Campo("qUnid", o.qUnid);
  v.Campo("vUnid", o.vUnid);
  v.Campo("pIPI", o.pIPI);
  v.Campo("vIPI", o.vIPI);
}

template <class V>
void Visitar(V& v, TII& o) {
  // Spelled vBc here and in TPISST, but vBC in the other taxes. Names are compared with their
  // case, so "vBC" in this group is refused as an unknown property.
  v.Campo("vBc", o.vBc);
  v.Campo("vDespAdu", o.vDespAdu);
  v.Campo("vII", o.vII);
  v.Campo("vIOF", o.vIOF);
}

template <class V>
void Visitar(V& v, TPIS& o) {
  v.Enum("CST", o.CST, CSTPISToStr, StrToCSTPIS);
  v.Campo("vBC", o.vBC);
  v.Campo("pPIS", o.pPIS);
  v.Campo("vPIS", o.vPIS);
  v.Campo("qBCProd", o.qBCProd);
  v.Campo("vAliqProd", o.vAliqProd);
}

template <class V>
void Visitar(V& v, TPISST& o) {
  v.Campo("vBc", o.vBc);
  // The rate is spelled pPis here but pPIS in TPIS, and each group accepts only its own spelling.
  v.Campo("pPis", o.pPis);
  v.Campo("qBCProd", o.qBCProd);
  v.Campo("vAliqProd", o.vAliqProd);
  v.Campo("vPIS", o.vPIS);
  v.Campo("indSomaPISST", o.indSomaPISST);
}

template <class V>
void Visitar(V& v, TCOFINS& o) {
  v.Enum("CST", o.CST, CSTCOFINSToStr, StrToCSTCOFINS);
  v.Campo("vBC", o.vBC);
  v.Campo("pCOFINS", o.pCOFINS);
  v.Campo("vCOFINS", o.vCOFINS);
  v.Campo("vBCProd", o.vBCProd);
  v.Campo("vAliqProd", o.vAliqProd);
  v.Campo("qBCProd", o.qBCProd);
}

template <class V>
void Visitar(V& v, TCOFINSST& o) {
  v.Campo("vBC", o.vBC);
  v.Campo("pCOFINS", o.pCOFINS);
  v.Campo("qBCProd", o.qBCProd);
  v.Campo("vAliqProd", o.vAliqProd);
  v.Campo("vCOFINS", o.vCOFINS);
  v.Campo("indSomaCOFINSST", o.indSomaCOFINSST);
}

template <class V>
void Visitar(V& v, TISSQN& o) {
  v.Campo("vBC", o.vBC);
  v.Campo("vAliq", o.vAliq);
  v.Campo("vISSQN", o.vISSQN);
  v.Campo("cMunFG", o.cMunFG);
  v.Campo("cListServ", o.cListServ);
  v.Enum("cSitTrib", o.cSitTrib, ISSQNcSitTribToStr, StrToISSQNcSitTrib);
  v.Campo("vDeducao", o.vDeducao);
  v.Campo("vOutro", o.vOutro);
  v.Campo("vDescIncond", o.vDescIncond);
  v.Campo("vDescCond", o.vDescCond);
  // The local pair of conversions is used, with "1" for iirSim and "2" for iirNao.
  v.Enum("indISSRet", o.indISSRet, IndISSRetParaJson, JsonParaIndISSRet);
  v.Campo("vISSRet", o.vISSRet);
  v.Enum("indISS", o.indISS, indISSToStr, StrToindISS);
  v.Campo("cServico", o.cServico);
  v.Campo("cMun", o.cMun);
  v.Campo("cPais", o.cPais);
  v.Campo("nProcesso", o.nProcesso);
  v.Enum("indIncentivo", o.indIncentivo, indIncentivoToStr, StrToindIncentivo);
}

template <class V>
void Visitar(V& v, TICMSUFDest& o) {
  v.Campo("vBCUFDest", o.vBCUFDest);
  v.Campo("vBCFCPUFDest", o.vBCFCPUFDest);
  v.Campo("pFCPUFDest", o.pFCPUFDest);
  v.Campo("pICMSUFDest", o.pICMSUFDest);
  v.Campo("pICMSInter", o.pICMSInter);
  v.Campo("pICMSInterPart", o.pICMSInterPart);
  v.Campo("vFCPUFDest", o.vFCPUFDest);
  v.Campo("vICMSUFDest", o.vICMSUFDest);
  v.Campo("vICMSUFRemet", o.vICMSUFRemet);
}

template <class V>
void Visitar(V& v, TgDif& o) {
  v.Campo("pDif", o.pDif);
  v.Campo("vDif", o.vDif);
}

template <class V>
void Visitar(V& v, TgDevTrib& o) {
  v.Campo("vDevTrib", o.vDevTrib);
}

template <class V>
void Visitar(V& v, TgRed& o) {
  v.Campo("pRedAliq", o.pRedAliq);
  v.Campo("pAliqEfet", o.pAliqEfet);
}

template <class V>
void Visitar(V& v, TgIBSUF& o) {
  v.Campo("pIBSUF", o.pIBSUF);
  // The same three groups also appear under gIBSMun and gCBS; an error message tells them apart by
  // the path.
  v.Grupo("gDif", o.gDif);
  v.Grupo("gDevTrib", o.gDevTrib);
  v.Grupo("gRed", o.gRed);
  v.Campo("vIBSUF", o.vIBSUF);
}

template <class V>
void Visitar(V& v, TgIBSMun& o) {
  v.Campo("pIBSMun", o.pIBSMun);
  v.Grupo("gDif", o.gDif);
  v.Grupo("gDevTrib", o.gDevTrib);
  v.Grupo("gRed", o.gRed);
  v.Campo("vIBSMun", o.vIBSMun);
}

template <class V>
void Visitar(V& v, TgCBS& o) {
  v.Campo("pCBS", o.pCBS);
  v.Grupo("gDif", o.gDif);
  v.Grupo("gDevTrib", o.gDevTrib);
  v.Grupo("gRed", o.gRed);
  v.Campo("vCBS", o.vCBS);
}

template <class V>
void Visitar(V& v, TgIBSCBS& o) {
  v.Campo("vBC", o.vBC);
  v.Grupo("gIBSUF", o.gIBSUF);
  v.Grupo("gIBSMun", o.gIBSMun);
  v.Campo("vIBS", o.vIBS);
  v.Grupo("gCBS", o.gCBS);
}

template <class V>
void Visitar(V& v, TIBSCBS& o) {
  // Read and written as a plain field, without a conversion table, so an unknown code is not
  // refused here as it is for the CST of ICMS.
  v.Campo("CST", o.CST);
  v.Campo("cClassTrib", o.cClassTrib);
  v.Campo("indDoacao", o.indDoacao);
  v.Grupo("gIBSCBS", o.gIBSCBS);
}

template <class V>
void Visitar(V& v, TImposto& o) {
  v.Campo("vTotTrib", o.vTotTrib);
  v.Grupo("ICMS", o.ICMS);
  v.Grupo("IPI", o.IPI);
  v.Grupo("II", o.II);
  v.Grupo("PIS", o.PIS);
  v.Grupo("PISST", o.PISST);
  v.Grupo("COFINS", o.COFINS);
  v.Grupo("COFINSST", o.COFINSST);
  v.Grupo("ISSQN", o.ISSQN);
  v.Grupo("ICMSUFDest", o.ICMSUFDest);
  v.Grupo("IBSCBS", o.IBSCBS);
}

// Describes the single observation of an item as well as the entries of the obsCont and obsFisco
// lists.
template <class V, class O>
void VisitarObservacao(V& v, O& o) {
  v.Campo("xCampo", o.xCampo);
  v.Campo("xTexto", o.xTexto);
}
template <class V>
void Visitar(V& v, TObservacaoCampos& o) {
  VisitarObservacao(v, o);
}

template <class V>
void Visitar(V& v, TobsItem& o) {
  // Here obsCont and obsFisco are single objects; under InfAdic the same names are lists, and each
  // place refuses the other form.
  v.Grupo("obsCont", o.obsCont);
  v.Grupo("obsFisco", o.obsFisco);
}

template <class V>
void Visitar(V& v, TDetCollectionItem& o) {
  v.Grupo("Prod", o.Prod);
  v.Grupo("Imposto", o.Imposto);
  v.Campo("pDevol", o.pDevol);
  v.Campo("vIPIDevol", o.vIPIDevol);
  v.Campo("infAdProd", o.infAdProd);
  v.Grupo("obsItem", o.obsItem);
}

template <class V>
void Visitar(V& v, TICMSTot& o) {
  v.Campo("vBC", o.vBC);
  v.Campo("vICMS", o.vICMS);
  v.Campo("vICMSDeson", o.vICMSDeson);
  v.Campo("vFCPUFDest", o.vFCPUFDest);
  v.Campo("vICMSUFDest", o.vICMSUFDest);
  v.Campo("vICMSUFRemet", o.vICMSUFRemet);
  v.Campo("vFCP", o.vFCP);
  v.Campo("vBCST", o.vBCST);
  v.Campo("vST", o.vST);
  v.Campo("vFCPST", o.vFCPST);
  v.Campo("vFCPSTRet", o.vFCPSTRet);
  v.Campo("qBCMono", o.qBCMono);
  v.Campo("vICMSMono", o.vICMSMono);
  v.Campo("qBCMonoReten", o.qBCMonoReten);
  v.Campo("vICMSMonoReten", o.vICMSMonoReten);
  v.Campo("qBCMonoRet", o.qBCMonoRet);
  v.Campo("vICMSMonoRet", o.vICMSMonoRet);
  v.Campo("vProd", o.vProd);
  v.Campo("vFrete", o.vFrete);
  v.Campo("vSeg", o.vSeg);
  v.Campo("vDesc", o.vDesc);
  v.Campo("vII", o.vII);
  v.Campo("vIPI", o.vIPI);
  v.Campo("vIPIDevol", o.vIPIDevol);
  v.Campo("vPIS", o.vPIS);
  v.Campo("vCOFINS", o.vCOFINS);
  v.Campo("vOutro", o.vOutro);
  v.Campo("vNF", o.vNF);
  v.Campo("vTotTrib", o.vTotTrib);
}

template <class V>
void Visitar(V& v, TISSQNtot& o) {
  v.Campo("vServ", o.vServ);
  v.Campo("vBC", o.vBC);
  v.Campo("vISS", o.vISS);
  v.Campo("vPIS", o.vPIS);
  v.Campo("vCOFINS", o.vCOFINS);
  v.Data("dCompet", o.dCompet);
  v.Campo("vDeducao", o.vDeducao);
  v.Campo("vOutro", o.vOutro);
  v.Campo("vDescIncond", o.vDescIncond);
  v.Campo("vDescCond", o.vDescCond);
  v.Campo("vISSRet", o.vISSRet);
  v.Enum("cRegTrib", o.cRegTrib, RegTribISSQNToStr, StrToRegTribISSQN);
}

template <class V>
void Visitar(V& v, TretTrib& o) {
  v.Campo("vRetPIS", o.vRetPIS);
  v.Campo("vRetCOFINS", o.vRetCOFINS);
  v.Campo("vRetCSLL", o.vRetCSLL);
  v.Campo("vBCIRRF", o.vBCIRRF);
  v.Campo("vIRRF", o.vIRRF);
  v.Campo("vBCRetPrev", o.vBCRetPrev);
  v.Campo("vRetPrev", o.vRetPrev);
}

template <class V>
void Visitar(V& v, TgIBSUFTot& o) {
  v.Campo("vDif", o.vDif);
  v.Campo("vDevTrib", o.vDevTrib);
  v.Campo("vIBSUF", o.vIBSUF);
}

template <class V>
void Visitar(V& v, TgIBSMunTot& o) {
  v.Campo("vDif", o.vDif);
  v.Campo("vDevTrib", o.vDevTrib);
  v.Campo("vIBSMun", o.vIBSMun);
}

template <class V>
void Visitar(V& v, TgIBSTot& o) {
  v.Grupo("gIBSUF", o.gIBSUF);
  v.Grupo("gIBSMun", o.gIBSMun);
  v.Campo("vIBS", o.vIBS);
  v.Campo("vCredPres", o.vCredPres);
  v.Campo("vCredPresCondSus", o.vCredPresCondSus);
}

template <class V>
void Visitar(V& v, TgCBSTot& o) {
  v.Campo("vDif", o.vDif);
  v.Campo("vDevTrib", o.vDevTrib);
  v.Campo("vCBS", o.vCBS);
  v.Campo("vCredPres", o.vCredPres);
  v.Campo("vCredPresCondSus", o.vCredPresCondSus);
}

template <class V>
void Visitar(V& v, TIBSCBSTot& o) {
  v.Campo("vBCIBSCBS", o.vBCIBSCBS);
  v.Grupo("gIBS", o.gIBS);
  v.Grupo("gCBS", o.gCBS);
}

template <class V>
void Visitar(V& v, TTotal& o) {
  v.Grupo("ICMSTot", o.ICMSTot);
  v.Grupo("ISSQNtot", o.ISSQNtot);
  v.Grupo("retTrib", o.retTrib);
  v.Grupo("IBSCBSTot", o.IBSCBSTot);
}

template <class V>
void Visitar(V& v, TTransporta& o) {
  v.Campo("CNPJCPF", o.CNPJCPF);
  v.Campo("xNome", o.xNome);
  v.Campo("IE", o.IE);
  v.Campo("xEnder", o.xEnder);
  v.Campo("xMun", o.xMun);
  v.Campo("UF", o.UF);
}

template <class V>
void Visitar(V& v, TretTransp& o) {
  v.Campo("vServ", o.vServ);
  v.Campo("vBCRet", o.vBCRet);
  v.Campo("pICMSRet", o.pICMSRet);
  v.Campo("vICMSRet", o.vICMSRet);
  v.Campo("CFOP", o.CFOP);
  v.Campo("cMunFG", o.cMunFG);
}

// Serves the vehicle, which is one group, and the trailers, which are the entries of a list.
template <class V, class P>
void VisitarPlaca(V& v, P& o) {
  v.Campo("placa", o.placa);
  v.Campo("UF", o.UF);
  v.Campo("RNTC", o.RNTC);
}
template <class V>
void Visitar(V& v, TveicTransp& o) {
  VisitarPlaca(v, o);
}
template <class V>
void Visitar(V& v, TreboqueCollectionItem& o) {
  VisitarPlaca(v, o);
}

template <class V>
void Visitar(V& v, TLacresCollectionItem& o) {
  v.Campo("nLacre", o.nLacre);
}

template <class V>
void Visitar(V& v, TVolCollectionItem& o) {
  v.Campo("qVol", o.qVol);
  v.Campo("esp", o.esp);
  v.Campo("marca", o.marca);
  v.Campo("nVol", o.nVol);
  v.Campo("pesoL", o.pesoL);
  v.Campo("pesoB", o.pesoB);
  // A list inside the items of another list. A volume without seals loses this property, because
  // its empty array equals that of a fresh volume.
  v.Lista("Lacres", o.Lacres);
}

template <class V>
void Visitar(V& v, TTransp& o) {
  v.Enum("modFrete", o.modFrete, modFreteToStr, StrTomodFrete);
  v.Grupo("Transporta", o.Transporta);
  v.Grupo("retTransp", o.retTransp);
  v.Grupo("veicTransp", o.veicTransp);
  v.Lista("Vol", o.Vol);
  v.Lista("Reboque", o.Reboque);
  v.Campo("vagao", o.vagao);
  v.Campo("balsa", o.balsa);
}

template <class V>
void Visitar(V& v, TFat& o) {
  v.Campo("nFat", o.nFat);
  v.Campo("vOrig", o.vOrig);
  v.Campo("vDesc", o.vDesc);
  v.Campo("vLiq", o.vLiq);
}

template <class V>
void Visitar(V& v, TDupCollectionItem& o) {
  v.Campo("nDup", o.nDup);
  v.Data("dVenc", o.dVenc);
  v.Campo("vDup", o.vDup);
}

template <class V>
void Visitar(V& v, TCobr& o) {
  v.Grupo("Fat", o.Fat);
  v.Lista("Dup", o.Dup);
}

template <class V>
void Visitar(V& v, TpagCollectionItem& o) {
  // The same name exists in Ide with the same conversions; the two values are read and written
  // independently.
  v.Enum("indPag", o.indPag, IndpagToStr, StrToIndpag);
  v.Enum("tPag", o.tPag, FormaPagamentoToStr, StrToFormaPagamento);
  v.Campo("vPag", o.vPag);
  v.Enum("tpIntegra", o.tpIntegra, tpIntegraToStr, StrTotpIntegra);
  v.Campo("CNPJ", o.CNPJ);
  v.Enum("tBand", o.tBand, BandeiraCartaoToStr, StrToBandeiraCartao);
  v.Campo("cAut", o.cAut);
  v.Campo("xPag", o.xPag);
  v.Data("dPag", o.dPag);
  v.Campo("CNPJPag", o.CNPJPag);
  v.Campo("UFPag", o.UFPag);
  v.Campo("CNPJReceb", o.CNPJReceb);
  v.Campo("idTermPag", o.idTermPag);
}

template <class V>
void Visitar(V& v, TobsContCollectionItem& o) {
  VisitarObservacao(v, o);
}
template <class V>
void Visitar(V& v, TobsFiscoCollectionItem& o) {
  VisitarObservacao(v, o);
}

template <class V>
void Visitar(V& v, TprocRefCollectionItem& o) {
  v.Campo("nProc", o.nProc);
  v.Enum("indProc", o.indProc, indProcToStr, StrToindProc);
  v.Campo("tpAto", o.tpAto);
}

template <class V>
void Visitar(V& v, TinfIntermed& o) {
  v.Campo("CNPJ", o.CNPJ);
  v.Campo("idCadIntTran", o.idCadIntTran);
}

template <class V>
void Visitar(V& v, TinfRespTec& o) {
  v.Campo("CNPJ", o.CNPJ);
  v.Campo("xContato", o.xContato);
  v.Campo("email", o.email);
  v.Campo("fone", o.fone);
  v.Campo("idCSRT", o.idCSRT);
  v.Campo("hashCSRT", o.hashCSRT);
}

template <class V>
void Visitar(V& v, TinfSolicNFF& o) {
  v.Campo("xSolic", o.xSolic);
}

template <class V>
void Visitar(V& v, TInfAdic& o) {
  v.Campo("infAdFisco", o.infAdFisco);
  v.Campo("infCpl", o.infCpl);
  // A list present in the JSON replaces the current one, while infAdFisco and infCpl above change
  // only when they are given.
  v.Lista("obsCont", o.obsCont);
  v.Lista("obsFisco", o.obsFisco);
  v.Lista("procRef", o.procRef);
}

template <class V>
void Visitar(V& v, TExporta& o) {
  v.Campo("UFembarq", o.UFembarq);
  v.Campo("xLocEmbarq", o.xLocEmbarq);
  v.Campo("UFSaidaPais", o.UFSaidaPais);
  v.Campo("xLocExporta", o.xLocExporta);
  v.Campo("xLocDespacho", o.xLocDespacho);
}

template <class V>
void Visitar(V& v, TCompra& o) {
  v.Campo("xNEmp", o.xNEmp);
  v.Campo("xPed", o.xPed);
  v.Campo("xCont", o.xCont);
}

template <class V>
void Visitar(V& v, TForDiaCollectionItem& o) {
  v.Campo("dia", o.dia);
  v.Campo("qtde", o.qtde);
}

template <class V>
void Visitar(V& v, TDeducCollectionItem& o) {
  v.Campo("xDed", o.xDed);
  v.Campo("vDed", o.vDed);
}

template <class V>
void Visitar(V& v, TCana& o) {
  v.Campo("safra", o.safra);
  v.Campo("ref", o.ref);
  // Each entry pairs a day with its quantity; repeated days are neither merged nor refused here.
  v.Lista("fordia", o.fordia);
  v.Campo("qTotMes", o.qTotMes);
  v.Campo("qTotAnt", o.qTotAnt);
  v.Campo("qTotGer", o.qTotGer);
  v.Lista("deduc", o.deduc);
  v.Campo("vFor", o.vFor);
  v.Campo("vTotDed", o.vTotDed);
  v.Campo("vLiqFor", o.vLiqFor);
}

template <class V>
void Visitar(V& v, TinfNFeSupl& o) {
  v.Campo("qrCode", o.qrCode);
  v.Campo("urlChave", o.urlChave);
}

template <class V>
void Visitar(V& v, TSignature& o) {
  v.Campo("URI", o.URI);
  v.Campo("DigestValue", o.DigestValue);
  v.Campo("SignatureValue", o.SignatureValue);
  v.Campo("X509Certificate", o.X509Certificate);
}

template <class V>
void Visitar(V& v, TProcNFe& o) {
  v.Enum("tpAmb", o.tpAmb, TpAmbToStr, StrToTpAmb);
  v.Campo("verAplic", o.verAplic);
  v.Campo("chNFe", o.chNFe);
  v.Data("dhRecbto", o.dhRecbto);
  v.Campo("nProt", o.nProt);
  v.Campo("digVal", o.digVal);
  v.Campo("cStat", o.cStat);
  v.Campo("xMotivo", o.xMotivo);
  v.Campo("Versao", o.Versao);
}

template <class V>
void Visitar(V& v, TNFe& o) {
  // The call reaches the two plain functions for TInfNFe further down, one for each visitor,
  // because its version is accessed through methods and cannot be handed over as a field.
  v.Grupo("infNFe", o.infNFe);
  v.Grupo("Ide", o.Ide);
  v.Grupo("Emit", o.Emit);
  v.Grupo("Avulsa", o.Avulsa);
  v.Grupo("Dest", o.Dest);
  v.Grupo("Retirada", o.Retirada);
  v.Grupo("Entrega", o.Entrega);
  v.Lista("autXML", o.autXML);
  v.Lista("Det", o.Det);
  v.Grupo("Total", o.Total);
  v.Grupo("Transp", o.Transp);
  v.Grupo("Cobr", o.Cobr);
  v.Lista("pag", o.pag);
  // The change belongs to the payment collection in the model, but a JSON array has no room for a
  // named property, so it stands next to "pag" at document level. It is visited after the list,
  // when Leitor::Lista has already cleared and refilled the collection.
  v.Campo("vTroco", o.pag.vTroco);
  v.Grupo("infIntermed", o.infIntermed);
  v.Grupo("InfAdic", o.InfAdic);
  v.Grupo("exporta", o.exporta);
  v.Grupo("compra", o.compra);
  v.Grupo("cana", o.cana);
  v.Grupo("infRespTec", o.infRespTec);
  v.Grupo("infSolicNFF", o.infSolicNFF);
  v.Grupo("infNFeSupl", o.infNFeSupl);
  v.Grupo("signature", o.signature);
  v.Grupo("procNFe", o.procNFe);
}

// infNFe: the Id the writer fills and the version, read through its
// property (a stored 0 reads as 2.00).
void Visitar(Escritor& v, TInfNFe& o) {
  // Writes the same two names that the Leitor overload reads; the two functions must be changed
  // together.
  v.Campo("ID", o.ID);
  v.Campo("Versao", o.Versao());
}

void Visitar(Leitor& v, TInfNFe& o) {
  v.Campo("ID", o.ID);
  // NaN marks the version as not given. Campo leaves its target alone when the property is absent
  // or null and refuses a value that is not finite, so no input can produce the mark.
  double versao = std::numeric_limits<double>::quiet_NaN();
  v.Campo("Versao", versao);
  // Without this test an absent version would overwrite the stored one with NaN.
  if (!std::isnan(versao)) o.SetVersao(versao);
}

// ---------------------------------------------------------------------------
// Visitor group and list handling

template <class G>
void Escritor::Grupo(const char* nome, G& g) {
  // The group is built in a writer of its own and then moved into the parent, so names cannot
  // clash between levels. It is stored complete, and NFeParaJson or Lista prunes it later from the
  // outermost object down.
  Escritor s;
  Visitar(s, g);
  j[nome] = std::move(s.j);
}

template <class C>
void Escritor::Lista(const char* nome, C& c) {
  json lista = json::array();
  // The model for pruning is an item added to an empty list, so it carries whatever Add sets up.
  // Leitor::Lista also creates its items with Add, so a property left out here comes back with the
  // same default.
  C vazia;
  Escritor padrao;
  Visitar(padrao, vazia.Add());
  for (int i = 0; i < c.Count(); ++i) {
    Escritor s;
    Visitar(s, c.Items(i));
    // Each item is pruned here because Podar compares arrays only as a whole.
    Podar(s.j, padrao.j);
    // An item with nothing but defaults becomes {} and is still added; leaving it out would change
    // the number of items and the positions of those after it.
    lista.push_back(std::move(s.j));
  }
  j[nome] = std::move(lista);
}

template <class G>
void Leitor::Grupo(const char* nome, G& g) {
  // An absent or null group leaves the current one untouched. A group that is present is merged:
  // the properties it lacks keep the values they had.
  const json* p = Pegar(nome);
  if (!p) return;
  Leitor s(*p, Caminho(nome));
  Visitar(s, g);
  // Each level checks its own names after its visit; Conferir does not look into nested groups.
  s.Conferir();
}

template <class C>
void Leitor::Lista(const char* nome, C& c) {
  const json* p = Pegar(nome);
  if (!p) return;
  if (!p->is_array()) Erro(nome, "deveria ser uma lista");
  // Lists are replaced and not merged, so the old items go even when the new list is empty. An
  // absent or null list returns above and keeps them.
  c.Clear();
  for (size_t i = 0; i < p->size(); ++i) {
    // The index in the path starts at 0. An entry that is null or not an object is refused by this
    // constructor, with that path in the message.
    Leitor s((*p)[i], Caminho(nome) + "[" + std::to_string(i) + "]");
    Visitar(s, c.Add());
    s.Conferir();
  }
}

// ---------------------------------------------------------------------------
// Entry points

json NFeParaJson(const TNFe& nfe) {
  Escritor completo;
  // Visitar takes its object by non-const reference because Leitor assigns to the fields. Escritor
  // assigns to none of them, which is what makes the const_cast acceptable here.
  Visitar(completo, const_cast<TNFe&>(nfe));
  // The default is a newly constructed document, so the values set by the TNFe constructor count
  // as defaults too. Writing an untouched document gives {}.
  TNFe vazio;
  Escritor padrao;
  Visitar(padrao, vazio);
  Podar(completo.j, padrao.j);
  return completo.j;
}

std::string NFeParaJsonTexto(const TNFe& nfe, int indentacao) {
  // A negative indentation gives a single line and 0 gives line breaks without indentation. dump
  // throws when a text in the document is not valid UTF-8.
  return NFeParaJson(nfe).dump(indentacao);
}

void JsonParaNFe(const json& j, TNFe& nfe) {
  // Reading merges into `nfe`: what the JSON leaves out keeps its current value. Since the writer
  // leaves out the defaults, restoring a written document exactly needs a fresh TNFe. If an
  // exception is thrown, the fields read before it stay changed.
  Leitor leitor(j, "");
  Visitar(leitor, nfe);
  leitor.Conferir();
}

namespace {

// Builds the JSON of a text, refusing a key repeated in one object and
// keeping the text of every number with a fraction or an exponent (as a
// binary value of subtype kSubtipoNumero), so that money is read from the
// decimal text as written and not from its nearest double.
class ConstrutorJson {
 public:
  using string_t = json::string_t;
  // The finished tree; it is complete only when sax_parse returns true.
  json raiz;
  // Set when key or parse_error stops the parsing, and used as the message of the exception.
  std::string erro;

  // The parser calls one of these functions for each element, and a result of false stops it.
  bool null() { return Valor(json(nullptr)); }
  bool boolean(bool v) { return Valor(json(v)); }
  bool number_integer(json::number_integer_t v) { return Valor(json(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Valor(json(v)); }
  // The double computed by the parser is ignored and the characters are kept. Integers too large
  // for 64 bits arrive here as well, since the parser falls back to a double for them.
  bool number_float(json::number_float_t, const string_t& texto) {
    return Valor(
        json::binary(json::binary_t::container_type(texto.begin(), texto.end()), kSubtipoNumero));
  }
  bool string(string_t& v) { return Valor(json(std::move(v))); }
  // The parser requires this function of its handler, but JSON text has no binary values, so it is
  // not called for this input.
  bool binary(json::binary_t& v) { return Valor(json::binary(std::move(v))); }
  // The size is ignored because the JSON text format does not announce it.
  bool start_object(std::size_t) { return Abrir(json::object()); }
  bool start_array(std::size_t) { return Abrir(json::array()); }
  bool key(string_t& k) {
    // Tested before the value is stored, because the assignment in Valor would silently replace
    // the first value by the second.
    if (!chaves_.back().insert(k).second) {
      // Added so that the path in the message ends in the repeated name. It need not be removed,
      // since parsing stops here.
      nomes_.push_back(k);
      erro = "JSON da NF-e: " + Caminho() + ": propriedade repetida";
      return false;
    }
    chave_ = k;
    return true;
  }
  bool end_object() {
    // The three stacks grow together in Abrir and must shrink together here.
    pilha_.pop_back();
    chaves_.pop_back();
    nomes_.pop_back();
    return true;
  }
  // Abrir pushes a set of keys for arrays too, although they use none, so that one function can
  // close both kinds.
  bool end_array() { return end_object(); }
  bool parse_error(std::size_t posicao, const std::string&, const nlohmann::detail::exception& e) {
    // 406: a number beyond the double range, such as 1e400.
    if (e.id == 406) {
      std::string caminho = Caminho();
      // In an object the number belongs to the last key read, which is not in nomes_ because only
      // opened containers are entered there. In an array the path stops at the array itself.
      if (!pilha_.empty() && pilha_.back()->is_object())
        caminho += (caminho.empty() ? "" : ".") + chave_;
      erro = "JSON da NF-e: " + caminho + ": número fora do intervalo";
    } else {
      erro =
          "JSON da NF-e mal formado: erro de sintaxe perto do caractere " + std::to_string(posicao);
    }
    return false;
  }

 private:
  // The open containers, outermost first, as pointers into raiz. Adding to a container may move
  // its elements, but while a child is open nothing is added to its parent, so the pointers on the
  // stack stay valid.
  std::vector<json*> pilha_;
  // The keys already seen in each open container.
  std::vector<std::set<std::string>> chaves_;
  // The name of each open container: a key, an index such as "[0]", or an empty text for the root.
  std::vector<std::string> nomes_;
  std::string chave_;
  // Where Valor put the last value; Abrir needs it to enter the container it has just stored.
  json* ultimo_ = nullptr;

  bool Abrir(json v) {
    std::string nome;
    // The name is taken before the value is stored: the current size of the array is then the
    // index of the new entry, and afterwards it would be one too high.
    if (!pilha_.empty())
      nome = pilha_.back()->is_array() ? "[" + std::to_string(pilha_.back()->size()) + "]" : chave_;
    Valor(std::move(v));
    // Must follow the call to Valor, which sets ultimo_ to the container inside the tree; `v`
    // itself was moved from.
    pilha_.push_back(ultimo_);
    chaves_.emplace_back();
    nomes_.push_back(std::move(nome));
    return true;
  }
  bool Valor(json v) {
    // With no container open the value is the root, which may also be a plain number or text.
    // JsonParaNFe then refuses it for not being an object.
    if (pilha_.empty()) {
      raiz = std::move(v);
      ultimo_ = &raiz;
    } else if (pilha_.back()->is_array()) {
      pilha_.back()->push_back(std::move(v));
      ultimo_ = &pilha_.back()->back();
    } else {
      ultimo_ = &((*pilha_.back())[chave_] = std::move(v));
    }
    return true;
  }
  std::string Caminho() const {
    std::string c;
    // Gives the same form as the paths of Leitor: the names "", "Det", "[0]" and "Prod" become
    // "Det[0].Prod", with no point before an index.
    for (const std::string& n : nomes_) {
      if (n.empty()) continue;
      if (!c.empty() && n.front() != '[') c += '.';
      c += n;
    }
    return c;
  }
};

}  // namespace

void JsonTextoParaNFe(const std::string& texto, TNFe& nfe) {
  // Checked before parsing, so a text over the limit costs no memory for a tree.
  if (texto.size() > kTamanhoMaximoJson)
    throw ENFeJson("JSON da NF-e maior que o tamanho máximo aceito");
  ConstrutorJson construtor;
  // The last argument makes the parser refuse anything but blanks after the end of the document.
  if (!json::sax_parse(texto, &construtor, json::input_format_t::json, true)) {
    throw ENFeJson(construtor.erro.empty() ? std::string("JSON da NF-e mal formado")
                                           : construtor.erro);
  }
  // Reached only after the whole text was parsed, so a syntax error or a repeated key leaves `nfe`
  // unchanged. An error found from here on may leave it partly filled.
  JsonParaNFe(construtor.raiz, nfe);
}

}  // namespace balcao
