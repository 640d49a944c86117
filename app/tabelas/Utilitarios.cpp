/*
 * Normalises text, breaks lines between adjacent XML tags and derives a table's next identifier.
 * FormatXMLFile parses the whole file only as a check, then passes its bytes through
 * ComQuebrasDeLinha to GravarArquivoAtomico, so an unreadable or malformed file throws ETabela
 * before anything is written. The text functions work on copies of their arguments.
 */
#include "app/tabelas/Utilitarios.h"

#include <QFile>
#include <QXmlStreamReader>
#include <utility>

#include "app/tabelas/Tabela.h"

namespace balcao::app {

QString SemAcentos(const QString& Texto) {
  // The strings are parallel: index i of one maps to index i of the other, so a new letter must
  // enter both at the same position.
  static const QString comAcento =
      QString::fromUtf8("áäàãâÁÄÀÃÂéëèêÉËÈÊíïìîÍÏÌÎóöòõôÓÖÒÕÔúüùûÚÜÙÛçÇ");
  static const QString semAcento =
      QString::fromUtf8("aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC");
  QString r = Texto;
  for (QChar& c : r) {
    const int i = comAcento.indexOf(c);
    if (i >= 0) c = semAcento[i];
  }
  return r;
}

QString RetirarCaracteres(const QString& Texto, const QString& CaracteresRetirar) {
  QString r;
  r.reserve(Texto.size());
  for (QChar c : Texto)
    if (!CaracteresRetirar.contains(c)) r += c;
  return r;
}

QString StrTran(const QString& pVariavel, const QString& pVelho, const QString& pNovo) {
  // An empty text counts as contained in pNovo, so the replace below would insert pNovo around
  // every character.
  if (pVelho.isEmpty()) return pVariavel;
  // A replacement that contains what it replaces would never finish.
  if (pNovo.contains(pVelho)) return QString(pVariavel).replace(pVelho, pNovo);
  QString r = pVariavel;
  // Restarting catches matches that a replacement forms: four spaces, with two replaced by one,
  // shrink to 3, 2, then 1.
  for (int p = r.indexOf(pVelho); p >= 0; p = r.indexOf(pVelho)) r.replace(p, pVelho.size(), pNovo);
  return r;
}

void FormatXMLFile(const QString& XmlFile) {
  QFile f(XmlFile);
  if (!f.open(QIODevice::ReadOnly))
    throw ETabela(QString::fromUtf8("Não foi possível abrir o arquivo %1: %2")
                      .arg(XmlFile, f.errorString())
                      .toStdString());
  QByteArray texto = f.readAll();
  f.close();
  QXmlStreamReader xml(texto);
  while (!xml.atEnd()) xml.readNext();
  if (xml.hasError())
    throw ETabela(QString::fromUtf8("Arquivo XML inválido (%1): %2")
                      .arg(XmlFile, xml.errorString())
                      .toStdString());
  GravarArquivoAtomico(XmlFile, ComQuebrasDeLinha(std::move(texto)));
}

QByteArray ComQuebrasDeLinha(QByteArray xml) {
  xml.replace("><", ">\r\n<");
  return xml;
}

int GeraId(const TTabela& tabela, const QString& campo) {
  const QVariant maior = tabela.Maximo(campo);
  if (!maior.isValid()) return 1;
  bool ok = false;
  const int v = maior.toString().trimmed().toInt(&ok);
  return ok ? v + 1 : 1;
}

}  // namespace balcao::app
