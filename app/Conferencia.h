// What SALVAR checks before a registration screen stores its fields: each
// check gives the problem with an entry (empty when there is none), and
// TConferencia shows the first problem with the field's caption and puts
// the focus on that field.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace balcao::app {

class TConferencia {
 public:
  // Records `problema` for `campo` unless an earlier field already failed.
  void Campo(QWidget* campo, const QString& rotulo, const QString& problema);
  // Without problems: true. Otherwise shows "<rotulo>: <problema>", focuses
  // the field and returns false.
  bool Confirmar(QWidget* tela) const;

 private:
  QWidget* FCampo = nullptr;
  QString FMensagem;
};

QString ProblemaObrigatorio(const QString& texto);
// Digits only, exactly `digitos` of them (an empty text passes when not
// `obrigatorio`).
QString ProblemaDigitos(const QString& texto, int digitos, bool obrigatorio);
// Eight digits and a code of the NCM table in force today.
QString ProblemaNCM(const QString& texto);
// An empty text, "SEM GTIN" or a GTIN with its right check digit.
QString ProblemaGTIN(const QString& texto);
// CPF (`cnpj` false) or CNPJ by the project's validators, punctuation allowed.
QString ProblemaCpfCnpj(const QString& texto, bool cnpj, bool obrigatorio);
// State registration for the state `uf` ("ISENTO" allowed).
QString ProblemaIE(const QString& texto, const QString& uf, bool obrigatorio);
// Eight digits, with an optional "-" after the fifth.
QString ProblemaCEP(const QString& texto, bool obrigatorio);
// One of the 27 state abbreviations.
QString ProblemaUF(const QString& texto);
// A whole number from zero up to the largest the integer field holds.
QString ProblemaQuantidade(const QString& texto);
// A masked entry left half typed ("(11)1234-____").
QString ProblemaMascara(const QLineEdit* edit);

}  // namespace balcao::app
