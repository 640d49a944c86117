/*
 * Reads the holder's name, tax number and issuing authority out of a certificate's distinguished
 * names by plain text search. The name setters refresh these derived fields, and an owning list
 * holds the certificates. A name without "CN=" gives empty strings rather than an error.
 */
#include "fiscal/security/DadosCertificado.h"

#include <stdexcept>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilTexto.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

// Start of the CN value, or npos.
std::size_t InicioCN(const std::string& nome) {
  std::size_t p = nome.find("CN=");
  return p == std::string::npos ? p : p + 3;
}

}  // namespace

std::string RazaoSocialDoSubject(const std::string& subjectName) {
  std::size_t inicio = InicioCN(subjectName);
  if (inicio == std::string::npos) return {};
  // "CN=EMPRESA LTDA:123,OU=X" gives "EMPRESA LTDA"; the comma ends the name only when no colon
  // follows.
  std::size_t fim = subjectName.find(':', inicio);
  if (fim == std::string::npos) fim = subjectName.find(',', inicio);
  if (fim == std::string::npos) return subjectName.substr(inicio);
  return subjectName.substr(inicio, fim - inicio);
}

std::string CNPJDoSubject(const std::string& subjectName) {
  std::size_t inicio = InicioCN(subjectName);
  if (inicio == std::string::npos) return {};
  std::size_t doisPontos = subjectName.find(':', inicio);
  if (doisPontos == std::string::npos) return {};
  // Fourteen characters hold a whole CNPJ. After an 11-digit CPF they also take in three of what
  // follows, as in "12345678909,OU", hence the filtering before the check.
  const std::string depois = subjectName.substr(doisPontos + 1, 14);
  const std::string numero = OnlyNumber(depois);
  if (DFeUtil::ValidarCNPJ(numero) || DFeUtil::ValidarCPF(numero)) return numero;
  // An alphanumeric CNPJ has letters among its first twelve characters.
  const std::string alfanumerico = SoCaracteresCNPJ(depois);
  if (alfanumerico.size() == 14 && DFeUtil::ValidarCNPJ(alfanumerico)) return alfanumerico;
  return {};
}

std::string CertificadoraDoIssuer(const std::string& issuerName) {
  std::size_t inicio = InicioCN(issuerName);
  if (inicio == std::string::npos) return {};
  // "CN=AC EXEMPLO RFB G1,O=X" gives "AC EXEMPLO": the cut falls before "RFB" and Trim drops the
  // space left there.
  std::size_t fim = issuerName.find("RFB", inicio);
  if (fim == std::string::npos) fim = issuerName.find(',', inicio);
  if (fim == std::string::npos) return Trim(issuerName.substr(inicio));
  return Trim(issuerName.substr(inicio, fim - inicio));
}

void TDadosCertificado::SetSubjectName(const std::string& valor) {
  // An unchanged name leaves RazaoSocial and CNPJ alone, even if they were assigned directly; a
  // new one overwrites both, possibly with empty text, so a CNPJ from another source must be set
  // afterwards.
  if (valor == FSubjectName) return;
  FSubjectName = valor;
  RazaoSocial = RazaoSocialDoSubject(valor);
  CNPJ = CNPJDoSubject(valor);
}

void TDadosCertificado::SetIssuerName(const std::string& valor) {
  if (valor == FIssuerName) return;
  FIssuerName = valor;
  Certificadora = CertificadoraDoIssuer(valor);
}

void TDadosCertificado::Clear() {
  *this = TDadosCertificado();
}

TDadosCertificado& TListaCertificados::New() {
  // The vector holds pointers, so the returned reference stays valid while the list grows, until
  // Clear or the list's end.
  FItens.push_back(std::make_unique<TDadosCertificado>());
  return *FItens.back();
}

void TListaCertificados::Add(std::unique_ptr<TDadosCertificado> item) {
  // A null item is dropped, so Objects can dereference without a check.
  if (item) FItens.push_back(std::move(item));
}

TDadosCertificado& TListaCertificados::Objects(std::size_t indice) {
  // An index past the end throws std::out_of_range.
  return *FItens.at(indice);
}

const TDadosCertificado& TListaCertificados::Objects(std::size_t indice) const {
  return *FItens.at(indice);
}

}  // namespace balcao
