// What every branch of the configuration tree shares: the link to its root,
// its name, and the way to the security facade its setters forward to.
#pragma once

#include <string>

namespace balcao {

class TConfiguracoes;
class TDFeSSL;

// The fiscal component as seen by the configuration it owns: the facade that
// receives forwarded settings and the component's model name. The component
// implements it; a tree without an owner forwards nothing.
class DonoConfiguracoes {
 public:
  // Null while the facade is not created yet.
  virtual TDFeSSL* SSLParaConfiguracao() = 0;
  // "NFe" or "NFCe" after the configured model.
  virtual std::string GetNomeModeloDFe() = 0;

 protected:
  ~DonoConfiguracoes() = default;
};

class RamoConfiguracao {
 public:
  explicit RamoConfiguracao(TConfiguracoes& configuracoes) : FConfiguracoes(configuracoes) {}
  RamoConfiguracao(const RamoConfiguracao&) = delete;
  RamoConfiguracao& operator=(const RamoConfiguracao&) = delete;
  virtual ~RamoConfiguracao() = default;

  std::string Name;  // "GeralConf", "WebServicesConf", "CertificadosConf", "ArquivosConf"
  TConfiguracoes& Configuracoes() const { return FConfiguracoes; }

 protected:
  // The facade to forward to, or null when the root has no owner (or the
  // owner has no facade yet).
  TDFeSSL* SSL() const;

 private:
  TConfiguracoes& FConfiguracoes;
};

}  // namespace balcao
