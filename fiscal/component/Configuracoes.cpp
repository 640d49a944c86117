/*
 * Builds the configuration tree and copies one tree into another. The four branches come from
 * virtual factories, which lets a derived root put its own branch types behind the base pointers.
 * The branch accessors dereference those pointers unchecked, so CriarRamos must run before the
 * first of them is used.
 */
#include "fiscal/component/Configuracoes.h"

namespace balcao {

TConfiguracoes::TConfiguracoes(DonoConfiguracoes* owner) : FOwner(owner) {
  CriarRamos();
}

// Leaves the four branches null; the derived constructor has to call CriarRamos itself.
TConfiguracoes::TConfiguracoes(DonoConfiguracoes* owner, SemRamos) : FOwner(owner) {}

TConfiguracoes::~TConfiguracoes() = default;

void TConfiguracoes::CriarRamos() {
  FGeral = CreateGeralConf();
  FGeral->Name = "GeralConf";
  FWebServices = CreateWebServicesConf();
  FWebServices->Name = "WebServicesConf";
  FCertificados = CreateCertificadosConf();
  FCertificados->Name = "CertificadosConf";
  FArquivos = CreateArquivosConf();
  FArquivos->Name = "ArquivosConf";
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() {
  return std::make_unique<TGeralConf>(*this);
}

std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConf>(*this);
}

std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf() {
  return std::make_unique<TCertificadosConf>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() {
  return std::make_unique<TArquivosConf>(*this);
}

void TConfiguracoes::Assign(const TConfiguracoes& source) {
  // The branch's Assign is virtual, so an NF-e tree also takes over its NF-e settings here.
  Geral().Assign(source.Geral());
  WebServices().Assign(source.WebServices());
  Certificados().Assign(source.Certificados());
  Arquivos().Assign(source.Arquivos());
}

TConfiguracoesNFe::TConfiguracoesNFe(DonoConfiguracoes* owner) : TConfiguracoes(owner, SemRamos{}) {
  // A virtual call made in the base constructor would reach the base factories. Called here, it
  // creates TGeralConfNFe and TArquivosConfNFe, which the static_casts in Geral() and Arquivos()
  // rely on.
  CriarRamos();
  SessaoIni = "NFe";
  WebServices().ResourceName = "NFeServicos";
}

std::unique_ptr<TGeralConf> TConfiguracoesNFe::CreateGeralConf() {
  return std::make_unique<TGeralConfNFe>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CreateArquivosConf() {
  return std::make_unique<TArquivosConfNFe>(*this);
}

}  // namespace balcao
