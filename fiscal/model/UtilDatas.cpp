/*
 * Turns date-times into text by a mask and reads them back. FormatDateTimeBr walks the mask in
 * runs of equal letters; StringToDateTime takes only the field order from its mask and moves one
 * position, p, through the text as LerNumero consumes digits. Unreadable text has three outcomes:
 * StringToDateTime throws EConvertError, StringToDateTimeDef gives the caller's default and StoD
 * gives 0.
 */
#include "fiscal/model/UtilDatas.h"

#include <cctype>

#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"

namespace balcao {

namespace {

std::string Num(int valor, int largura) {
  return PadLeft(std::to_string(valor), largura, '0');
}

// Length of the run of one letter starting at i, ignoring case. It is at least 1 for an i inside
// the mask, which keeps the loop of FormatDateTimeBr moving.
size_t ContarIguais(const std::string& m, size_t i) {
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(m[i])));
  size_t n = 0;
  while (i + n < m.size() && std::tolower(static_cast<unsigned char>(m[i + n])) == c) ++n;
  return n;
}

}  // namespace

std::string FormatDateTimeBr(TDateTime valor, const std::string& mascara) {
  const std::string m = mascara.empty() ? "DD/MM/YYYY hh:nn:ss" : mascara;
  int ano, mes, dia, hora, minuto, segundo, milis;
  DecodeDateTime(valor, ano, mes, dia, hora, minuto, segundo, milis);
  std::string saida;
  bool depoisDeHora = false;  // "m" right after an hour means minutes
  size_t i = 0;
  while (i < m.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(m[i])));
    if (c == '"' || c == '\'') {
      // Quoted text ends at the same kind of quote; with none to close it, the rest of the mask is
      // copied literally.
      const size_t fim = m.find(m[i], i + 1);
      const size_t ate = fim == std::string::npos ? m.size() : fim;
      saida.append(m, i + 1, ate - i - 1);
      i = fim == std::string::npos ? m.size() : fim + 1;
      continue;
    }
    const size_t n = ContarIguais(m, i);
    switch (c) {
      case 'y':
        saida += n <= 2 ? Num(ano % 100, 2) : Num(ano, 4);
        depoisDeHora = false;
        break;
      case 'm':
        // In "dd/mm/yyyy hh:mm" the first mm is the month and the second the minutes, since the
        // ":" leaves the flag set; any other field letter clears it.
        if (depoisDeHora)
          saida += n >= 2 ? Num(minuto, 2) : std::to_string(minuto);
        else
          saida += n >= 2 ? Num(mes, 2) : std::to_string(mes);
        depoisDeHora = false;
        break;
      case 'd':
        saida += n >= 2 ? Num(dia, 2) : std::to_string(dia);
        depoisDeHora = false;
        break;
      case 'h':
        saida += n >= 2 ? Num(hora, 2) : std::to_string(hora);
        depoisDeHora = true;
        break;
      case 'n':
        saida += n >= 2 ? Num(minuto, 2) : std::to_string(minuto);
        depoisDeHora = false;
        break;
      case 's':
        saida += n >= 2 ? Num(segundo, 2) : std::to_string(segundo);
        depoisDeHora = false;
        break;
      case 'z':
        saida += n >= 3 ? Num(milis, 3) : std::to_string(milis);
        depoisDeHora = false;
        break;
      default:
        saida.append(m, i, n);  // "/", ":", blanks and anything else as written
        break;
    }
    i += n;
  }
  return saida;
}

std::string FormatDateBr(TDateTime valor, const std::string& mascara) {
  // The default is chosen here because the one in FormatDateTimeBr would add the time. DateOf
  // comes first, so a mask with hours shows midnight.
  return FormatDateTimeBr(DateOf(valor), mascara.empty() ? "DD/MM/YYYY" : mascara);
}

namespace {

// Reads an unsigned number at p; false when there is no digit.
bool LerNumero(const std::string& t, size_t& p, int& valor, size_t& digitos) {
  valor = 0;
  digitos = 0;
  // Nine digits at most, as a tenth could overflow int; further digits stay at p for the caller.
  while (p < t.size() && CharIsNum(t[p]) && digitos < 9) {
    valor = valor * 10 + (t[p] - '0');
    ++p;
    ++digitos;
  }
  return digitos > 0;
}

int AnoComSeculo(int ano, size_t digitos) {
  if (digitos > 2) return ano;
  // Two-digit years fall within 50 years of the current one.
  const int atual = YearOf(Now());
  // If the current year is 2030, pivo is 1980 and seculo 1900: 85 gives 1985, while 24 gives 1924,
  // which is not above pivo and so becomes 2024. Results span 1981 to 2080.
  const int pivo = atual - 50;
  int seculo = pivo / 100 * 100;
  int r = seculo + ano;
  if (r <= pivo) r += 100;
  return r;
}

}  // namespace

TDateTime StringToDateTime(const std::string& texto, const std::string& mascara) {
  if (texto.empty() || texto == "0") return 0;
  // "/" and ":" are this program's separators whatever the locale.
  const std::string t = Trim(texto);
  const std::string erro = "'" + texto + "' não é uma data e hora válida";

  // Field order of the mask (day, month, year when the mask gives none).
  std::string ordem;
  for (char ch : LowerCase(mascara)) {
    // The first d, m and y found set the order: "yyyy/mm/dd" gives "ymd".
    if ((ch == 'd' || ch == 'm' || ch == 'y') && ordem.find(ch) == std::string::npos) ordem += ch;
  }
  if (ordem.size() != 3) ordem = "dmy";

  size_t p = 0;
  int campos[3] = {0, 0, 0};
  size_t digitosAno = 4;
  int lidos = 0;
  for (int k = 0; k < 3; ++k) {
    size_t dig = 0;
    if (!LerNumero(t, p, campos[k], dig)) {
      if (k == 2) break;  // the year may be left out: the current one
      throw EConvertError(erro);
    }
    ++lidos;
    if (ordem[static_cast<size_t>(k)] == 'y') digitosAno = dig;
    if (k < 2) {
      if (p >= t.size() || t[p] != '/') {
        if (k == 1) break;
        throw EConvertError(erro);
      }
      ++p;
    }
  }
  if (lidos < 2) throw EConvertError(erro);
  // In day, month, year order, "25/12" and "25/12/" both arrive here with two fields read and keep
  // the current year.
  int dia = 0, mes = 0, ano = YearOf(Now());
  for (int k = 0; k < lidos; ++k) {
    switch (ordem[static_cast<size_t>(k)]) {
      case 'd':
        dia = campos[k];
        break;
      case 'm':
        mes = campos[k];
        break;
      default:
        ano = AnoComSeculo(campos[k], digitosAno);
        break;
    }
  }
  TDateTime data = 0;
  if (!TryEncodeDate(ano, mes, dia, data)) throw EConvertError(erro);

  while (p < t.size() && t[p] == ' ') ++p;
  if (p >= t.size()) return data;
  int hms[3] = {0, 0, 0};
  int milis = 0;
  for (int k = 0; k < 3; ++k) {
    size_t dig = 0;
    if (!LerNumero(t, p, hms[k], dig)) throw EConvertError(erro);
    if (p < t.size() && t[p] == ':' && k < 2) {
      ++p;
      continue;
    }
    if (k == 2 && p < t.size() && (t[p] == '.' || t[p] == ',')) {
      ++p;
      size_t dMs = 0;
      if (!LerNumero(t, p, milis, dMs) || dMs > 3) throw EConvertError(erro);
      // Scales the fraction to thousandths by its digit count: ".5" becomes 500 and ".05" becomes
      // 50.
      for (size_t z = dMs; z < 3; ++z) milis *= 10;
    }
    if (k == 0) throw EConvertError(erro);  // an hour alone is not a time
    break;
  }
  // Anything left over, such as a UTC offset after the seconds, rejects the whole text.
  if (p != t.size()) throw EConvertError(erro);
  TDateTime hora = 0;
  if (!TryEncodeTime(hms[0], hms[1], hms[2], milis, hora)) throw EConvertError(erro);
  // In a TDateTime the fraction counts away from zero, so before day 0 the time is subtracted: day
  // -1 at 06:00 is -1.25.
  return data < 0 ? data - hora : data + hora;
}

TDateTime StringToDateTimeDef(const std::string& texto, TDateTime padrao,
                              const std::string& mascara) {
  if (texto.empty()) return padrao;
  try {
    // The text "0" does not give padrao: StringToDateTime turns it into 0 without throwing.
    return StringToDateTime(texto, mascara);
  } catch (const EConvertError&) {
    return padrao;
  }
}

TDateTime StoD(const std::string& texto) {
  const std::string t = Trim(texto);
  auto parte = [&](size_t inicio, size_t tamanho) {
    // Positions are fixed as YYYYMMDDHHMMSS, and a part past the end counts as 0, where substr
    // could throw. So "20240315" is midnight of 15 March, while "2024" has month 0 and gives 0.
    if (inicio >= t.size()) return 0;
    return LerInteiro(t.substr(inicio, tamanho), true).value_or(0);
  };
  TDateTime r = 0;
  if (!TryEncodeDateTime(parte(0, 4), parte(4, 2), parte(6, 2), parte(8, 2), parte(10, 2),
                         parte(12, 2), 0, r))
    return 0;
  return r;
}

}  // namespace balcao
