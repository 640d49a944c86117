#pragma once
// The authority's NF-e 4.00 web services as the simulator answers them:
// the SOAP 1.2 envelope, the checks of the message and of each document,
// and the answer of each service. The HTTP side lives in Servidor.

#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "simulador/Base.h"
#include "simulador/Cenario.h"
#include "simulador/Certificados.h"
#include "simulador/Xml.h"

namespace balcao::sim {

struct Configuracao {
  int tpAmb = 2;                   // environment served: 1 production, 2 homologation
  int cUF = 0;                     // state served; 0 serves every state
  int tempoProcessamento = 2;      // seconds an asynchronous lot stays "in processing"
  int prazoCancelamentoNFCe = 30;  // minutes after authorization
  int atrasoMaximoNFCe = 5;        // minutes between dhEmi and reception (704)
  // CSCs known to the server: CNPJ -> (CSC id -> CSC); a QR hash is checked
  // only for an emitter listed here.
  std::map<std::string, std::map<int, std::string>> cscs;
};

struct Chamada {
  std::string caminho;          // HTTP path, e.g. /ws/NFeAutorizacao4.asmx
  std::string contentType;      // Content-Type header
  std::string corpo;            // the request body
  std::string cnpjTransmissor;  // CNPJ of the client certificate, may be empty
};

struct Resposta {
  int status = 200;
  std::string contentType = "application/soap+xml; charset=utf-8";
  std::string corpo;
  // For the log line.
  std::string servico = "-";
  std::string referencia = "-";  // access key or receipt
  int cStat = 0;
  // Fault on demand: what the server does besides answering.
  Falha falha;
};

// The SOAP 1.2 fault of an internal error, with its reason.
Resposta FalhaInterna(const std::string& motivo);

class Simulador {
 public:
  Simulador(Configuracao config, Esquemas& esquemas, Base& base, const IdentidadeServidor& id,
            Cenario& cenario);
  Resposta Atender(const Chamada& chamada);

  struct Servico;  // one row of the service table

 private:
  static const Servico* ServicoDoCaminho(const std::string& caminho);
  struct Mensagem;
  Resposta Despachar(const Servico& servico, const Chamada& chamada, DocXml& mensagem);
  std::string Status(Mensagem& m);
  std::string Autorizacao(Mensagem& m);
  std::string RetAutorizacao(Mensagem& m);
  std::string Consulta(Mensagem& m);
  std::string Evento(Mensagem& m);
  std::string Inutilizacao(Mensagem& m);

  // The protNFe of one document of a lot (authorized, or its rejection).
  std::string ProcessarNFe(xmlNode* nfe, std::int64_t agora, std::string& chave);
  int ConferirNFe(xmlNode* raiz, std::int64_t agora, std::string& digVal, std::string& detalhe);
  // The QR code of an NFC-e against the document; `certificado` (DER) the
  // one of its signature. 0 when it holds; `detalhe` names a differing
  // parameter.
  int ConferirQRCode(xmlNode* raiz, const std::string& certificado, std::string& detalhe);
  int ConferirQRCode300(xmlNode* inf, const std::vector<std::string>& partes,
                        const std::string& parametros, const std::string& certificado,
                        std::string& detalhe);
  std::string AssinarRegistro(const std::string& xml);
  std::string Cabecalho(int cUF, int cStat, const std::string& xMotivo, std::int64_t agora);

  Configuracao FConfig;
  Esquemas& FEsquemas;
  Base& FBase;
  const IdentidadeServidor& FId;
  Cenario& FCenario;
};

}  // namespace balcao::sim
