// Web-service settings: state and environment of the authority, waits and
// retries, proxy, time-out and TLS (forwarded to the facade), and the
// endpoint table's text.
#pragma once

#include <string>
#include <vector>

#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/security/DFeSSLTipos.h"

namespace balcao {

class TWebServicesConf : public RamoConfiguracao {
 public:
  explicit TWebServicesConf(TConfiguracoes& configuracoes) : RamoConfiguracao(configuracoes) {}
  virtual void Assign(const TWebServicesConf& source);

  // One of the 27 state abbreviations (exact letter case); anything else is
  // ignored and UF and UFCodigo keep their values.
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& valor);
  int UFCodigo() const { return FUFCodigo; }

  TTipoAmbiente Ambiente = TTipoAmbiente::taHomologacao;
  int AmbienteCodigo() const;  // 1 production, 2 homologation

  bool Visualizar = false;

  // Proxy, time-out, TLS and trusted roots: stored and forwarded only when
  // the value changes.
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& valor);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& valor);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& valor);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& valor);
  int TimeOut() const { return FTimeOut; }  // milliseconds
  void SetTimeOut(int valor);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool valor);
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType valor);
  // Folder of extra trusted root certificates for checking the authority's
  // HTTPS server, besides the system's roots; empty for none.
  const std::string& PastaCertificadosRaiz() const { return FPastaCertificadosRaiz; }
  void SetPastaCertificadosRaiz(const std::string& valor);

  int AguardarConsultaRet = 0;  // milliseconds before the first receipt query
  // Pauses between receipt queries; 0 or less is stored as 5.
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int valor) { FTentativas = valor <= 0 ? 5 : valor; }
  // Milliseconds between receipt queries; 1000 or less is stored as 1000.
  unsigned IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(unsigned valor) {
    FIntervaloTentativas = valor <= 1000 ? 1000 : valor;
  }
  bool AjustaAguardaConsultaRet = false;
  bool Salvar = false;  // also save the SOAP envelopes
  std::string QuebradeLinha = "|";

  // Name of the built-in endpoint table and base name of its override file.
  std::string ResourceName = "DFeServicos";
  // The endpoint table's lines once read.
  std::vector<std::string> Params;
  // Fills Params from the override file Arquivos.IniServicos when it exists,
  // else from the built-in table ResourceName.
  void LerParams();

  TTimeZoneConf TimeZoneConf;

 private:
  std::string FUF = "SP";
  int FUFCodigo = 35;
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  TSSLType FSSLType = TSSLType::LT_all;
  std::string FPastaCertificadosRaiz;
  int FTentativas = 5;
  unsigned FIntervaloTentativas = 1000;
};

}  // namespace balcao
