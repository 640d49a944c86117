// Helpers of the web-service suites: a component configured as the shop
// runs it, whose sends are answered by a function of the test (through the
// OnTransmit hook), and the SOAP answers the authority gives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/support/AmbienteTeste.h"
#include "fiscal/component/support/DocumentoTeste.h"
#include "fiscal/webservices/ComponenteNFeCompleto.h"

namespace balcao::teste {

// One request as the transport saw it.
struct Pedido {
  std::string envelope;
  std::string url;
  std::string soapAction;
};

// The body's answer element wrapped as the 4.00 services answer.
inline std::string EnvelopeResposta(const std::string& servico, const std::string& corpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg "
         "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
         servico + "\">" + corpo + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

inline std::string ProtNFe(const std::string& chave, int cStat, const std::string& xMotivo,
                           const std::string& digVal,
                           const std::string& nProt = "135240000000001") {
  return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</"
         "verAplic><chNFe>" +
         chave + "</chNFe><dhRecbto>2024-03-15T10:30:05-03:00</dhRecbto>" +
         (cStat == 100 ? "<nProt>" + nProt + "</nProt>" : std::string()) + "<digVal>" + digVal +
         "</digVal><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo></infProt></protNFe>";
}

inline std::string RetEnviNFeSincrono(const std::string& protNFe, int cStat = 104) {
  return "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</"
         "tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>" +
         std::to_string(cStat) +
         "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:30:05-03:"
         "00</dhRecbto>" +
         protNFe + "</retEnviNFe>";
}

inline std::string RetConsSitNFe(int cStat, const std::string& xMotivo, const std::string& chave,
                                 const std::string& protNFe) {
  return "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</"
         "tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>" +
         std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo +
         "</xMotivo><cUF>35</cUF><dhRecbto>2024-03-15T10:31:00-03:00</dhRecbto><chNFe>" + chave +
         "</chNFe>" + protNFe + "</retConsSitNFe>";
}

// The answer of the event service registering one cancellation of `chave`.
inline std::string RetEnvEvento(const std::string& chave, int cStat, int idLote) {
  return EnvelopeResposta(
      "NFeRecepcaoEvento4",
      "<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>" +
          std::to_string(idLote) +
          "</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>128</"
          "cStat><xMotivo>Lote de Evento Processado</xMotivo><retEvento "
          "versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</"
          "cOrgao><cStat>" +
          std::to_string(cStat) +
          "</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>" + chave +
          "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</"
          "xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-03-15T11:00:05-03:00</"
          "dhRegEvento><nProt>135240000000002</nProt></infEvento></retEvento></retEnvEvento>");
}

// The voiding service's answer: numbers 10 to 12 of series 1 voided.
inline std::string RetInutNFeHomologada() {
  return EnvelopeResposta(
      "NFeInutilizacao4",
      "<retInutNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><tpAmb>2"
      "</tpAmb><verAplic>SP</verAplic><cStat>102</cStat><xMotivo>Inutilização de número "
      "homologado</xMotivo><cUF>35</cUF><ano>24</ano><CNPJ>06157250000116</CNPJ><mod>65</"
      "mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin><dhRecbto>2024-03-15T11:00:05-"
      "03:00</dhRecbto><nProt>135240000000003</nProt></infInut></retInutNFe>");
}

// A component of the shop with its folders under a temporary program folder
// and a transport that records each request and asks `responder`.
class ComponenteComAutoridade {
 public:
  using Responder = std::function<std::string(const Pedido&, int& http, int& interno)>;

  ComponenteComAutoridade() {
    ConfigurarComoLoja(c, pasta.Caminho());
    c.Configuracoes().WebServices().AguardarConsultaRet = 0;
    c.Configuracoes().Certificados().VerificarValidade = false;
    c.OnTransmit = [this](const std::string& dados, const std::string& url, const std::string& acao,
                          const std::string&, std::string& retorno, int& http, int& interno) {
      pedidos.push_back({dados, url, acao});
      http = 200;
      retorno = responder ? responder(pedidos.back(), http, interno) : std::string();
    };
  }

  NotaFiscal& VendaAssinada(int nNF = 101) {
    NotaFiscal& nota = c.NotasFiscais().Add();
    PreencherVenda(nota.NFe(), nNF);
    nota.Assinar();
    return nota;
  }

  // How many requests went to a service whose action holds `parte`.
  int Pedidos(const std::string& parte) const {
    int n = 0;
    for (const Pedido& p : pedidos) n += p.soapAction.find(parte) != std::string::npos;
    return n;
  }

  PastaPrograma pasta;
  TComponenteNFeCompleto c;
  TWebServices& ws = c.WebServices();
  std::vector<Pedido> pedidos;
  Responder responder;
};

}  // namespace balcao::teste
