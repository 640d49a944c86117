/*
 * Turns field checks into one message: the Problema functions return an empty text for a good
 * entry, the screen hands the results to Campo, and Confirmar reports what was kept. Because Campo
 * keeps only the first problem, the order of the calls decides which field is named and focused. A
 * TConferencia is not cleared after reporting, so each attempt to save needs a new one.
 */
#include "app/Conferencia.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include "app/Controles.h"
#include "app/Mensagens.h"
#include "fiscal/component/TabelaNCM.h"
#include "fiscal/model/DateTime.h"
#include "validators/Validador.h"

namespace balcao::app {

namespace {
// Accepts only ASCII digits, where QChar::isDigit would take those of other scripts too. An empty
// text passes, so callers test for emptiness or length themselves.
bool SoDigitos(const QString& s) {
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
QString DeStd(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

void TConferencia::Campo(QWidget* campo, const QString& rotulo, const QString& problema) {
  if (FCampo || problema.isEmpty()) return;
  FCampo = campo;
  FMensagem = rotulo + ": " + problema;
}

bool TConferencia::Confirmar(QWidget* tela) const {
  if (!FCampo) return true;
  Mensagem(tela, FMensagem);
  FCampo->setFocus(Qt::OtherFocusReason);
  return false;
}

QString ProblemaObrigatorio(const QString& texto) {
  return texto.trimmed().isEmpty() ? QString::fromUtf8("deve ser preenchido.") : QString();
}

QString ProblemaDigitos(const QString& texto, int digitos, bool obrigatorio) {
  const QString t = texto.trimmed();
  if (t.isEmpty() && !obrigatorio) return {};
  if (t.size() != digitos || !SoDigitos(t))
    return QString::fromUtf8("deve ter %1 dígitos (apenas números).").arg(digitos);
  return {};
}

QString ProblemaNCM(const QString& texto) {
  if (QString p = ProblemaDigitos(texto, 8, true); !p.isEmpty()) return p;
  if (!NCMVigente(texto.trimmed().toStdString(), Date(), false))
    return QString::fromUtf8("o código %1 não consta da tabela NCM em vigor.").arg(texto.trimmed());
  return {};
}

QString ProblemaGTIN(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.isEmpty() || t == "SEM GTIN") return {};
  return DeStd(ValidarGTIN(t.toStdString()));
}

QString ProblemaCpfCnpj(const QString& texto, bool cnpj, bool obrigatorio) {
  // A CNPJ may carry capital letters in its first twelve positions; a CPF
  // is digits only. Only the mask's own punctuation may come with them.
  const QString caracteres = cnpj ? QStringLiteral("[^0-9A-Za-z]") : QStringLiteral("[^0-9]");
  const QString numero = QString(texto).remove(QRegularExpression(caracteres)).toUpper();
  // A mask with nothing typed, such as "..-", leaves no characters here and counts as empty.
  if (numero.isEmpty()) return obrigatorio ? ProblemaObrigatorio({}) : QString();
  const QString permitidos =
      cnpj ? QStringLiteral("[0-9A-Za-z./\\- ]") : QStringLiteral("[0-9./\\- ]");
  // The cleaning above would hide stray characters: the CPF "123.456.789-09x" still yields eleven
  // digits, so the raw text is checked again and the "x" gets it refused.
  if (QString(texto).remove(QRegularExpression(permitidos)).size() > 0)
    return cnpj ? QString::fromUtf8("CNPJ inválido.") : QString::fromUtf8("CPF inválido.");
  return DeStd(cnpj ? ValidarCNPJ(numero.toStdString()) : ValidarCPF(numero.toStdString()));
}

QString ProblemaIE(const QString& texto, const QString& uf, bool obrigatorio) {
  const QString t = texto.trimmed().toUpper();
  if (t.isEmpty()) return obrigatorio ? ProblemaObrigatorio({}) : QString();
  // The validator takes the state as input, so a registration can't be judged until a valid one is
  // chosen; an empty optional registration has already passed by now.
  if (!ProblemaUF(uf).isEmpty())
    return QString::fromUtf8("escolha o Estado antes de conferir a Inscrição Estadual.");
  return DeStd(ValidarIE(t.toStdString(), uf.trimmed().toUpper().toStdString()));
}

QString ProblemaCEP(const QString& texto, bool obrigatorio) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return obrigatorio ? ProblemaObrigatorio({}) : QString();
  static const QRegularExpression cep("^[0-9]{5}-?[0-9]{3}$");
  return cep.match(t).hasMatch() ? QString() : QString::fromUtf8("deve ter 8 dígitos (99999-999).");
}

QString ProblemaUF(const QString& texto) {
  return Estados().contains(texto.trimmed().toUpper())
             ? QString()
             : QString::fromUtf8("'%1' não é um Estado da lista.").arg(texto.trimmed());
}

QString ProblemaQuantidade(const QString& texto) {
  const QString t = texto.trimmed();
  if (t.startsWith('-')) return QString::fromUtf8("não pode ser negativo.");
  bool ok = false;
  t.toInt(&ok);
  // toInt also accepts a plus sign, so "+5" is caught by SoDigitos. When toInt fails on digits
  // alone the number is too large, as with "3000000000", and gets its own message; an empty text
  // counts as not a number.
  if (!ok || !SoDigitos(t)) {
    if (!t.isEmpty() && SoDigitos(t))
      return QString::fromUtf8("'%1' é maior do que o campo aceita.").arg(t);
    return QString::fromUtf8("'%1' não é um número inteiro válido.").arg(t);
  }
  return {};
}

QString ProblemaMascara(const QLineEdit* edit) {
  // An untouched mask passes here; whether the field is required is a separate check.
  if (TextoMascarado(edit).isEmpty() || edit->hasAcceptableInput()) return {};
  return QString::fromUtf8("está incompleto.");
}

}  // namespace balcao::app
