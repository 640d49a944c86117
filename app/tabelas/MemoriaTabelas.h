// What the program last read from or wrote to each table file, kept in
// memory: the bytes of the file, the fields and the rows they hold, and
// whether the bytes are this program's own writing of those rows. A table
// opened again reads the file and, when its bytes are the same, takes the
// rows from here instead of parsing the whole file again; a table saved
// again reuses the text of every row that did not change.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

struct TTabelaLembrada {
  QByteArray Texto;  // the file's bytes
  TDefCampos Campos;
  TLinhasTabela Linhas;
  // Set when Texto is our own writing of these rows (with or without line
  // breaks): then Trechos says where each row lies in it.
  bool Nossa = false;
  bool Quebras = false;
  // In our own writing, where each row's <ROW/> element lies in Texto
  // (start, length), one per row of Linhas.
  std::vector<std::pair<qsizetype, qsizetype>> Trechos;
};

// The entry of a file whose bytes are exactly `texto`; null when there is
// none (never read or written here, or changed since).
std::shared_ptr<const TTabelaLembrada> TabelaLembrada(const QString& arquivo,
                                                      const QByteArray& texto);
// The entry last kept for a file, whatever the file holds now.
std::shared_ptr<const TTabelaLembrada> UltimaTabelaLembrada(const QString& arquivo);
void LembrarTabela(const QString& arquivo, std::shared_ptr<const TTabelaLembrada> tabela);
void EsquecerTabela(const QString& arquivo);

}  // namespace balcao::app
