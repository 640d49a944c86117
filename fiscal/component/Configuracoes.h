// The configuration tree of the fiscal component: a root with four
// branches (general, web services, certificates, files). Settings that the
// security facade also holds are forwarded to it as they are set.
#pragma once

#include <memory>
#include <string>

#include "fiscal/component/ArquivosConf.h"
#include "fiscal/component/CertificadosConf.h"
#include "fiscal/component/GeralConf.h"
#include "fiscal/component/RamoConfiguracao.h"
#include "fiscal/component/WebServicesConf.h"

namespace balcao {

class TConfiguracoes {
 public:
  // `owner` is the component that owns the tree, or null (nothing is
  // forwarded then).
  explicit TConfiguracoes(DonoConfiguracoes* owner);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  DonoConfiguracoes* Owner() const { return FOwner; }

  TGeralConf& Geral() const { return *FGeral; }
  TWebServicesConf& WebServices() const { return *FWebServices; }
  TCertificadosConf& Certificados() const { return *FCertificados; }
  TArquivosConf& Arquivos() const { return *FArquivos; }
  std::string SessaoIni;

  // Copies every setting of the four branches through their setters.
  virtual void Assign(const TConfiguracoes& source);

 protected:
  struct SemRamos {};
  // For derived roots: the branches are created by CriarRamos(), called from
  // the derived constructor so that its factories are the ones used.
  TConfiguracoes(DonoConfiguracoes* owner, SemRamos);
  void CriarRamos();

  virtual std::unique_ptr<TGeralConf> CreateGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();

 private:
  DonoConfiguracoes* FOwner;
  std::unique_ptr<TGeralConf> FGeral;
  std::unique_ptr<TWebServicesConf> FWebServices;
  std::unique_ptr<TCertificadosConf> FCertificados;
  std::unique_ptr<TArquivosConf> FArquivos;
};

class TConfiguracoesNFe : public TConfiguracoes {
 public:
  explicit TConfiguracoesNFe(DonoConfiguracoes* owner);

  TGeralConfNFe& Geral() const { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
  TArquivosConfNFe& Arquivos() const {
    return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos());
  }

 protected:
  std::unique_ptr<TGeralConf> CreateGeralConf() override;
  std::unique_ptr<TArquivosConf> CreateArquivosConf() override;
};

}  // namespace balcao
