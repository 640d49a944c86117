// Text and file routines shared by the screens and the local tables.
#pragma once

#include <QString>

namespace balcao::app {

class TTabela;

// Replaces each accented letter of "áäàãâÁÄÀÃÂéëèêÉËÈÊíïìîÍÏÌÎóöòõôÓÖÒÕÔúüùûÚÜÙÛçÇ"
// by its plain letter; every other character is kept.
QString SemAcentos(const QString& Texto);
// `Texto` without any character that occurs in `CaracteresRetirar`.
QString RetirarCaracteres(const QString& Texto, const QString& CaracteresRetirar);
// Replaces `pVelho` by `pNovo`, searching again from the start after each
// replacement until no occurrence is left.
QString StrTran(const QString& pVariavel, const QString& pVelho, const QString& pNovo);
// The XML text with a CR LF between every ">" directly followed by "<".
QByteArray ComQuebrasDeLinha(QByteArray xml);
// Rewrites an XML file in that form. The file must hold well-formed XML; it
// is replaced atomically.
void FormatXMLFile(const QString& XmlFile);
// Next identifier: the maximum of `campo` over every row plus 1; 1 for an
// empty table or a maximum that is not an integer.
int GeraId(const TTabela& tabela, const QString& campo);

}  // namespace balcao::app
