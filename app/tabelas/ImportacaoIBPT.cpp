/*
 * Turns a parsed IBPT tax file into the local NCM table, loads that table back into memory for
 * lookups, and words the warnings about its age and state. The table has no header record, so
 * version, key, source, validity and state are repeated in each row when written and taken from
 * the first row when read. Rates are doubles in the records and four-decimal amounts in the table,
 * converted at both ends. A load replaces the data in memory only after the whole file has been
 * read.
 */
#include "app/tabelas/ImportacaoIBPT.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/tabelas/Tabela.h"
#include "app/tabelas/TabelasLocais.h"
#include "app/tabelas/Utilitarios.h"

namespace balcao::app {

namespace {

// Zero or a negative value gives an invalid QDate, which GravarTabelaIBPT tests so as to leave the
// field unset.
QDate ParaQDate(TDateTime d) {
  if (d <= 0) return {};
  int ano = 0, mes = 0, dia = 0;
  DecodeDate(d, ano, mes, dia);
  return QDate(ano, mes, dia);
}

// A rate of 13.45 becomes 134500, the raw form that Carregar turns back with FromRaw.
qlonglong Moeda(double taxa) {
  return static_cast<qlonglong>(Currency::FromDouble(taxa).Raw());
}

}  // namespace

// Looks at the file name alone, with case mattering: "TabelaIBPTaxSP24.1.A.csv" gives "SP". A
// digit must follow the two letters; a name that does not match gives an empty string, which
// leaves the UF column unset.
QString UFDoArquivoIBPT(const QString& caminho) {
  static const QRegularExpression nome("^TabelaIBPTax([A-Z]{2})[0-9]");
  const auto m = nome.match(QFileInfo(caminho).fileName());
  return m.hasMatch() ? m.captured(1) : QString();
}

// Builds the complete table in memory and writes it at the end, so a failure while filling rows
// leaves the existing file as it was. Returns the number of records, and `progresso` may be empty.
int GravarTabelaIBPT(const TIBPTax& ibpt, const QString& uf, const QString& arquivo,
                     const std::function<void(int, int)>& progresso) {
  TTabela tabela;
  tabela.DefinirCampos(CamposNcm());
  // The points are removed, so "24.1.A" is stored, and later shown in the warnings, as "241A".
  const QString versao = QString::fromStdString(ibpt.VersaoArquivo()).remove('.');
  const QString chave = QString::fromStdString(ibpt.ChaveArquivo());
  const QString fonte = QString::fromStdString(ibpt.Fonte());
  const QDate inicio = ParaQDate(ibpt.VigenciaInicio());
  const QDate fim = ParaQDate(ibpt.VigenciaFim());
  const int total = static_cast<int>(ibpt.Itens.Count());
  int n = 0;
  for (const TIBPTaxRegistro& r : ibpt.Itens) {
    tabela.Append();
    tabela.SetValor("VERSAO", versao);
    tabela.SetValor("NCM", QString::fromStdString(r.NCM).trimmed());
    if (!r.Excecao.empty()) tabela.SetValor("EX", QString::fromStdString(r.Excecao));
    tabela.SetValor("TIPO", QString::number(static_cast<int>(r.Tabela)));
    // Accents go first, so the limit of 254 counts the characters that are really stored.
    tabela.SetValor("DESCRICAO", SemAcentos(QString::fromStdString(r.Descricao)).left(254));
    tabela.SetValor("ALIQ_NACIONAL", Moeda(r.FederalNacional));
    tabela.SetValor("ALIQ_IMPORTADA", Moeda(r.FederalImportado));
    tabela.SetValor("ALIQ_ESTADUAL", Moeda(r.Estadual));
    tabela.SetValor("ALIQ_MUNICIPAL", Moeda(r.Municipal));
    if (inicio.isValid()) tabela.SetValor("INICIO_VIGENCIA", inicio);
    if (fim.isValid()) tabela.SetValor("FIM_VIGENCIA", fim);
    tabela.SetValor("CHAVE", chave);
    tabela.SetValor("FONTE", fonte);
    if (!uf.isEmpty()) tabela.SetValor("UF", uf);
    tabela.Post();
    // Called after the row is posted, counting from 1, so the last call has both numbers equal.
    if (progresso) progresso(++n, total);
  }
  // The one write of the file: a temporary beside it renamed over it.
  QDir().mkpath(QFileInfo(arquivo).absolutePath());
  SalvarTabela(tabela, arquivo, false);
  return total;
}

// A missing file is not an error: it leaves an empty table, which Avisos reports as not imported.
void TTabelaIBPTLocal::Carregar(const QString& arquivo) {
  TTabela t;
  if (QFileInfo::exists(arquivo)) t.Carregar(arquivo);
  TIBPTaxRegistros registros;
  QString versao, chave, fonte, uf;
  QDate inicio, fim;
  if (t.TemCampos()) {
    // The state column is optional; without it UF stays empty and the comparison of states in
    // Avisos is skipped.
    const bool temUF = t.TemCampo("UF");
    for (t.First(); !t.Eof(); t.Next()) {
      TIBPTaxRegistro& r = registros.New();
      r.NCM = t.AsString("NCM").toStdString();
      r.Excecao = t.AsString("EX").toStdString();
      // Text that is not a number reads as 0 and the result is held between 0 and 2, so "7"
      // becomes 2 and the cast stays within that range.
      r.Tabela = static_cast<TIBPTaxTabela>(qBound(0, t.AsString("TIPO").toInt(), 2));
      r.Descricao = t.AsString("DESCRICAO").toStdString();
      r.FederalNacional = Currency::FromRaw(t.AsMoeda("ALIQ_NACIONAL")).ToDouble();
      r.FederalImportado = Currency::FromRaw(t.AsMoeda("ALIQ_IMPORTADA")).ToDouble();
      r.Estadual = Currency::FromRaw(t.AsMoeda("ALIQ_ESTADUAL")).ToDouble();
      r.Municipal = Currency::FromRaw(t.AsMoeda("ALIQ_MUNICIPAL")).ToDouble();
      // New has already added the current record, so a count of 1 means the first row.
      if (registros.Count() == 1) {
        versao = t.AsString("VERSAO");
        chave = t.AsString("CHAVE");
        fonte = t.AsString("FONTE");
        inicio = t.Valor("INICIO_VIGENCIA").toDate();
        fim = t.Valor("FIM_VIGENCIA").toDate();
        if (temUF) uf = t.AsString("UF");
      }
    }
  }
  // The members change only from here on, so an exception while reading keeps the previous table.
  // The index is built after the move, over the records in their final place.
  FRegistros = std::move(registros);
  FIndice = TIndiceIBPT(FRegistros);
  Versao = versao;
  Chave = chave;
  Fonte = fonte;
  UF = uf;
  InicioVigencia = inicio;
  FimVigencia = fim;
}

// An NCM that is not found gives zero, the same result as a rate of zero.
Currency TTabelaIBPTLocal::AliquotaNacional(const std::string& ncm) const {
  const TIBPTaxRegistro* r = Procurar(ncm);
  return r ? Currency::FromDouble(r->FederalNacional) : Currency();
}

QStringList TTabelaIBPTLocal::Avisos(const QDate& hoje, const QString& ufEmitente) const {
  QStringList avisos;
  // With no records there is no validity or state to judge, so this warning stands alone.
  if (Count() == 0) {
    avisos << QString::fromUtf8(
        "A tabela IBPT não foi importada: os tributos aproximados saem zerados.");
    return avisos;
  }
  // The last day still counts as valid: a table ending on 31/01 is reported from 01/02. Without an
  // end date there is no such warning.
  if (FimVigencia.isValid() && hoje > FimVigencia) {
    avisos << QString::fromUtf8("A tabela IBPT (versão %1) venceu em %2: importe a tabela atual.")
                  .arg(Versao, FimVigencia.toString("dd/MM/yyyy"));
  }
  // Compared only when both states are known, so an emitter not yet registered raises no warning.
  if (!ufEmitente.isEmpty() && !UF.isEmpty() && UF != ufEmitente) {
    avisos << QString::fromUtf8(
                  "A tabela IBPT importada é de %1 e não cobre o estado do emitente (%2).")
                  .arg(UF, ufEmitente);
  }
  return avisos;
}

// The order of the tests matters: the field is read only after the table is known to be active, to
// have the column and to hold a row. Otherwise the state is empty, meaning unknown.
QString EstadoDoEmitente(const TTabela& emitente) {
  return emitente.Ativa() && emitente.TemCampo("estado") && !emitente.IsEmpty()
             ? emitente.AsString("estado")
             : QString();
}

// The table comes through a function so that loading happens inside the try: a file that cannot be
// read becomes one more warning for the user instead of an exception in the caller.
QStringList AvisosTabelaIBPT(const std::function<const TTabelaIBPTLocal&()>& carregar,
                             const TTabela& emitente) {
  try {
    return carregar().Avisos(QDate::currentDate(), EstadoDoEmitente(emitente));
  } catch (const std::exception& e) {
    return {QString::fromUtf8("A tabela IBPT não pôde ser lida: ") + QString::fromUtf8(e.what())};
  }
}

}  // namespace balcao::app
