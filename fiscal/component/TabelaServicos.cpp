/*
 * Finds the address, service name and SOAP action of a web service in an INI table that is parsed
 * on first use. The overloads of LerServicoDeParams end in the one that builds a section name,
 * looks the service up there and follows redirections until a section yields a URL. The version
 * travels by reference: it goes in as the wished version and comes out as the one to use, so the
 * order of the lookups matters.
 */
#include "fiscal/component/TabelaServicos.h"

#include <vector>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/ConversaoTabela.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilNumeros.h"

namespace balcao {

namespace {

const char kAspas = '"';

std::string Entre(const std::string& texto) {
  return kAspas + texto + kAspas;
}

}  // namespace

std::string VersaoParaTexto(double versao) {
  return FormatarComMascara(versao, "0.00", '.', ',');
}

// Text already in Params is parsed again, not fetched again, even when ApenasSeNaoLido is false; a
// fresh read of the source needs Params emptied first. FLido is set last, so an exception on the
// way leaves the table marked as unread.
void TabelaServicos::LerParamsIni(bool ApenasSeNaoLido) {
  if (ApenasSeNaoLido && FLido) return;
  if (FWebServices.Params.empty()) FWebServices.LerParams();
  FIni.Parse(FWebServices.Params);
  FLido = true;
}

void TabelaServicos::LerServicoChaveDeParams(const std::string& NomeSessao,
                                             const std::string& NomeServico, double& Versao,
                                             std::string& URL) {
  // Cleared before the section test, so a missing section gives an empty URL, which the
  // redirection loop relies on.
  URL.clear();
  LerParamsIni(true);
  if (!FIni.SectionExists(NomeSessao)) return;

  const std::string base = NomeServico + "_";
  double versaoAchada = 0;
  std::string chaveEscolhida;
  if (!FIni.ReadString(NomeSessao, base + VersaoParaTexto(Versao)).empty()) {
    versaoAchada = Versao;
    chaveEscolhida = base + VersaoParaTexto(Versao);
  } else {
    // The highest version not above the wished one; the first of equals wins.
    for (const IniDocument::Entry& entrada : FIni.Keys(NomeSessao)) {
      const std::string& chave = entrada.first;
      if (!chave.starts_with(base)) continue;
      // A suffix that is not a number counts as version 0 and is never chosen. With 4.00 wished
      // and keys ending in _3.10, _2.00 and _5.00, the choice is _3.10.
      double versaoChave = StringToFloatDef(chave.substr(base.size()), 0);
      if (versaoChave > versaoAchada && versaoChave <= Versao) {
        versaoAchada = versaoChave;
        chaveEscolhida = chave;
      }
    }
  }

  // Becomes 0 when no versioned key fits; the plain key is then read, and callers take 0 as "no
  // version known".
  Versao = versaoAchada;
  URL = FIni.ReadString(NomeSessao, versaoAchada == 0 ? NomeServico : chaveEscolhida);
}

void TabelaServicos::LerDeParams(const std::string& NomeSessao, const std::string& NomeServico,
                                 double& Versao, std::string& Valor) {
  LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, Valor);
}

// The "WSDL" and "SoapAction" entries name further sections, not values. The version found for the
// URL is the wished one for the WSDL section, and that result is the wished one for the SOAP
// action, so a later step can lower it: a URL at 4.00 with a WSDL key at 3.10 leaves 3.10.
void TabelaServicos::LerTresChaves(const std::string& sessao, const std::string& NomeServico,
                                   double& versao, std::string& URL, std::string& Servico,
                                   std::string& SoapAction) {
  LerServicoChaveDeParams(sessao, NomeServico, versao, URL);
  Servico.clear();
  SoapAction.clear();
  const std::string sessaoWSDL = FIni.ReadString(sessao, "WSDL");
  if (!sessaoWSDL.empty()) LerDeParams(sessaoWSDL, NomeServico, versao, Servico);
  const std::string sessaoSoap = FIni.ReadString(sessao, "SoapAction");
  if (!sessaoSoap.empty()) LerDeParams(sessaoSoap, NomeServico, versao, SoapAction);
}

void TabelaServicos::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                        TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                        double& Versao, std::string& URL, std::string& Servico,
                                        std::string& SoapAction, const VersaoSchema& versaoSchema) {
  if (ModeloDFe.empty()) throw EDFeException("ModeloDFe não pode ser vazio");
  if (UF.empty()) throw EDFeException("UF não pode ser vazia");

  std::string sessao =
      ModeloDFe + "_" + UF + "_" + (TipoAmbiente == TTipoAmbiente::taHomologacao ? "H" : "P");
  // Works on a copy, because Versao must keep the wished version for restarts after a redirection
  // and for versaoSchema.
  double versao = Versao;
  LerTresChaves(sessao, NomeServico, versao, URL, Servico, SoapAction);

  std::vector<std::string> visitadas;
  const std::string& arquivo = FWebServices.ResourceName;
  while (URL.empty()) {
    for (const std::string& v : visitadas) {
      // Without this test, two sections whose "Usar" entries name each other would loop forever.
      if (detail::IgualSemCaixa(v, sessao)) {
        throw EDFeException("Redirecionamento circular detectado: Sessão " + Entre(sessao) +
                            " no arquivo " + Entre(arquivo));
      }
    }
    visitadas.push_back(sessao);
    if (!FIni.SectionExists(sessao)) {
      throw EDFeException("Sessão " + Entre(sessao) + ", não encontrada no arquivo " +
                          Entre(arquivo));
    }
    const std::string usar = FIni.ReadString(sessao, "Usar");
    if (usar.empty()) {
      throw EDFeException("URL para o serviço " + Entre(NomeServico) +
                          " não encontrada na sessão " + Entre(sessao) + " no arquivo " +
                          Entre(arquivo));
    }
    sessao = usar;
    // The failed lookup may have set the copy to 0, so the next section starts again from the
    // wished version.
    versao = Versao;
    LerTresChaves(sessao, NomeServico, versao, URL, Servico, SoapAction);
  }

  if (versaoSchema) {
    // A positive schema version replaces the one from the table; 0 keeps the table's.
    double versaoDoSchema = versaoSchema(NomeServico, Versao);
    if (versaoDoSchema > 0) versao = versaoDoSchema;
  }
  if (versao > 0) Versao = versao;
}

void TabelaServicos::LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                        TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                        double& Versao, std::string& URL,
                                        const VersaoSchema& versaoSchema) {
  std::string servico, soapAction;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction,
                     versaoSchema);
}

std::string TabelaServicos::LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                           TTipoAmbiente TipoAmbiente,
                                           const std::string& NomeServico, double VersaoBase,
                                           const VersaoSchema& versaoSchema) {
  std::string URL;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, URL, versaoSchema);
  return URL;
}

double TabelaServicos::LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                         TTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                         double VersaoBase, const VersaoSchema& versaoSchema) {
  std::string URL;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, URL, versaoSchema);
  // The parameter is a by-value copy that the lookup has overwritten, so this is the version
  // found. A service without a URL raises an exception even though the URL is not returned.
  return VersaoBase;
}

void TabelaServicos::LerServicoDeParams(const TConfiguracoesNFe& configuracoes,
                                        const std::string& NomeServico, double& Versao,
                                        std::string& URL, std::string& Servico,
                                        std::string& SoapAction, const VersaoSchema& versaoSchema) {
  const TGeralConfNFe& geral = configuracoes.Geral();
  std::string UF = configuracoes.WebServices().UF();
  if (geral.FormaEmissao == TTipoEmissao::teSVCAN) UF = "SVC-AN";
  if (geral.FormaEmissao == TTipoEmissao::teSVCRS) UF = "SVC-RS";
  // The value passed in is ignored. State, environment and version come from configuracoes, while
  // the table text comes from FWebServices.
  Versao = VersaoDFToDbl(geral.VersaoDF);
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  LerServicoDeParams(ModeloDFToPrefixo(geral.ModeloDF()), UF, configuracoes.WebServices().Ambiente,
                     NomeServico, Versao, URL, Servico, SoapAction, versaoSchema);
}

}  // namespace balcao
