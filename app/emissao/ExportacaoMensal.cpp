/*
 * Gathers one month's authorized documents, registered cancellations and voided number ranges from
 * the program's folders and packs them, with a CSV summary, into one ZIP. DocumentosDoMes reads
 * the cancellations first, because the notes read next take their situation from the cancelled
 * keys; the fields LerCampos takes from each XML decide whether it belongs. ExportarMes then reads
 * the chosen files again, builds the archive in memory and writes it out as its last step, so an
 * earlier failure or a cancelled run leaves the target file untouched.
 */
#include "app/emissao/ExportacaoMensal.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <set>

#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/RecursoC.h"
#include "fiscal/model/UtilArquivos.h"

namespace balcao::app {

namespace {

using ZipArquivo = RecursoC<zip_t, zip_discard>;
using ZipFonte = RecursoC<zip_source_t, zip_source_free>;

// Text of the first element (and attribute, as "caminho@nome") at each path
// of local names from the root, such as "nfeProc/protNFe/infProt/cStat".
using TCampos = std::map<QString, QString>;

// Walks the XML once, holding the path of the open elements, so Campo can fetch values by path
// without a document tree. Only local names make the path; namespace prefixes are dropped. An XML
// error clears raiz, and since callers compare it with the root they expect, a malformed file is
// passed over.
TCampos LerCampos(const QByteArray& xml, QString& raiz) {
  TCampos campos;
  QXmlStreamReader leitor(xml);
  QStringList caminho;
  while (!leitor.atEnd()) {
    switch (leitor.readNext()) {
      case QXmlStreamReader::StartElement: {
        caminho << leitor.name().toString();
        if (caminho.size() == 1) raiz = caminho[0];
        const QString aqui = caminho.join('/');
        for (const QXmlStreamAttribute& a : leitor.attributes())
          campos.try_emplace(aqui + '@' + a.name().toString(), a.value().toString());
        break;
      }
      case QXmlStreamReader::Characters:
        if (!caminho.isEmpty() && !leitor.isWhitespace())
          campos[caminho.join('/')] += leitor.text().toString();
        break;
      case QXmlStreamReader::EndElement:
        caminho.removeLast();
        break;
      default:
        break;
    }
  }
  if (leitor.hasError()) raiz.clear();  // not a document of ours
  return campos;
}

QString Campo(const TCampos& campos, const QString& caminho) {
  const auto it = campos.find(caminho);
  return it == campos.end() ? QString() : it->second.trimmed();
}

// "2026-11-30T23:59:10-03:00": the month as written (the state's local
// time, as the document carries it) and the form for people.
bool DoMes(const QString& dataHora, const TMesExportacao& mes) {
  // Compares text, with no time-zone conversion: year 2026 and month 3 give "2026-03".
  return dataHora.left(7) ==
         QString("%1-%2").arg(mes.ano, 4, 10, QChar('0')).arg(mes.mes, 2, 10, QChar('0'));
}
// The example above becomes 30/11/2026 23:59:10. Text shorter than a date comes back as it is, and
// one without a full time gives the date alone.
QString DataParaPessoas(const QString& dataHora) {
  if (dataHora.size() < 10) return dataHora;
  QString texto = dataHora.mid(8, 2) + '/' + dataHora.mid(5, 2) + '/' + dataHora.left(4);
  if (dataHora.size() >= 19) texto += ' ' + dataHora.mid(11, 8);
  return texto;
}

// 000000123 becomes 123; text that is not a number, the empty one included, comes back unchanged.
QString SemZerosAEsquerda(const QString& numero) {
  bool ok = false;
  const qlonglong n = numero.toLongLong(&ok);
  return ok ? QString::number(n) : numero;
}

// Throws rather than returning nothing, so a file that cannot be opened stops the export instead
// of being left out unnoticed.
QByteArray LerDocumento(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly))
    throw std::runtime_error(QString::fromUtf8("Não foi possível ler o documento %1: %2")
                                 .arg(QDir::toNativeSeparators(arquivo), f.errorString())
                                 .toStdString());
  return f.readAll();
}

// The XML files under one folder of the program whose names end in `fim`.
QStringList Arquivos(const QString& pasta, const QString& fim) {
  // A folder that does not exist gives an empty list. Subfolders are searched too, so one file
  // name can turn up twice.
  QStringList lista;
  QDirIterator it(pasta, {"*" + fim}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) lista << it.next();
  lista.sort();  // the same order on every run
  return lista;
}

const QRegularExpression& ChaveNoNome() {
  static const QRegularExpression re("^(\\d{44})-nfe\\.xml$");
  return re;
}

// Both the event type and the answer's code must match, so a request without an accepted answer
// does not mark the note as cancelled.
bool CancelamentoRegistrado(const TCampos& c) {
  const QString tipo = Campo(c, "procEventoNFe/evento/infEvento/tpEvento");
  const int cStat = Campo(c, "procEventoNFe/retEvento/infEvento/cStat").toInt();
  return (tipo == "110111" || tipo == "110112") && (cStat == 135 || cStat == 136 || cStat == 155);
}

}  // namespace

QString TMesExportacao::Texto() const {
  return QString("%1%2").arg(ano, 4, 10, QChar('0')).arg(mes, 2, 10, QChar('0'));
}

// Accepts 200001 to 209912, with or without spaces around it. 202611 gives 2026 and 11; 202613 and
// 2026-11 raise EExportacao.
TMesExportacao LerMes(const QString& texto) {
  static const QRegularExpression re("^(20\\d\\d)(0[1-9]|1[0-2])$");
  const auto m = re.match(texto.trimmed());
  if (!m.hasMatch())
    throw EExportacao(
        QString::fromUtf8("Mês inválido: \"%1\". Informe o ano e o mês como AAAAMM, por "
                          "exemplo 202611.")
            .arg(texto)
            .toStdString());
  return {m.captured(1).toInt(), m.captured(2).toInt()};
}

// January goes back a year: 2026 and 1 give December 2025.
TMesExportacao MesAnterior(int anoHoje, int mesHoje) {
  return mesHoje <= 1 ? TMesExportacao{anoHoje - 1, 12} : TMesExportacao{anoHoje, mesHoje - 1};
}

// Returns the notes by number, then the cancellations, then the voided ranges, the last two in
// path order. The month is the one written in the document's own date field, and each name in the
// archive is used once.
std::vector<TDocumentoMensal> DocumentosDoMes(const QString& pastaPrograma,
                                              const TMesExportacao& mes) {
  const QDir pasta(pastaPrograma);
  std::vector<TDocumentoMensal> notas, eventos, inutilizacoes;
  std::set<QString> canceladas;  // keys with a registered cancellation, in any month
  std::set<QString> nomes;       // names already in the archive

  for (const QString& arquivo :
       Arquivos(pasta.filePath("Canceladas"), QStringLiteral("-procEventoNFe.xml"))) {
    QString raiz;
    const TCampos c = LerCampos(LerDocumento(arquivo), raiz);
    if (raiz != "procEventoNFe" || !CancelamentoRegistrado(c)) continue;
    const QString chave = Campo(c, "procEventoNFe/evento/infEvento/chNFe");
    // Recorded before the month test: a November note cancelled in December shows as cancelada in
    // November's export, while the event itself goes into December's.
    canceladas.insert(chave);
    const QString quando = Campo(c, "procEventoNFe/evento/infEvento/dhEvento");
    const QString nome = "Canceladas/" + QFileInfo(arquivo).fileName();
    if (!DoMes(quando, mes) || !nomes.insert(nome).second) continue;
    // The note's number comes from the key: the nine digits after the first 25.
    eventos.push_back({TTipoDocumentoMensal::tdCancelamento, arquivo, nome,
                       SemZerosAEsquerda(chave.mid(25, 9)), chave, DataParaPessoas(quando),
                       QString(), QString::fromUtf8("cancelamento")});
  }

  // The key carries the year and month of the emission (the authority
  // refuses a key that disagrees with dhEmi), so files of other months are
  // passed over without being read; dhEmi still decides.
  const QString aamm = mes.Texto().mid(2);
  for (const QString& arquivo : Arquivos(pasta.filePath("Transmitidas"), "-nfe.xml")) {
    const auto m = ChaveNoNome().match(QFileInfo(arquivo).fileName());
    // For 202611 the key must hold 2611 as its third to sixth digits. A file whose name does not
    // match the pattern is not ruled out here; it is read and judged by its content.
    if (m.hasMatch() && m.captured(1).mid(2, 4) != aamm) continue;
    QString raiz;
    const TCampos c = LerCampos(LerDocumento(arquivo), raiz);
    if (raiz != "nfeProc") continue;  // signed but never authorized
    if (!UsoAutorizado(Campo(c, "nfeProc/protNFe/infProt/cStat").toInt())) continue;
    const QString emissao = Campo(c, "nfeProc/NFe/infNFe/ide/dhEmi");
    if (!DoMes(emissao, mes)) continue;
    const QString chave = Campo(c, "nfeProc/protNFe/infProt/chNFe");
    const QString nome = "NFCe/" + QFileInfo(arquivo).fileName();
    if (!nomes.insert(nome).second) continue;  // the same document in two folders
    QString total = Campo(c, "nfeProc/NFe/infNFe/total/ICMSTot/vNF");
    total.replace('.', ',');
    notas.push_back(
        {TTipoDocumentoMensal::tdNFe, arquivo, nome, Campo(c, "nfeProc/NFe/infNFe/ide/nNF"), chave,
         DataParaPessoas(emissao), total,
         canceladas.count(chave) ? QStringLiteral("cancelada") : QStringLiteral("autorizada")});
  }

  for (const QString& arquivo : Arquivos(pasta.filePath("Inutilizados"), "-procInutNFe.xml")) {
    QString raiz;
    const TCampos c = LerCampos(LerDocumento(arquivo), raiz);
    // The root is compared without regard to case, and its actual spelling then starts the paths
    // below, which are matched exactly.
    if (raiz.compare("procInutNFe", Qt::CaseInsensitive) != 0) continue;
    const QString ret = raiz + "/retInutNFe/infInut/";
    if (Campo(c, ret + "cStat").toInt() != 102) continue;
    const QString quando = Campo(c, ret + "dhRecbto");
    const QString nome = "Inutilizadas/" + QFileInfo(arquivo).fileName();
    if (!DoMes(quando, mes) || !nomes.insert(nome).second) continue;
    const QString pedido = raiz + "/inutNFe/infInut";
    inutilizacoes.push_back({TTipoDocumentoMensal::tdInutilizacao, arquivo, nome,
                             Campo(c, pedido + "/nNFIni") + " a " + Campo(c, pedido + "/nNFFin"),
                             Campo(c, pedido + "@Id"), DataParaPessoas(quando), QString(),
                             QStringLiteral("inutilizada")});
  }

  // Compared as numbers, because as text 10 would come before 9. Equal numbers keep their path
  // order.
  std::stable_sort(notas.begin(), notas.end(), [](const auto& a, const auto& b) {
    return a.numero.toLongLong() < b.numero.toLongLong();
  });
  std::vector<TDocumentoMensal> todos = std::move(notas);
  todos.insert(todos.end(), eventos.begin(), eventos.end());
  todos.insert(todos.end(), inutilizacoes.begin(), inutilizacoes.end());
  return todos;
}

// Starts with the UTF-8 mark, by which spreadsheet programs recognize the encoding; the semicolon
// leaves the decimal comma of the total free.
QByteArray ResumoCsv(const std::vector<TDocumentoMensal>& documentos) {
  QByteArray csv("\xEF\xBB\xBF");
  csv += QString::fromUtf8("Número;Chave de acesso;Data;Valor total;Situação\r\n").toUtf8();
  for (const TDocumentoMensal& d : documentos) {
    const QStringList campos{d.numero, d.chave, d.data, d.total, d.situacao};
    csv += campos.join(';').toUtf8() + "\r\n";
  }
  return csv;
}

TResultadoExportacao ExportarMes(const QString& pastaPrograma, const TMesExportacao& mes,
                                 const QString& arquivoZip, const TProgressoExportacao& progresso) {
  const std::vector<TDocumentoMensal> documentos = DocumentosDoMes(pastaPrograma, mes);
  if (documentos.empty())
    throw EExportacao(QString::fromUtf8("Nenhum documento autorizado, cancelamento ou "
                                        "inutilização em %1/%2; nenhum arquivo foi gravado.")
                          .arg(mes.mes, 2, 10, QChar('0'))
                          .arg(mes.ano)
                          .toStdString());

  // The archive is built in memory and then written to its file at once.
  zip_error_t erro;
  zip_error_init(&erro);
  ZipFonte memoria(zip_source_buffer_create(nullptr, 0, 0, &erro));
  // Declared after memoria, so on an exception the archive is discarded first, while its source
  // still exists.
  ZipArquivo zip(memoria ? zip_open_from_source(memoria.get(), ZIP_TRUNCATE, &erro) : nullptr);
  auto falhaZip = [](const char* texto) {
    return EExportacao(QString::fromUtf8("Não foi possível montar o arquivo ZIP (%1).")
                           .arg(QString::fromUtf8(texto))
                           .toStdString());
  };
  if (!zip) {
    const std::string texto = zip_error_strerror(&erro);
    zip_error_fini(&erro);
    throw falhaZip(texto.c_str());
  }
  zip_source_keep(memoria.get());  // the archive's close must not free it

  // libzip reads the added buffers only when the archive is closed.
  std::vector<QByteArray> conteudos;
  // One place per document and one for the summary. The buffers are added without a copy, so they
  // must live until zip_close.
  conteudos.reserve(documentos.size() + 1);
  auto adicionar = [&](const QString& nome, QByteArray dados) {
    conteudos.push_back(std::move(dados));
    const QByteArray& d = conteudos.back();
    zip_source_t* fonte = zip_source_buffer(zip.get(), d.constData(), d.size(), 0);
    if (!fonte || zip_file_add(zip.get(), nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
      // zip_file_add takes the source over only when it succeeds; after a failure it is still ours
      // to free.
      if (fonte) zip_source_free(fonte);
      throw falhaZip(zip_strerror(zip.get()));
    }
  };

  TResultadoExportacao r;
  const int total = static_cast<int>(documentos.size());
  for (int i = 0; i < total; ++i) {
    const TDocumentoMensal& d = documentos[i];
    adicionar(d.nomeNoZip, LerDocumento(d.arquivo));
    switch (d.tipo) {
      case TTipoDocumentoMensal::tdNFe:
        ++(d.situacao == "cancelada" ? r.canceladas : r.autorizadas);
        break;
      case TTipoDocumentoMensal::tdCancelamento:
        ++r.eventos;
        break;
      case TTipoDocumentoMensal::tdInutilizacao:
        ++r.inutilizacoes;
        break;
    }
    // Asked after each document, from 1 to total. A false answer throws while the archive is still
    // in memory, and zip_discard drops it.
    if (progresso && !progresso(i + 1, total))
      throw EExportacao(
          QString::fromUtf8("Exportação cancelada; nenhum arquivo foi gravado.").toStdString());
  }
  adicionar("resumo-" + mes.Texto() + ".csv", ResumoCsv(documentos));
  if (zip_close(zip.get()) < 0) throw falhaZip(zip_strerror(zip.get()));
  // Without the release, the destructor would discard an archive that is already gone. A failed
  // close frees nothing, so the throw above leaves that to the destructor.
  zip.release();  // closed: freed by zip_close

  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  // The source kept alive by zip_source_keep now holds the finished archive, which is read back
  // from it.
  if (zip_source_stat(memoria.get(), &st) < 0 || zip_source_open(memoria.get()) < 0)
    throw falhaZip(zip_error_strerror(zip_source_error(memoria.get())));
  bytes.resize(st.size);
  const zip_int64_t lidos = zip_source_read(memoria.get(), bytes.data(), st.size);
  zip_source_close(memoria.get());
  // A short read would give a truncated ZIP, so anything but the full size is an error.
  if (lidos < 0 || static_cast<zip_uint64_t>(lidos) != st.size)
    throw falhaZip(zip_error_strerror(zip_source_error(memoria.get())));
  GravarArquivoAtomico(QFileInfo(arquivoZip).absoluteFilePath().toStdString(), bytes);
  return r;
}

}  // namespace balcao::app
