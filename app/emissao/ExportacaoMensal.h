// The accountant's month: every authorized NFC-e (nfeProc), cancellation
// event (procEventoNFe) and number-range voiding (ProcInutNFe) of one month,
// found under the program folder and written into one ZIP archive with a
// summary in CSV. The month of a document is the one of its own date (the
// emission of an NFC-e, the event's date, the voiding's receipt), whatever
// month folder it was stored in. No widgets: the window and the command line
// both use it.
#pragma once

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace balcao::app {

// A month that cannot be exported (bad text, nothing in it, cancelled);
// what() is the message for the user.
class EExportacao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TMesExportacao {
  int ano = 0;
  int mes = 0;  // 1..12
  // "AAAAMM", the form of the month folders.
  QString Texto() const;
};

// Reads "AAAAMM" (year 2000 to 2099); EExportacao naming the expected form
// otherwise.
TMesExportacao LerMes(const QString& texto);
// The month before the one of `hoje` (the export's default).
TMesExportacao MesAnterior(int anoHoje, int mesHoje);

enum class TTipoDocumentoMensal { tdNFe, tdCancelamento, tdInutilizacao };

// One file of the export with the line it gives in the summary.
struct TDocumentoMensal {
  TTipoDocumentoMensal tipo = TTipoDocumentoMensal::tdNFe;
  QString arquivo;    // where it is stored
  QString nomeNoZip;  // folder inside the archive and file name
  QString numero;     // nNF, or "ini a fim" for a voided range
  QString chave;      // access key, or the voiding's Id
  QString data;       // "DD/MM/AAAA hh:mm:ss", the document's own local time
  QString total;      // vNF with a decimal comma; empty for events and voidings
  QString situacao;   // "autorizada", "cancelada" or "inutilizada"
};

// The month's documents under `pastaPrograma` (Transmitidas, Canceladas,
// Inutilizados and their sub-folders), NFC-e by number first, then the
// events and voidings. Documents without the authority's approval (signed
// and not sent, refused, events not registered) are left out; an NFC-e
// with a registered cancellation reads "cancelada".
std::vector<TDocumentoMensal> DocumentosDoMes(const QString& pastaPrograma,
                                              const TMesExportacao& mes);

// The summary: UTF-8 with a byte-order mark, ";" between fields, CRLF line
// ends (what spreadsheets in Brazil open directly), a header line first.
QByteArray ResumoCsv(const std::vector<TDocumentoMensal>& documentos);

struct TResultadoExportacao {
  int autorizadas = 0;
  int canceladas = 0;
  int eventos = 0;
  int inutilizacoes = 0;
  int Total() const { return autorizadas + canceladas + eventos + inutilizacoes; }
};

// Called after each file read into the archive with the count done and the
// total; returning false stops the export (EExportacao, nothing written).
using TProgressoExportacao = std::function<bool(int feitos, int total)>;

// Writes the month's archive to `arquivoZip` at once (a temporary file in the
// same folder renamed over it): the documents under NFCe/, Canceladas/ and
// Inutilizadas/, and resumo-AAAAMM.csv. A month without any document is
// refused (EExportacao) and nothing is written; an output that cannot be
// written raises the writer's error naming the file.
TResultadoExportacao ExportarMes(const QString& pastaPrograma, const TMesExportacao& mes,
                                 const QString& arquivoZip,
                                 const TProgressoExportacao& progresso = {});

}  // namespace balcao::app
