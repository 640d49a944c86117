/*
 * Each setter keeps a changed value and passes it to the security facade, while an unchanged one
 * stops before the facade is touched. Assign goes through the same setters, so copying settings
 * updates the facade too. With no facade the value is only kept, and TComponenteDFe::Criar hands
 * it over later.
 */
#include "fiscal/component/CertificadosConf.h"

#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao {

void TCertificadosConf::SetArquivoPFX(const std::string& valor) {
  if (valor == FArquivoPFX) return;
  FArquivoPFX = valor;
  if (TDFeSSL* ssl = SSL()) ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetDadosPFX(const std::string& valor) {
  if (valor == FDadosPFX) return;
  FDadosPFX = valor;
  if (TDFeSSL* ssl = SSL()) ssl->SetDadosPFX(valor);
}

void TCertificadosConf::SetNumeroSerie(const std::string& valor) {
  if (valor == FNumeroSerie) return;
  // "ab 12" is kept as "AB12", and the facade gets that form, not the input.
  FNumeroSerie = Trim(UpperCase(ReplaceAll(valor, " ", "")));
  if (TDFeSSL* ssl = SSL()) ssl->SetNumeroSerie(FNumeroSerie);
}

void TCertificadosConf::SetSenha(const std::string& valor) {
  if (!FSenha.Set(valor)) return;
  if (TDFeSSL* ssl = SSL()) ssl->SetSenha(valor);
}

void TCertificadosConf::Assign(const TCertificadosConf& source) {
  SetArquivoPFX(source.ArquivoPFX());
  SetDadosPFX(source.DadosPFX());
  SetNumeroSerie(source.NumeroSerie());
  SetSenha(source.Senha());
  VerificarValidade = source.VerificarValidade;
}

}  // namespace balcao
