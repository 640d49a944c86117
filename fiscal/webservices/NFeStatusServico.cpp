/*
 * Asks the authority whether its service is running and turns the answer into fields, a message
 * and a log text. DefinirDadosMsg has a TConsStatServ write the query from the configured
 * environment and state; TratarResposta has a TRetConsStatServ read the reply and copies its
 * values to the service. Along the way it may correct the receipt time by an hour and may change
 * the configured wait before polling, which affects other services that share the configuration.
 */
#include "fiscal/webservices/NFeStatusServico.h"

#include <cmath>
#include <cstdio>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/webservices/LeituraCampos.h"
#include "fiscal/xml/ProcNFeW.h"

namespace balcao {

bool TConsStatServ::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  // Alerts of an earlier run would make this one return false, so both buffers are emptied first.
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo(std::string("consStatServ xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao +
                 "\"");
  Gerador.wCampo(TTipoCampo::tcStr, "FP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb),
                 "Identificação do Ambiente");
  Gerador.wCampo(TTipoCampo::tcInt, "FP04", "cUF", 2, 2, 1, cUF,
                 "Código do UF (Unidade da Federação)");
  Gerador.wCampo(TTipoCampo::tcStr, "FP05", "xServ", 6, 6, 1, "STATUS", "Descrição do serviço");
  Gerador.wGrupo("/consStatServ");
  return Gerador.ListaDeAlertas.empty();
}

// The query has no identifier of its own, so the name comes from the current date and time:
// fourteen digits, down to the second.
std::string TConsStatServ::ObterNomeArquivo() const {
  return FormatDateTimeBr(Now(), "YYYYMMDDhhnnss") + "-ped-sta.xml";
}

// Without the answer group it returns false and changes no field. When a later read throws it also
// returns false, but the fields already read keep their new values.
bool TRetConsStatServ::LerXml() {
  using namespace leitura;
  try {
    // The extraction is needed for more than the test: it places the reader on the group that the
    // reads below use.
    if (Leitor.rExtrai(1, "retConsStatServ").empty()) return false;
    versao = Leitor.rAtributo("versao", "retConsStatServ").AsString();
    tpAmb = Ambiente(Leitor);
    verAplic = Texto(Leitor, "verAplic");
    cStat = Inteiro(Leitor, "cStat");
    xMotivo = Texto(Leitor, "xMotivo");
    cUF = Inteiro(Leitor, "cUF");
    dhRecbto = DataHora(Leitor, "dhRecbto");
    tMed = Inteiro(Leitor, "tMed");
    dhRetorno = DataHora(Leitor, "dhRetorno");
    xObs = Texto(Leitor, "xObs");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TNFeStatusServico::Clear() {
  TNFeWebService::Clear();
  Status = TStatusNFe::stNFeStatusServico;
  Layout = TLayOut::LayNfeStatusServico;
  ArqEnv = "ped-sta";
  ArqResp = "sta";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  xObs.clear();
  cStat = 0;
  dhRecbto = 0;
  TMed = 0;
  dhRetorno = 0;
  // Until an answer arrives, environment and state show the configured ones.
  tpAmb = Configuracoes().WebServices().Ambiente;
  cUF = Configuracoes().WebServices().UFCodigo();
}

void TNFeStatusServico::DefinirServicoEAction() {
  DefinirNomes("NFeStatusServico4", "nfeStatusServicoNF");
}

void TNFeStatusServico::DefinirDadosMsg() {
  TConsStatServ pedido;
  pedido.tpAmb = Configuracoes().WebServices().Ambiente;
  pedido.cUF = Configuracoes().WebServices().UFCodigo();
  pedido.Versao = VersaoServico;
  // Must precede GerarXML, which writes with these options.
  AjustarOpcoes(pedido.Gerador.Opcoes);
  pedido.GerarXML();
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TNFeStatusServico::TratarResposta() {
  RetWS = ExtrairRetornoWS(
      RetornoWS, {"nfeStatusServicoNF2Result", "NfeStatusServicoNFResult", "nfeResultMsg"});
  VerificarSemResposta();

  TRetConsStatServ resposta;
  resposta.Leitor.Arquivo = DecodificarRetornoWS(RetWS);
  resposta.LerXml();

  versao = resposta.versao;
  tpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  xMotivo = resposta.xMotivo;
  cUF = resposta.cUF;

  // The shared virtual authority stamps its answers an hour ahead outside
  // daylight saving.
  dhRecbto = resposta.dhRecbto;
  // A receipt time of 0 means none was read, so it is left alone. Both sides are lowered because
  // host names ignore case.
  if (resposta.dhRecbto != 0 && LowerCase(URL).find(LowerCase(HostSVRS)) != std::string::npos) {
    // Dates count in days, so the difference times 24 and 60 is in minutes. An answer stamped
    // 13:00 and read at 12:01 differs by 59, which is above 50, and becomes 12:00; one that
    // differs by 5 minutes stays as it is.
    const double minutos = std::fabs(Now() - resposta.dhRecbto) * 24 * 60;
    if (std::floor(minutos) > 50 && !IsHorarioDeVerao(CUFtoUF(resposta.cUF), resposta.dhRecbto)) {
      // One hour is 1/24 of a day.
      dhRecbto = resposta.dhRecbto - 1.0 / 24;
    }
  }
  TMed = resposta.tMed;
  dhRetorno = resposta.dhRetorno;
  xObs = resposta.xObs;
  // The line break is added even when there is no observation.
  Msg = xMotivo + kCRLF + xObs;

  // When enabled, the answered average time replaces the configured wait, scaled by 1000: a tMed
  // of 2 becomes 2000. The new value outlasts this call.
  if (Configuracoes().WebServices().AjustaAguardaConsultaRet) {
    Configuracoes().WebServices().AguardarConsultaRet = TMed * 1000;
  }
  // Other codes still leave all fields filled, so a caller can show why the service is not
  // available.
  return cStat == 107;
}

// The text is limited to 2047 bytes; the observation stands last, so it is the first to be cut.
std::string TNFeStatusServico::GerarMsgLog() {
  char texto[2048];
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nAmbiente: %s\r\nVersão Aplicativo: %s \r\nStatus Código: "
                "%s\r\nStatus Descrição: %s\r\nUF: %s\r\nRecebimento: %s\r\nTempo Médio: "
                "%s\r\nRetorno: %s\r\nObservação: %s\r\n",
                versao.c_str(), TpAmbToStr(tpAmb).c_str(), verAplic.c_str(),
                std::to_string(cStat).c_str(), xMotivo.c_str(), CUFtoUF(cUF).c_str(),
                DataHoraLog(dhRecbto).c_str(), std::to_string(TMed).c_str(),
                DataHoraLog(dhRetorno).c_str(), xObs.c_str());
  return texto;
}

// The exception is ignored on purpose of a fixed text: its details do not appear in this message.
std::string TNFeStatusServico::GerarMsgErro(const std::exception&) {
  return "WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.";
}

}  // namespace balcao
