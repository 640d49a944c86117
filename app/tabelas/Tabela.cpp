/*
 * Holds a table in memory and reads and writes it as an XML data packet. FLinhas has the stored
 * rows, FVisiveis the indexes of those the filter lets through, and FCursor a position in
 * FVisiveis. Append or Edit fill FBuffer, SetValor changes it, and Post puts it into FLinhas as a
 * new shared row; rows are replaced, not changed in place, so the memory of tables can share them.
 * Carregar takes remembered rows when the bytes of the file match, and Salvar copies the text of
 * unchanged rows from its last writing.
 */
#include "app/tabelas/Tabela.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "app/tabelas/MemoriaTabelas.h"
#include "app/tabelas/Utilitarios.h"
#include "fiscal/model/Currency.h"
#include "fiscal/model/UtilArquivos.h"

namespace balcao::app {

namespace {

QString Texto(const char* s) {
  return QString::fromUtf8(s);
}

[[noreturn]] void Falhar(const QString& msg) {
  throw ETabela(msg.toStdString());
}

// Money and floating fields share the code r8; the SUBTYPE that Cabecalho adds tells them apart
// when the file is read back.
QString TipoParaCodigo(TTipoCampoTabela t) {
  switch (t) {
    case TTipoCampoTabela::ftInteger:
      return "i4";
    case TTipoCampoTabela::ftString:
      return "string";
    case TTipoCampoTabela::ftCurrency:
    case TTipoCampoTabela::ftFloat:
      return "r8";
    case TTipoCampoTabela::ftDate:
      return "date";
    case TTipoCampoTabela::ftBoolean:
      return "boolean";
  }
  return "string";
}

// Money text -> ten-thousandths: the exact decimal text, rounded once
// (half to even) beyond the fourth place; false for anything else, a value
// past the money range included (1e300 is never read as some other amount).
bool LerMoedaDouble(double d, qlonglong& out);

// Text with an exponent goes by way of double: "1.5E2" is 150 and gives 1500000. Other text is
// handed over as decimal digits, so 0.1 does not pass through a binary fraction.
bool LerMoedaTexto(const QString& texto, qlonglong& out) {
  if (texto.contains('e', Qt::CaseInsensitive)) {
    bool ok = false;
    const double d = texto.trimmed().toDouble(&ok);
    return ok && LerMoedaDouble(d, out);
  }
  try {
    out = Currency::FromString(texto.trimmed().toStdString()).Raw();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A floating amount -> ten-thousandths, false when it is out of range.
bool LerMoedaDouble(double d, qlonglong& out) {
  try {
    out = Currency::FromDouble(d).Raw();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A floating value -> integer, false when it is not finite or out of range.
bool LerInteiroDouble(double d, int& out) {
  // Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
  // 4. The range is checked before the cast, because casting a double that does not fit an int is
  // undefined.
  const double r = std::nearbyint(d);
  if (!std::isfinite(r) || r < std::numeric_limits<int>::min() ||
      r > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(r);
  return true;
}

// Ten-thousandths to the shortest decimal text: -12500 splits into 1 and "2500", loses the zeros
// at the end and gives "-1.25"; 30000 has no fraction left and gives "3". Negating as unsigned
// also covers the lowest qlonglong, whose positive does not fit the signed type.
QString MoedaParaTexto(qlonglong v) {
  const bool negativo = v < 0;
  const unsigned long long a = negativo ? -static_cast<unsigned long long>(v) : v;
  QString s = QString::number(a / 10000);
  QString frac = QString::number(a % 10000).rightJustified(4, '0');
  while (frac.endsWith('0')) frac.chop(1);
  if (!frac.isEmpty()) s += '.' + frac;
  return negativo ? '-' + s : s;
}

// Line breaks and tabs go out as references because an XML parser turns raw ones inside an
// attribute into spaces. Escaping '>' also keeps "><" out of the values, which Salvar needs for
// its line breaks to fall between elements.
QString Escapar(const QString& s) {
  QString r;
  r.reserve(s.size() + 8);
  for (QChar c : s) {
    switch (c.unicode()) {
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '&':
        r += "&amp;";
        break;
      case '\'':
        r += "&apos;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\r':
        r += "&#013;";
        break;
      case '\n':
        r += "&#010;";
        break;
      case '\t':
        r += "&#009;";
        break;
      case '\\':
        r += "&#092;";
        break;
      default:
        // Characters XML cannot hold, not even as references: written, they
        // would leave a file that no longer loads.
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) break;
        r += c;
    }
  }
  return r;
}

// Takes a value in its stored form, money as ten-thousandths. A null has no text of its own here
// (an integer would come out as 0), so LinhaComoTexto leaves nulls out before calling.
QString ValorParaTexto(const TDefCampo& campo, const QVariant& v) {
  switch (campo.Tipo) {
    case TTipoCampoTabela::ftInteger:
      return QString::number(v.toInt());
    case TTipoCampoTabela::ftString:
      return Escapar(v.toString());
    case TTipoCampoTabela::ftCurrency:
      return MoedaParaTexto(v.toLongLong());
    case TTipoCampoTabela::ftFloat:
      // The shortest text that reads back as the same double, so saving and loading does not
      // change a value.
      return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TTipoCampoTabela::ftDate:
      return v.toDate().toString("yyyyMMdd");
    case TTipoCampoTabela::ftBoolean:
      return v.toBool() ? "TRUE" : "FALSE";
  }
  return {};
}

// Reads the file's form of a value, not the operator's: dates are yyyyMMdd. An empty text is an
// error for integer, floating, date and boolean fields; for a string it stays an empty string,
// which LerPacote turns into null.
QVariant TextoParaValor(const TDefCampo& campo, const QString& texto) {
  auto invalido = [&]() -> QVariant {
    Falhar(Texto("Valor '%1' inválido para o campo '%2'").arg(texto, campo.Nome));
  };
  switch (campo.Tipo) {
    case TTipoCampoTabela::ftInteger: {
      bool ok = false;
      const int i = texto.trimmed().toInt(&ok);
      return ok ? QVariant(i) : invalido();
    }
    case TTipoCampoTabela::ftString:
      // A width of 0 means no limit; a longer text is cut without an error.
      return campo.Tamanho > 0 ? QVariant(texto.left(campo.Tamanho)) : QVariant(texto);
    case TTipoCampoTabela::ftCurrency: {
      qlonglong v = 0;
      return LerMoedaTexto(texto, v) ? QVariant(v) : invalido();
    }
    case TTipoCampoTabela::ftFloat: {
      bool ok = false;
      const double d = texto.trimmed().toDouble(&ok);
      return ok ? QVariant(d) : invalido();
    }
    case TTipoCampoTabela::ftDate: {
      const QDate d = QDate::fromString(texto.trimmed(), "yyyyMMdd");
      return d.isValid() ? QVariant(d) : invalido();
    }
    case TTipoCampoTabela::ftBoolean: {
      const QString t = texto.trimmed().toUpper();
      if (t == "TRUE") return true;
      if (t == "FALSE") return false;
      return invalido();
    }
  }
  return {};
}

}  // namespace

// Brings a value of the program to the stored type of the field, or throws ETabela naming both.
// SetValor, Localizar and Lookup go through here, so what is searched for has the same form as
// what is stored. Null stays null, and an empty string becomes null in a string field.
QVariant TTabela::Converter(const TDefCampo& campo, const QVariant& valor) {
  if (!valor.isValid() || valor.isNull()) return {};
  const int tipo = valor.typeId();
  auto invalido = [&]() -> QVariant {
    Falhar(Texto("Valor '%1' inválido para o campo '%2'").arg(valor.toString(), campo.Nome));
  };
  switch (campo.Tipo) {
    case TTipoCampoTabela::ftString: {
      const QString s = valor.toString();
      if (s.isEmpty()) return {};
      return campo.Tamanho > 0 ? QVariant(s.left(campo.Tamanho)) : QVariant(s);
    }
    case TTipoCampoTabela::ftInteger: {
      if (tipo == QMetaType::QString) {
        if (valor.toString().trimmed().isEmpty()) return {};
        bool ok = false;
        const int i = valor.toString().trimmed().toInt(&ok);
        return ok ? QVariant(i) : invalido();
      }
      if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
        int i = 0;
        return LerInteiroDouble(valor.toDouble(), i) ? QVariant(i) : invalido();
      }
      bool ok = false;
      const int i = valor.toInt(&ok);
      return ok ? QVariant(i) : invalido();
    }
    // The type of the argument decides its meaning: an int 5 is the amount 5.00 and is stored as
    // 50000, while a qlonglong 5 is already stored form, 0.0005. Pass counts and whole amounts as
    // int or double.
    case TTipoCampoTabela::ftCurrency: {
      // qlonglong is the stored form (ten-thousandths); other numbers are amounts.
      if (tipo == QMetaType::LongLong) return valor;
      if (tipo == QMetaType::QString) {
        if (valor.toString().trimmed().isEmpty()) return {};
        qlonglong v = 0;
        return LerMoedaTexto(valor.toString(), v) ? QVariant(v) : invalido();
      }
      bool ok = false;
      const double d = valor.toDouble(&ok);
      qlonglong v = 0;
      if (!ok || !LerMoedaDouble(d, v)) return invalido();
      return v;
    }
    case TTipoCampoTabela::ftFloat: {
      bool ok = false;
      const double d = valor.toDouble(&ok);
      return ok ? QVariant(d) : invalido();
    }
    case TTipoCampoTabela::ftDate: {
      if (tipo == QMetaType::QDate) return valor;
      if (tipo == QMetaType::QDateTime) return valor.toDateTime().date();
      return TextoParaValor(campo, valor.toString());
    }
    case TTipoCampoTabela::ftBoolean:
      if (tipo == QMetaType::Bool) return valor;
      if (tipo == QMetaType::QString) return TextoParaValor(campo, valor.toString());
      return valor.toInt() != 0;
  }
  return {};
}

// Opens the table empty with the given fields; rows and a pending edit are dropped, the filter
// stays.
void TTabela::DefinirCampos(const TDefCampos& campos) {
  FCampos = campos;
  FLinhas.clear();
  FBuffer.clear();
  FEstado = TEstadoTabela::dsBrowse;
  Refiltrar();
}

// The fields are kept, so a closed table still knows their names; reading a value then fails in
// ExigirAtiva.
void TTabela::Fechar() {
  FLinhas.clear();
  FBuffer.clear();
  FVisiveis.clear();
  FCursor = -1;
  FEstado = TEstadoTabela::dsInactive;
  Avisar();
}

int TTabela::BuscarCampo(const QString& nome) const {
  for (size_t i = 0; i < FCampos.size(); ++i)
    if (FCampos[i].Nome.compare(nome, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

int TTabela::IndiceCampo(const QString& nome) const {
  const int i = BuscarCampo(nome);
  if (i < 0) Falhar(Texto("Campo '%1' não encontrado").arg(nome));
  return i;
}

void TTabela::ExigirAtiva() const {
  if (FEstado == TEstadoTabela::dsInactive)
    Falhar(Texto("Operação não permitida com a tabela fechada"));
}

void TTabela::Avisar() const {
  if (OnMudanca) OnMudanca();
}

// Rebuilds FVisiveis in stored order, giving the filter the row's index in FLinhas. The cursor
// goes to linhaPreferida if that row is still visible, else to the first: with rows 0, 3 and 5
// visible, a preferred 3 puts it at position 1, a preferred 4 at position 0.
void TTabela::Refiltrar(int linhaPreferida) {
  FVisiveis.clear();
  for (int i = 0; i < static_cast<int>(FLinhas.size()); ++i)
    if (!FFiltro || FFiltro(*this, i)) FVisiveis.push_back(i);
  FCursor = FVisiveis.empty() ? -1 : 0;
  if (linhaPreferida >= 0) {
    for (int v = 0; v < Count(); ++v)
      if (FVisiveis[v] == linhaPreferida) FCursor = v;
  }
  Avisar();
}

void TTabela::First() {
  FCursor = FVisiveis.empty() ? -1 : 0;
}
void TTabela::Next() {
  // May step to Count(), one past the last row, which ends a loop over the table; it goes no
  // further.
  if (FCursor >= 0 && FCursor < Count()) ++FCursor;
}
void TTabela::IrPara(int recno) {
  // Positions count visible rows from 0; the message shows them from 1.
  if (recno < 0 || recno >= Count()) Falhar(Texto("Registro %1 fora da tabela").arg(recno + 1));
  FCursor = recno;
}

const std::vector<QVariant>& TTabela::LinhaCorrente() const {
  // While a row is being added or edited, reads see the buffer, so a field just set gives its new
  // value before Post.
  if (FEstado == TEstadoTabela::dsInsert || FEstado == TEstadoTabela::dsEdit) return FBuffer;
  if (Eof()) Falhar(Texto("Nenhum registro corrente"));
  return *FLinhas[FVisiveis[FCursor]];
}

QVariant TTabela::Valor(const QString& campo) const {
  const int i = IndiceCampo(campo);
  ExigirAtiva();
  // Browsing with no current row gives null instead of the error of LinhaCorrente, so fields can
  // be read from an empty table.
  if (FEstado == TEstadoTabela::dsBrowse && Eof()) return {};
  return LinhaCorrente()[i];
}

// Reads the stored row and not the buffer, so an edit under way does not show here until Post. A
// position or field out of range throws std::out_of_range, not ETabela.
QVariant TTabela::ValorEm(int recno, int campo) const {
  return FLinhas.at(FVisiveis.at(recno))->at(campo);
}

void TTabela::SetValor(const QString& campo, const QVariant& valor) {
  const int i = IndiceCampo(campo);
  // A closed table is refused here too, since it is in neither state.
  if (FEstado != TEstadoTabela::dsInsert && FEstado != TEstadoTabela::dsEdit)
    Falhar(Texto("A tabela não está em modo de inclusão ou edição"));
  FBuffer[i] = Converter(FCampos[i], valor);
}

QString TTabela::AsString(const QString& campo) const {
  const QVariant v = Valor(campo);
  if (!v.isValid()) return {};
  const TDefCampo& c = FCampos[IndiceCampo(campo)];
  if (c.Tipo == TTipoCampoTabela::ftCurrency) return MoedaParaTexto(v.toLongLong());
  if (c.Tipo == TTipoCampoTabela::ftDate) return v.toDate().toString("dd/MM/yyyy");
  return v.toString();
}

int TTabela::AsInteger(const QString& campo) const {
  const QVariant v = Valor(campo);
  const TDefCampo& c = FCampos[IndiceCampo(campo)];
  if (!v.isValid()) return 0;
  if (c.Tipo == TTipoCampoTabela::ftCurrency) {
    int i = 0;
    // Rounded, not cut: 125000 is 12.5 and gives 12, 135000 is 13.5 and gives 14.
    if (!LerInteiroDouble(v.toLongLong() / 10000.0, i))
      Falhar(Texto("Valor '%1' inválido para o campo '%2'")
                 .arg(MoedaParaTexto(v.toLongLong()), c.Nome));
    return i;
  }
  return Converter(TDefCampo{c.Nome, TTipoCampoTabela::ftInteger, 0}, v).toInt();
}

qlonglong TTabela::AsMoeda(const QString& campo) const {
  const QVariant v = Valor(campo);
  if (!v.isValid()) return 0;
  const TDefCampo& c = FCampos[IndiceCampo(campo)];
  if (c.Tipo == TTipoCampoTabela::ftCurrency) return v.toLongLong();
  // A plain number counts as an amount: 7 in an integer field gives 70000.
  return Converter(TDefCampo{c.Nome, TTipoCampoTabela::ftCurrency, 0}, v).toLongLong();
}

double TTabela::AsFloat(const QString& campo) const {
  const QVariant v = Valor(campo);
  if (!v.isValid()) return 0;
  if (FCampos[IndiceCampo(campo)].Tipo == TTipoCampoTabela::ftCurrency)
    return v.toLongLong() / 10000.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) Falhar(Texto("'%1' não é um número válido").arg(v.toString()));
  return d;
}

bool TTabela::AsBoolean(const QString& campo) const {
  // Null gives false. In a string field QVariant's rule holds: empty, "0" and "false" are false,
  // any other text is true.
  return Valor(campo).toBool();
}

void TTabela::Append() {
  ExigirAtiva();
  // A pending insert or edit is stored first, not dropped. The new row enters FLinhas at its own
  // Post, so Cancel leaves no trace of it.
  if (FEstado != TEstadoTabela::dsBrowse) Post();
  FBuffer.assign(FCampos.size(), QVariant());
  FEstado = TEstadoTabela::dsInsert;
}

void TTabela::Edit() {
  ExigirAtiva();
  if (FEstado == TEstadoTabela::dsInsert || FEstado == TEstadoTabela::dsEdit) return;
  if (Eof()) Falhar(Texto("Nenhum registro para editar"));
  // Remembers the index in FLinhas and works on a copy; the stored row stays as it was until Post.
  FLinhaEditada = FVisiveis[FCursor];
  FBuffer = *FLinhas[FLinhaEditada];
  FEstado = TEstadoTabela::dsEdit;
}

void TTabela::Post() {
  if (FEstado == TEstadoTabela::dsInsert) {
    FLinhas.push_back(std::make_shared<const TLinhaTabela>(FBuffer));
    // Back to browsing before the filter and OnMudanca run, so that their reads see stored rows
    // and not the buffer.
    FEstado = TEstadoTabela::dsBrowse;
    // The rows already there keep their visibility: only the new one is
    // judged (refiltering everything made filling a table quadratic).
    const int linha = static_cast<int>(FLinhas.size()) - 1;
    if (!FFiltro || FFiltro(*this, linha)) {
      FVisiveis.push_back(linha);
      FCursor = Count() - 1;
    } else {
      // The filter hides the new row: it is stored, but the cursor goes to the first visible one.
      FCursor = FVisiveis.empty() ? -1 : 0;
    }
    Avisar();
  } else if (FEstado == TEstadoTabela::dsEdit) {
    // The row that was opened for editing: a filter applied meanwhile moves
    // the cursor, and the buffer must not land on whatever row it is on now.
    const int linha = FLinhaEditada;
    // A new row object instead of a change in place: the old one may be shared with a remembered
    // table, whose rows have to keep matching its bytes.
    FLinhas[linha] = std::make_shared<const TLinhaTabela>(FBuffer);
    FEstado = TEstadoTabela::dsBrowse;
    Refiltrar(linha);
  }
  FBuffer.clear();
}

void TTabela::Cancel() {
  if (FEstado == TEstadoTabela::dsInsert || FEstado == TEstadoTabela::dsEdit) {
    FEstado = TEstadoTabela::dsBrowse;
    FBuffer.clear();
  }
}

void TTabela::Delete() {
  ExigirAtiva();
  // The row being added is not in FLinhas yet, so dropping the buffer is the whole deletion.
  if (FEstado == TEstadoTabela::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (Eof()) Falhar(Texto("Nenhum registro para excluir"));
  const int linha = FVisiveis[FCursor];
  const int cursor = FCursor;
  // Later rows move down by one, which makes the indexes in FVisiveis stale; hence the full
  // rebuild.
  FLinhas.erase(FLinhas.begin() + linha);
  Refiltrar();
  // The cursor keeps its position and so lands on the next row; after deleting the last of 5 it
  // goes from 4 to 3.
  if (Count() > 0) FCursor = std::min(cursor, Count() - 1);
}

void TTabela::Filtrar(TFiltro filtro) {
  FFiltro = std::move(filtro);
  Refiltrar();
}

void TTabela::RemoverFiltro() {
  if (!FFiltro) return;
  // Taken before the filter goes, so that the cursor stays on the same row although its position
  // changes.
  const int linha = Eof() ? -1 : FVisiveis[FCursor];
  FFiltro = nullptr;
  Refiltrar(linha);
}

namespace {
bool Iguais(const TDefCampo& c, const QVariant& a, const QVariant& b) {
  // Null equals null and nothing else, so searching for an empty text finds the rows where the
  // field has no value.
  if (!a.isValid() || !b.isValid()) return !a.isValid() && !b.isValid();
  // The common cases without converting or copying (searches run over
  // every row of the sales tables).
  const int tipo = a.userType();
  if (tipo == b.userType()) {
    if (tipo == QMetaType::Int)
      return *static_cast<const int*>(a.constData()) == *static_cast<const int*>(b.constData());
    if (tipo == QMetaType::QString)
      return *static_cast<const QString*>(a.constData()) ==
             *static_cast<const QString*>(b.constData());
  }
  if (c.Tipo == TTipoCampoTabela::ftString) return a.toString() == b.toString();
  return a == b;
}
}  // namespace

// Searches the visible rows and moves the cursor to the first match; without one the cursor stays
// where it was. The value is cut to the field's width first, so "ABCD" finds "ABC" in a field of
// width 3.
bool TTabela::Localizar(const QString& campo, const QVariant& valor) {
  const int i = IndiceCampo(campo);
  const QVariant alvo = Converter(FCampos[i], valor);
  for (int v = 0; v < Count(); ++v) {
    if (Iguais(FCampos[i], (*FLinhas[FVisiveis[v]])[i], alvo)) {
      FCursor = v;
      return true;
    }
  }
  return false;
}

// Unlike Localizar it looks at stored rows the filter hides and does not move the cursor. Null
// means either no match or a match whose result field is null.
QVariant TTabela::Lookup(const QString& chave, const QVariant& valor,
                         const QString& resultado) const {
  const int i = IndiceCampo(chave);
  const int r = IndiceCampo(resultado);
  const QVariant alvo = Converter(FCampos[i], valor);
  for (const auto& linha : FLinhas)
    if (Iguais(FCampos[i], (*linha)[i], alvo)) return (*linha)[r];
  return {};
}

// Covers hidden rows too, so a next number derived from it does not repeat one the filter hides.
// Null when no row has a value.
QVariant TTabela::Maximo(const QString& campo) const {
  const int i = IndiceCampo(campo);
  QVariant maior;
  for (const auto& linha : FLinhas) {
    const QVariant& v = (*linha)[i];
    if (!v.isValid()) continue;
    if (!maior.isValid() || QVariant::compare(v, maior) == QPartialOrdering::Greater) maior = v;
  }
  return maior;
}

double TTabela::Soma(const QString& campo) const {
  const int i = IndiceCampo(campo);
  const TDefCampo& c = FCampos[i];
  if (c.Tipo == TTipoCampoTabela::ftCurrency) {
    // Summed as integers and divided once: three times 0.10 is 3000, then 0.3, without the error
    // of adding doubles. Rows hidden by the filter are left out and nulls count as 0.
    qlonglong total = 0;
    for (int linha : FVisiveis) total += (*FLinhas[linha])[i].toLongLong();
    return total / 10000.0;
  }
  double total = 0;
  for (int linha : FVisiveis) total += (*FLinhas[linha])[i].toDouble();
  return total;
}

// ---- files ----

namespace {
// The fields and the current rows of a data packet; ETabela naming `origem`
// when it is not one.
void LerPacote(const QByteArray& conteudo, const QString& origem, TDefCampos& campos,
               TLinhasTabela& linhas) {
  // Fields and rows are appended to campos and linhas, so both must come in empty. After an error
  // they may be half filled; callers must drop them.
  bool temMetadados = false;
  bool temDados = false;
  QXmlStreamReader xml(conteudo);
  auto erro = [&](const QString& motivo) {
    Falhar(Texto("Arquivo de tabela inválido (%1): %2").arg(origem, motivo));
  };
  if (!xml.readNextStartElement() || xml.name() != QLatin1String("DATAPACKET"))
    erro(xml.hasError() ? xml.errorString() : Texto("elemento DATAPACKET ausente"));
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("METADATA")) {
      temMetadados = true;
      while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("FIELDS")) {
          while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("FIELD")) {
              // Each child has to be read to its end, or the next readNextStartElement would go
              // into it instead of on to its sibling.
              xml.skipCurrentElement();
              continue;
            }
            const auto at = xml.attributes();
            TDefCampo c;
            c.Nome = at.value("attrname").toString();
            const QString tipo = at.value("fieldtype").toString().toLower();
            const QString subtipo = at.value("SUBTYPE").toString();
            if (c.Nome.isEmpty()) erro(Texto("campo sem nome"));
            if (tipo == "i4" || tipo == "i2" || tipo == "i8" || tipo == "ui2" || tipo == "ui4") {
              c.Tipo = TTipoCampoTabela::ftInteger;
            } else if (tipo == "string" || tipo == "string.uni") {
              c.Tipo = TTipoCampoTabela::ftString;
              c.Tamanho = at.value("WIDTH").toInt();
              // The width of string.uni is in bytes, two per character: 40 gives 20 characters.
              if (tipo == "string.uni") c.Tamanho /= 2;
            } else if (tipo == "r8") {
              c.Tipo = subtipo.compare("Money", Qt::CaseInsensitive) == 0
                           ? TTipoCampoTabela::ftCurrency
                           : TTipoCampoTabela::ftFloat;
            } else if (tipo == "date") {
              c.Tipo = TTipoCampoTabela::ftDate;
            } else if (tipo == "boolean") {
              c.Tipo = TTipoCampoTabela::ftBoolean;
            } else {
              erro(Texto("tipo '%1' do campo '%2' não suportado").arg(tipo, c.Nome));
            }
            campos.push_back(c);
            xml.skipCurrentElement();
          }
        } else {
          xml.skipCurrentElement();  // PARAMS: the change log is not needed
        }
      }
    } else if (xml.name() == QLatin1String("ROWDATA")) {
      temDados = true;
      while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("ROW")) {
          xml.skipCurrentElement();
          continue;
        }
        // Sized by the fields read so far, so METADATA has to come before ROWDATA in the file. A
        // field without an attribute in the row stays null.
        std::vector<QVariant> linha(campos.size());
        // The low two bits decide whether the row is kept: without RowState it is 0 and stays, 4
        // and 8 stay as well, while 9 has bit 1 set and is left out.
        int estado = 0;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
          const QString nome = a.name().toString();
          if (nome.compare("RowState", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            estado = a.value().toInt(&ok);
            if (!ok) erro(Texto("RowState inválido"));
            continue;
          }
          int idx = -1;
          for (size_t i = 0; i < campos.size(); ++i)
            if (campos[i].Nome.compare(nome, Qt::CaseInsensitive) == 0) idx = static_cast<int>(i);
          // An attribute that no field declares is ignored.
          if (idx < 0) continue;
          QVariant v = TextoParaValor(campos[idx], a.value().toString());
          if (campos[idx].Tipo == TTipoCampoTabela::ftString && v.toString().isEmpty())
            v = QVariant();
          linha[idx] = v;
        }
        // Versions replaced by a later one (1) or deleted (2) are history.
        if ((estado & 3) == 0)
          linhas.push_back(std::make_shared<const TLinhaTabela>(std::move(linha)));
        xml.skipCurrentElement();
      }
    } else {
      xml.skipCurrentElement();
    }
  }
  // The loops above also end when the XML is broken, so a file cut short would pass as a shorter
  // table without this check.
  if (xml.hasError()) erro(xml.errorString());
  if (!temMetadados || !temDados) erro(Texto("METADATA ou ROWDATA ausente"));
}
}  // namespace

void TTabela::Carregar(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    Falhar(Texto("Não foi possível abrir o arquivo %1: %2").arg(arquivo, f.errorString()));
  auto lida = std::make_shared<TTabelaLembrada>();
  lida->Texto = f.readAll();
  f.close();
  // The same bytes this program last read or wrote hold the same rows.
  std::shared_ptr<const TTabelaLembrada> tabela = TabelaLembrada(arquivo, lida->Texto);
  if (!tabela) {
    // The table's own members are still untouched here: if the parse throws, the rows loaded
    // before remain.
    LerPacote(lida->Texto, arquivo, lida->Campos, lida->Linhas);
    LembrarTabela(arquivo, lida);
    tabela = lida;
  }
  FCampos = tabela->Campos;
  // Copies pointers, not rows; the row objects are shared with the remembered table.
  FLinhas = tabela->Linhas;
  FBuffer.clear();
  FEstado = TEstadoTabela::dsBrowse;
  // A filter does not survive a load, unlike in DefinirCampos.
  FFiltro = nullptr;
  Refiltrar();
}

namespace {
constexpr char kRodape[] = "</ROWDATA></DATAPACKET>";

// Equal values that are also written the same (0.0 and -0.0 are equal
// numbers but different texts).
bool MesmoValor(const QVariant& a, const QVariant& b) {
  if (a.metaType() != b.metaType()) return false;
  if (a.metaType().id() == QMetaType::Double) {
    const double x = a.toDouble(), y = b.toDouble();
    // Compares the bits, so a change of sign on zero counts as a change and the row is written
    // anew.
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

bool MesmaLinha(const std::shared_ptr<const TLinhaTabela>& a,
                const std::shared_ptr<const TLinhaTabela>& b) {
  // The quick way for rows still shared with the remembered table; a row posted again has a new
  // pointer and is compared field by field.
  if (a == b) return true;
  if (a->size() != b->size()) return false;
  for (std::size_t c = 0; c < a->size(); ++c)
    if (!MesmoValor((*a)[c], (*b)[c])) return false;
  return true;
}
}  // namespace

QString TTabela::LinhaComoTexto(std::size_t l) const {
  const TLinhaTabela& linha = *FLinhas[l];
  QString s = "<ROW";
  for (size_t i = 0; i < FCampos.size(); ++i) {
    // A null field has no attribute, which is how it reads back as null; a row of nulls is just
    // <ROW/>.
    if (!linha[i].isValid()) continue;
    s += ' ' + FCampos[i].Nome + "=\"" + ValorParaTexto(FCampos[i], linha[i]) + '"';
  }
  s += "/>";
  return s;
}

QByteArray TTabela::Cabecalho() const {
  QString s;
  s += "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
  for (const TDefCampo& c : FCampos) {
    s += "<FIELD attrname=\"" + Escapar(c.Nome) + "\" fieldtype=\"" + TipoParaCodigo(c.Tipo) + "\"";
    if (c.Tipo == TTipoCampoTabela::ftString) s += " WIDTH=\"" + QString::number(c.Tamanho) + "\"";
    if (c.Tipo == TTipoCampoTabela::ftCurrency) s += " SUBTYPE=\"Money\"";
    s += "/>";
  }
  s += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
  return s.toUtf8();
}

QByteArray TTabela::ComoDataPacket() const {
  QString linhas;
  // Goes over FLinhas, so rows the filter hides are included.
  for (std::size_t l = 0; l < FLinhas.size(); ++l) linhas += LinhaComoTexto(l);
  return Cabecalho() + linhas.toUtf8() + kRodape;
}

void TTabela::Salvar(const QString& arquivo, bool quebrarLinhas) const {
  ExigirAtiva();
  // The file is the header, the rows and the footer; with line breaks each
  // "><" becomes ">\r\n<", which never spans two of those pieces but always
  // falls between them. So the text of a row this program wrote last time
  // and that did not change since can be copied from that writing as it is.
  const auto antes = UltimaTabelaLembrada(arquivo);
  // Old text is reused if it came from Salvar, with the same line breaks and the same fields.
  // Entries made by Carregar have no Trechos, so the first save after a parse writes every row
  // anew.
  const bool aproveitar = antes && antes->Nossa && antes->Quebras == quebrarLinhas &&
                          antes->Campos == FCampos && antes->Trechos.size() == antes->Linhas.size();
  auto emArquivo = [&](QByteArray texto) {
    return quebrarLinhas ? ComQuebrasDeLinha(std::move(texto)) : texto;
  };
  const QByteArray entre = quebrarLinhas ? QByteArray("\r\n") : QByteArray();

  // What a later Carregar of the file will give is remembered with its
  // bytes: the rows as they read back (text cut of what XML cannot hold,
  // empty texts null), never the rows as they stand in memory.
  auto gravada = std::make_shared<TTabelaLembrada>();
  gravada->Nossa = true;
  gravada->Quebras = quebrarLinhas;
  gravada->Campos = FCampos;
  gravada->Linhas.resize(FLinhas.size());
  gravada->Trechos.reserve(FLinhas.size());
  const QByteArray cabecalho = Cabecalho();
  QByteArray& texto = gravada->Texto;
  texto = emArquivo(cabecalho);
  if (aproveitar) texto.reserve(antes->Texto.size() + 1024);
  QByteArray novas;  // rows written anew, to be read back
  std::vector<std::size_t> quaisNovas;
  // Untouched rows that lay side by side in the old text (with the same
  // separator between them) are copied in one piece.
  qsizetype corridaNoTexto = 0, corridaDe = -1, corridaAte = -1;
  // Copies the run collected so far. Until then texto lacks those rows, so this has to run before
  // anything else is appended.
  auto fecharCorrida = [&] {
    if (corridaDe < 0) return;
    texto += QByteArrayView(antes->Texto).sliced(corridaDe, corridaAte - corridaDe);
    corridaDe = -1;
  };
  for (std::size_t l = 0; l < FLinhas.size(); ++l) {
    // Rows are matched by position. After a deletion the later rows stand one place off and are in
    // general written anew, which costs time but gives the same file.
    if (aproveitar && l < antes->Linhas.size() && MesmaLinha(antes->Linhas[l], FLinhas[l])) {
      const auto [de, tamanho] = antes->Trechos[l];
      // With line breaks, a row at 500 of length 40 ends at 540; the next one joins the run if it
      // starts at 542, after the two bytes of the separator.
      if (corridaDe >= 0 && de != corridaAte + entre.size()) fecharCorrida();
      if (corridaDe < 0) {
        texto += entre;
        corridaNoTexto = texto.size();
        corridaDe = de;
      }
      corridaAte = de + tamanho;
      // The row is not in texto yet, so its place is worked out from the run: a run from 542 in
      // the old text that starts at 600 in the new one puts a row at 584 to 642.
      gravada->Trechos.emplace_back(corridaNoTexto + (de - corridaDe), tamanho);
      // Keeps the rows as they read back, which fit the copied bytes.
      gravada->Linhas[l] = antes->Linhas[l];
    } else {
      fecharCorrida();
      texto += entre;
      const qsizetype inicio = texto.size();
      const QByteArray linha = LinhaComoTexto(l).toUtf8();
      // Collected without line breaks; the new rows are parsed together in one small packet below.
      novas += linha;
      texto += emArquivo(linha);
      quaisNovas.push_back(l);
      gravada->Trechos.emplace_back(inicio, texto.size() - inicio);
    }
  }
  fecharCorrida();
  texto += entre;
  texto += emArquivo(kRodape);

  bool lembrar = true;
  if (!quaisNovas.empty()) {
    TDefCampos campos;
    TLinhasTabela relidas;
    try {
      LerPacote(emArquivo(cabecalho + novas + kRodape), arquivo, campos, relidas);
    } catch (const ETabela&) {
      // The file is still written; it is just not remembered, so the next Carregar parses it.
      lembrar = false;
    }
    if (relidas.size() != quaisNovas.size()) lembrar = false;
    // The packet held the new rows in the order of quaisNovas, so the k-th row read belongs to the
    // k-th index.
    for (std::size_t k = 0; lembrar && k < quaisNovas.size(); ++k)
      gravada->Linhas[quaisNovas[k]] = std::move(relidas[k]);
  }
  // Written before the memory is updated: if this throws, the old entry still describes the old
  // file. It also has to come before gravada is moved, since texto refers into it.
  GravarArquivoAtomico(arquivo, texto);
  if (lembrar)
    LembrarTabela(arquivo, std::move(gravada));
  else
    EsquecerTabela(arquivo);
}

// Gives callers a single exception type, ETabela, for reading and writing tables. The balcao:: in
// the call picks the function of the outer namespace; without it the name would mean this
// function.
void GravarArquivoAtomico(const QString& arquivo, const QByteArray& dados) {
  try {
    balcao::GravarArquivoAtomico(
        QFile::encodeName(arquivo).toStdString(),
        std::string_view(dados.constData(), static_cast<std::size_t>(dados.size())));
  } catch (const EGravacaoArquivo& e) {
    throw ETabela(e.what());
  }
}

}  // namespace balcao::app
