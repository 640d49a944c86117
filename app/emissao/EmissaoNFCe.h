// The issuing flow of a sale: assembly, signing, the number journal, the
// synchronous send, the outcome decided by the document's own protocol,
// and, for an authorized sale, the stored sale and the stock taken off
// (the data side of SalvarVenda and baixaEstoque) and the receipt. Also the
// start-up recovery of documents whose outcome a crash or a lost answer
// left open. No widgets: the sale screen and the command line both use it.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/emissao/DiarioNumeracao.h"
#include "app/emissao/Venda.h"
#include "app/tabelas/ImportacaoIBPT.h"

namespace balcao {
class TComponenteNFeCompleto;
}

namespace balcao::app {

class TTabela;

// What the sale screen needs after a sale was finished.
struct TResultadoEmissao {
  bool autorizada = false;  // the document's protocol says 100 (or 150)
  int cStat = 0;
  std::string xMotivo;
  std::string chave;       // 44 digits
  std::string protocolo;   // procNFe.nProt
  std::string arquivo;     // full name of the stored document (nfeProc when authorized)
  std::string arquivoPdf;  // the receipt PDF, when one was asked for
  // Authorized by an earlier send of the same number, found by consulting.
  bool recuperada = false;
};

class TEmissaoNFCe {
 public:
  // `pastaPrograma` holds `dados` (tables and the journal numeracao.json).
  TEmissaoNFCe(TComponenteNFeCompleto& componente, const QString& pastaPrograma);

  // Print each authorized receipt through the linked printer (preview or
  // printer, as the printer is set).
  bool Imprimir = true;
  // Write the receipt PDF through the linked printer after authorization.
  bool GerarPDF = false;
  // Called after every journal write (test seam: a test may stop the
  // process there).
  std::function<void(const TEntradaDiario&)> AoRegistrar;

  // Issues the sale with its number. A number the authority may already
  // have under another key is consulted first: when that document was
  // authorized the sale is completed with it and returned (`recuperada`);
  // when the answer is still unknown EVenda says so and nothing new is
  // signed. A refusal returns autorizada false with the authority's code
  // and reason, and frees the number. EVenda for a sale that cannot be
  // issued or a number already spent; the component's error when the send
  // fails without an answer (the journal then says "incerta").
  TResultadoEmissao Emitir(const TVenda& venda, TTabela& emitente);

  // Consults every journal entry left sent or unknown, completes the
  // authorized ones and frees the refused ones. One message for the user;
  // empty when there was nothing to do.
  QString RecuperarPendentes();

  // The IBPT table, read from dados/ncm.xml once and again only when the
  // file changes.
  const TTabelaIBPTLocal& TabelaIBPT();

  QString ArquivoDados(const QString& nome) const { return FPastaDados + '/' + nome; }

  // Writes the receipt PDF of the set's first document through the linked
  // printer; its file name (empty when no printer is linked).
  std::string EscreverPDF();

 private:
  enum class Consulta { Autorizada, Livre, Gasto, SemResposta };
  // Asks the authority about an entry that may be there; updates and
  // completes it.
  Consulta ConsultarPendente(TDiarioNumeracao& diario, TEntradaDiario& e);
  // Stock and sale of an authorized entry, each once.
  // The stock the sale leaves, fixed in the entry before it is registered
  // as authorized, so one write of the journal says both.
  void FixarEstoque(TEntradaDiario& e, const TVenda& venda);
  void Concluir(TDiarioNumeracao& diario, TEntradaDiario& e);
  void Registrar(TDiarioNumeracao& diario, const TEntradaDiario& e);
  TResultadoEmissao Resultado(const TEntradaDiario& e) const;
  // The folder's journal, kept between sales and read again when its file
  // changed; only under the issuing lock.
  TDiarioNumeracao& Diario();

  TComponenteNFeCompleto& FComponente;
  QString FPastaDados;
  TTabelaIBPTLocal FIBPT;
  QDateTime FIBPTLida;
  qint64 FIBPTTamanho = -1;
  bool FIBPTCarregada = false;
  std::optional<TDiarioNumeracao> FDiario;
};

// The stock each product has once the sale's lines are taken off, from the
// product table (a line whose product is gone is skipped; the stock stays
// an integer, rounded half to even).
std::map<int, int> EstoqueAposVenda(const TVenda& venda, TTabela& produtos);
// Writes those stocks (absolute values, so doing it twice is harmless) and
// saves the product file.
void AplicarEstoque(const std::map<int, int>& estoque, const QString& arquivoProdutos);
// Appends the sale header (with key, protocol and file name) to vendas.xml
// and its lines to vendas2.xml, unless that sale number is already there.
// True when it wrote.
bool SalvarVenda(const TVenda& venda, const std::string& chave, const std::string& protocolo,
                 const std::string& arquivo, const QString& pastaDados);

// The start-up recovery over the program folder's journal, for the main
// window: see TEmissaoNFCe::RecuperarPendentes.
QString RecuperarEmissoesPendentes(TComponenteNFeCompleto& componente,
                                   const QString& pastaPrograma);

}  // namespace balcao::app
