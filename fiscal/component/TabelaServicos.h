// The endpoint table: the web-service addresses of every authority, per
// model, state and environment, read once from the built-in text (or the
// override file beside the program) and looked up by service and version.
#pragma once

#include <functional>
#include <string>

#include "fiscal/component/IniDocument.h"
#include "fiscal/model/ConversaoIdentificacao.h"

namespace balcao {

class TConfiguracoesNFe;
class TWebServicesConf;

class TabelaServicos {
 public:
  // Version of the schema file present for a service (0 when the service has
  // no schema name); may raise when the schema folder holds none. Given the
  // service name and the wished version.
  using VersaoSchema = std::function<double(const std::string& NomeServico, double Versao)>;

  // `webServices` supplies Params, LerParams and ResourceName.
  explicit TabelaServicos(TWebServicesConf& webServices) : FWebServices(webServices) {}

  // Reads and parses the table; with ApenasSeNaoLido, only the first time.
  void LerParamsIni(bool ApenasSeNaoLido);
  bool Lido() const { return FLido; }

  // The lookup inside one section: the key "NomeServico_V" for the wished
  // version V, else the highest version not above V, else the plain key.
  // Versao receives the version found (unchanged when the section is missing).
  void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                               double& Versao, std::string& URL);
  void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                   std::string& Valor);

  // The full lookup in section ModeloDFe_UF_P|H, following "Usar"
  // redirections; raises EDFeException with the table's messages.
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                          TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                          double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction, const VersaoSchema& versaoSchema = {});
  void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                          TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                          double& Versao, std::string& URL, const VersaoSchema& versaoSchema = {});
  std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                             TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                             double VersaoBase, const VersaoSchema& versaoSchema = {});
  double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                           TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                           double VersaoBase, const VersaoSchema& versaoSchema = {});

  // The lookup of an NF-e family service after the configuration: the state
  // is SVC-AN or SVC-RS in those contingency forms, WebServices.UF
  // otherwise; the wished version is Geral.VersaoDF; the model name is
  // "NFe" or "NFCe" after Geral.ModeloDF.
  void LerServicoDeParams(const TConfiguracoesNFe& configuracoes, const std::string& NomeServico,
                          double& Versao, std::string& URL, std::string& Servico,
                          std::string& SoapAction, const VersaoSchema& versaoSchema = {});

  const IniDocument& Ini() const { return FIni; }

 private:
  void LerTresChaves(const std::string& sessao, const std::string& NomeServico, double& versao,
                     std::string& URL, std::string& Servico, std::string& SoapAction);

  TWebServicesConf& FWebServices;
  IniDocument FIni;
  bool FLido = false;
};

// A version as the table writes it: two decimals and a point ("4.00").
std::string VersaoParaTexto(double versao);

}  // namespace balcao
