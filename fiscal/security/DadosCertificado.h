#pragma once
// Data of one certificate and an owning list of them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/DateTime.h"
#include "fiscal/security/DFeSSLTipos.h"

namespace balcao {

class TDadosCertificado {
 public:
  // Every byte of the serial, most significant first, two upper-case hex digits each.
  std::string NumeroSerie;
  // SHA-1 of the DER encoding, upper-case hex.
  std::string ThumbPrint;
  // Derived from the subject's CN (holder name before the ":").
  std::string RazaoSocial;
  // Holder's CNPJ (or CPF) from the CN, else from the ICP-Brasil other-names.
  std::string CNPJ;
  // Derived from the issuer's CN.
  std::string Certificadora;
  TDateTime DataVenc = 0;  // not-after, as written in the certificate (UTC)
  TSSLTipoCertificado Tipo = TSSLTipoCertificado::tpcDesconhecido;
  std::string DER64base;  // Base64 of the DER encoding, one line

  const std::string& SubjectName() const { return FSubjectName; }
  // A new value also sets RazaoSocial and CNPJ.
  void SetSubjectName(const std::string& valor);
  const std::string& IssuerName() const { return FIssuerName; }
  // A new value also sets Certificadora.
  void SetIssuerName(const std::string& valor);

  void Clear();

 private:
  std::string FSubjectName;
  std::string FIssuerName;
};

// The derivations from the distinguished names, on their own.
std::string RazaoSocialDoSubject(const std::string& subjectName);
std::string CNPJDoSubject(const std::string& subjectName);
std::string CertificadoraDoIssuer(const std::string& issuerName);

class TListaCertificados {
 public:
  TDadosCertificado& New();
  void Add(std::unique_ptr<TDadosCertificado> item);
  TDadosCertificado& Objects(std::size_t indice);
  const TDadosCertificado& Objects(std::size_t indice) const;
  std::size_t Count() const { return FItens.size(); }
  void Clear() { FItens.clear(); }

 private:
  std::vector<std::unique_ptr<TDadosCertificado>> FItens;
};

}  // namespace balcao
