// The IBPT table of the `dados` folder: replacing dados/ncm.xml with a table
// read by TIBPTax, reading it back once into an exact-lookup index for the
// sale and the NFC-e assembly, and the warnings about its validity and
// state. QtCore only; no widgets.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "fiscal/model/Currency.h"
#include "ibpt/IBPTax.h"

namespace balcao::app {

// The state a table file is for, from the IBPT's file name
// ("TabelaIBPTaxSP25.1.E.csv" gives "SP"); empty when the name does not say.
QString UFDoArquivoIBPT(const QString& caminho);

// Writes every record of `ibpt` into a new IBPT table (version without its
// dots, code trimmed, description without accents, validity, key, source
// and the state `uf`) and only then replaces `arquivo` in one atomic step:
// a failure on the way leaves the old file as it was. `progresso` is
// called after each record with its 1-based position and the total.
// Returns the number of rows written.
int GravarTabelaIBPT(const TIBPTax& ibpt, const QString& uf, const QString& arquivo,
                     const std::function<void(int, int)>& progresso = {});

// dados/ncm.xml read once: its rows as IBPT records, the table's data and
// an index for exact code + exception lookups.
class TTabelaIBPTLocal {
 public:
  // Reads the file (a missing file is an empty table); ETabela when the file
  // cannot be read.
  void Carregar(const QString& arquivo);

  // The row of (ncm, ex), or null; an empty ex finds the row without one.
  const TIBPTaxRegistro* Procurar(const std::string& ncm, const std::string& ex = {}) const {
    return FIndice.Procurar(ncm, ex);
  }
  // The federal rate for national goods of an item's NCM (0 when the table
  // has no row for it), as the NFC-e assembly uses it.
  Currency AliquotaNacional(const std::string& ncm) const;
  // The approximate tax of an item of value `valor` and NCM `ncm`.
  Currency ValorTributos(const std::string& ncm, Currency valor) const {
    return ValorAproximadoTributos(valor, AliquotaNacional(ncm));
  }

  std::size_t Count() const { return FRegistros.Count(); }
  QString Versao, Chave, Fonte, UF;
  QDate InicioVigencia, FimVigencia;

  // What the operator should know before selling: no table, a table past
  // its validity, a table of another state. Empty when all is well.
  QStringList Avisos(const QDate& hoje, const QString& ufEmitente) const;

 private:
  TIBPTaxRegistros FRegistros;
  TIndiceIBPT FIndice;
};

class TTabela;

// The state of the emitter table's current row; empty when the table is
// closed, has no such field or no row.
QString EstadoDoEmitente(const TTabela& emitente);

// The warnings the main window and the sale screen show about the table
// of `carregar` (which may read it and throw) for the state of the current
// emitter row, today; a table that cannot be read is a warning too.
QStringList AvisosTabelaIBPT(const std::function<const TTabelaIBPTLocal&()>& carregar,
                             const TTabela& emitente);

}  // namespace balcao::app
