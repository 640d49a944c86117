// The local journal of document numbers (dados/numeracao.json): for each
// number of a series, the key of the document signed for it and how far it
// went — signed, sent, authorized, refused, denied or unknown — plus what is
// needed to complete an authorized sale after a crash (the sale record and
// the stock it leaves). Every change is on disk before the step it
// announces (appended as a line; now and then the whole file is written
// again), so a number that may have reached the authority is never issued
// again with another key and none is skipped without a trace.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace balcao::app {

enum class TEstadoNumero {
  enAssinada,  // signed, nothing sent: the number is free again
  enEnviada,   // handed to the transport: the authority may have it
  enAutorizada,
  enRecusada,  // refused by the authority: the number is free again
  enDenegada,  // use denied: the number is spent, no sale
  enIncerta    // the send failed without an answer: consult before reusing
};

std::string EstadoNumeroToStr(TEstadoNumero e);

struct TEntradaDiario {
  int serie = 1;
  int numero = 0;
  std::string chave;
  TEstadoNumero estado = TEstadoNumero::enAssinada;
  std::string arquivo;  // the signed document, then the stored nfeProc
  std::string protocolo;
  int cStat = 0;
  std::string xMotivo;
  std::string venda;  // the sale's JSON until the sale is stored
  // The signed document while its outcome is open, so the authority's
  // protocol can be attached to it even when its file is gone.
  std::string xml;
  // Stock of each product once this sale is taken off (product code ->
  // stock), fixed before the products file is written, so applying it
  // twice gives the same stock.
  std::map<int, int> estoque;
  bool estoqueBaixado = false;
  bool vendaGravada = false;

  // The number may be known to the authority under this key.
  bool PodeEstarNaAutoridade() const {
    return estado == TEstadoNumero::enEnviada || estado == TEstadoNumero::enIncerta;
  }
  // An authorized sale not yet stored or not yet taken off the stock.
  bool VendaPorConcluir() const {
    return estado == TEstadoNumero::enAutorizada && (!estoqueBaixado || !vendaGravada);
  }
};

class EDiarioNumeracao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDiarioNumeracao {
 public:
  // Reads the journal (a missing file is an empty journal). A file that
  // cannot be read is an error: issuing must not go on without it.
  explicit TDiarioNumeracao(const QString& arquivo);

  // Brings the journal up to its file again: read anew only when the file
  // is not the one this journal last read or wrote (another process
  // appended to it or replaced it — its size, inode or modification time
  // differ — or a write of ours failed). Kept between sales, a journal is
  // then not read again at every one.
  void Reler();

  std::optional<TEntradaDiario> Procurar(int numero, int serie = 1) const;
  // Entries sent or unknown, and authorized ones whose sale is not complete.
  std::vector<TEntradaDiario> Pendentes() const;
  // Replaces the entry of its series and number and puts the change on
  // disk before returning: a line appended to the file and synced, or, every
  // few dozen changes, the whole journal written again (temporary file,
  // fsync, rename, fsync of the folder). Finished entries beyond the last
  // hundred are dropped.
  void Registrar(const TEntradaDiario& entrada);

  const QString& Arquivo() const { return FArquivo; }

 private:
  void Ler(const std::string& texto);
  void Esquecer();
  void Aplicar(const TEntradaDiario& entrada);
  void Gravar();

  QString FArquivo;
  std::vector<TEntradaDiario> FEntradas;
  int FLinhas = 0;           // changes appended since the last whole writing
  qint64 FBytes = 0;         // size of the file
  bool FReescrever = false;  // the next change writes the whole journal
  // The file as this journal last read or wrote it; none after a write
  // that failed (the file may hold anything).
  struct Identidade {
    unsigned long long inode = 0;
    long long tamanho = 0, segundos = 0, nanossegundos = 0;
    bool operator==(const Identidade&) const = default;
  };
  static std::optional<Identidade> IdentidadeDe(const QString& arquivo);
  std::optional<Identidade> FIdentidade;
};

}  // namespace balcao::app
