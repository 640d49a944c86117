/*
 * Stores the web-service settings, passes connection settings on to the TLS facade when there is
 * one, and loads the text of the endpoint table. The setters that forward share one pattern: skip
 * an equal value, store, then forward. Assign goes through those setters, so copying a
 * configuration also updates the facade of the target.
 */
#include "fiscal/component/WebServicesConf.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscal/component/ArquivosConf.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/IniDocument.h"
#include "fiscal/component/Recursos.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/DFeSSL.h"

namespace balcao {

void TWebServicesConf::SetUF(const std::string& valor) {
  // UFparaCodigo also knows "EX" (abroad), which is no state of an emitter.
  int codigo = valor == UpperCase(valor) ? UFparaCodigo(valor) : 0;
  // Abbreviation and code change together or not at all, so they stay in step; "sp" is refused
  // because it differs from its upper-case form.
  if (codigo <= 0) return;
  FUF = valor;
  FUFCodigo = codigo;
}

int TWebServicesConf::AmbienteCodigo() const {
  return Ambiente == TTipoAmbiente::taProducao ? 1 : 2;
}

// A value set while SSL() is null is just stored. Setting the same value again later returns early
// and does not forward it.
void TWebServicesConf::SetProxyHost(const std::string& valor) {
  if (valor == FProxyHost) return;
  FProxyHost = valor;
  if (TDFeSSL* ssl = SSL()) ssl->ProxyHost = valor;
}

void TWebServicesConf::SetProxyPort(const std::string& valor) {
  if (valor == FProxyPort) return;
  FProxyPort = valor;
  if (TDFeSSL* ssl = SSL()) ssl->ProxyPort = valor;
}

void TWebServicesConf::SetProxyUser(const std::string& valor) {
  if (valor == FProxyUser) return;
  FProxyUser = valor;
  if (TDFeSSL* ssl = SSL()) ssl->ProxyUser = valor;
}

void TWebServicesConf::SetProxyPass(const std::string& valor) {
  if (valor == FProxyPass) return;
  FProxyPass = valor;
  if (TDFeSSL* ssl = SSL()) ssl->ProxyPass = valor;
}

void TWebServicesConf::SetTimeOut(int valor) {
  if (valor == FTimeOut) return;
  FTimeOut = valor;
  if (TDFeSSL* ssl = SSL()) ssl->TimeOut = valor;
}

void TWebServicesConf::SetTimeOutPorThread(bool valor) {
  if (valor == FTimeOutPorThread) return;
  FTimeOutPorThread = valor;
  if (TDFeSSL* ssl = SSL()) ssl->TimeOutPorThread = valor;
}

void TWebServicesConf::SetSSLType(TSSLType valor) {
  if (valor == FSSLType) return;
  FSSLType = valor;
  if (TDFeSSL* ssl = SSL()) ssl->SSLType = valor;
}

void TWebServicesConf::SetPastaCertificadosRaiz(const std::string& valor) {
  if (valor == FPastaCertificadosRaiz) return;
  FPastaCertificadosRaiz = valor;
  if (TDFeSSL* ssl = SSL()) ssl->PastaCertificadosRaiz = valor;
}

void TWebServicesConf::LerParams() {
  std::string texto;
  const std::string arquivo = Configuracoes().Arquivos().IniServicos();
  std::error_code ec;
  // The error_code overload keeps a failing file query from throwing; the built-in table is used
  // instead. An override file replaces the whole table and is not merged with it.
  if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream conteudo;
    conteudo << in.rdbuf();
    // A file that exists but cannot be opened sets the fail bit and raises an error here, so the
    // built-in table does not silently take its place.
    if (!in.good() && !in.eof()) {
      throw EDFeException("Erro ao ler o arquivo " + arquivo);
    }
    texto = conteudo.str();
  } else {
    texto = LerRecurso(ResourceName);
  }
  Params = SplitLines(texto);
}

void TWebServicesConf::Assign(const TWebServicesConf& source) {
  SetUF(source.UF());
  Ambiente = source.Ambiente;
  Visualizar = source.Visualizar;
  SetProxyHost(source.ProxyHost());
  SetProxyPort(source.ProxyPort());
  SetProxyUser(source.ProxyUser());
  SetProxyPass(source.ProxyPass());
  SetTimeOut(source.TimeOut());
  SetTimeOutPorThread(source.TimeOutPorThread());
  SetSSLType(source.SSLType());
  SetPastaCertificadosRaiz(source.PastaCertificadosRaiz());
  AguardarConsultaRet = source.AguardarConsultaRet;
  SetTentativas(source.Tentativas());
  SetIntervaloTentativas(source.IntervaloTentativas());
  AjustaAguardaConsultaRet = source.AjustaAguardaConsultaRet;
  Salvar = source.Salvar;
  QuebradeLinha = source.QuebradeLinha;
  ResourceName = source.ResourceName;
  // The table text comes along with the settings. A TabelaServicos that has already parsed its
  // text keeps the old entries until LerParamsIni(false) is called.
  Params = source.Params;
  TimeZoneConf.Assign(source.TimeZoneConf);
}

}  // namespace balcao
