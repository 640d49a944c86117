// Certificate settings, forwarded to the security facade when they change.
#pragma once

#include <string>

#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/security/SenhaProtegida.h"

namespace balcao {

class TCertificadosConf : public RamoConfiguracao {
 public:
  explicit TCertificadosConf(TConfiguracoes& configuracoes) : RamoConfiguracao(configuracoes) {}
  virtual void Assign(const TCertificadosConf& source);

  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& valor);
  const std::string& DadosPFX() const { return FDadosPFX; }  // PKCS#12 bytes
  void SetDadosPFX(const std::string& valor);
  // Stored without blanks, in upper case.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& valor);
  // Held scrambled; reading returns the clear text.
  std::string Senha() const { return FSenha.Get(); }
  void SetSenha(const std::string& valor);

  bool VerificarValidade = true;

 private:
  std::string FArquivoPFX;
  std::string FDadosPFX;
  std::string FNumeroSerie;
  TSenhaProtegida FSenha;
};

}  // namespace balcao
