// The six local tables of the `dados` folder: their field lists, where they
// live, and the open/save pattern every screen uses.
#pragma once

#include <QString>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

// The program folder: the folder of the running executable, or the folder
// named by the environment variable BALCAO_HOME when it is set.
QString PastaPrograma();
// `dados` under the program folder (not created here).
QString PastaDados();
// Path of a file of `dados`, e.g. ArquivoDados("produtos.xml").
QString ArquivoDados(const QString& nome);

TDefCampos CamposProdutos();
TDefCampos CamposClientes();
TDefCampos CamposEmitente();
TDefCampos CamposVendas();
TDefCampos CamposVendas2();
TDefCampos CamposNcm();

// Opens a table: defines `campos` when the table has none, creates a missing
// file (and its folder) with the empty table, then loads the file. When the
// file cannot be read, a table that had no fields before is left closed, so
// no later save can overwrite the damaged file.
void AbrirTabela(TTabela& tabela, const QString& arquivo, const TDefCampos& campos);
// Saves the whole table and reformats the file one tag per line
// (`formatar` false for the IBPT table).
void SalvarTabela(const TTabela& tabela, const QString& arquivo, bool formatar = true);

// Product table of an earlier layout: without a `cfop` field it is rebuilt
// with `EAN` text(13), `estoque` integer and `CFOP` text(4) after its own
// fields, old rows getting an empty EAN, stock 0 and CFOP "5102"; without
// the IBS/CBS codes, with `CST_IBSCBS` text(3) and `cClassTrib` text(6),
// empty. The file is replaced. Returns whether it upgraded.
bool AtualizarTabelaProdutos(TTabela& tabela, const QString& arquivo);
// Emitter file without the later fields: rebuilt with `arquivo_pfx`
// text(255), `senha_pfx` text(140), the printer fields, `pacote_schemas`
// text(40, empty: the schema package the record always had) and
// `versao_qrcode` text(4, empty: QR code 2.00) after its own.
bool AtualizarTabelaEmitente(TTabela& tabela, const QString& arquivo);

}  // namespace balcao::app
