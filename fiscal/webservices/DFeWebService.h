// The common machinery of a call to the authority's SOAP 1.2 web services:
// the fixed sequence of steps (Executar), the envelope, the hand-over to the
// security facade's HTTPS send, the unwrapping and decoding of the answer,
// the request and answer files, logging, status and error texts. Each
// service derives from TNFeWebService and fills in a few steps.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/ConversaoServicos.h"
#include "fiscal/xml/Gerador.h"

namespace balcao {

class TConfiguracoesNFe;

// Answers larger than this are refused before they are read.
inline constexpr std::size_t kTamanhoMaximoRespostaWS = 20u * 1024u * 1024u;

// The text of the first element whose name starts with one of Nomes (tried
// in order), searched as text, not parsed; also under the prefix "ns2:".
// Trimmed; empty when none is found.
std::string ExtrairRetornoWS(const std::string& RetornoWS, const std::vector<std::string>& Nomes);
// The answer as the readers take it: UTF-8 checked (bad sequences become
// U+FFFD) and the entities of escaped answers replaced by their characters.
// Refuses (EDFeException) a text above the size limit or one that carries a
// document type or entity declaration.
std::string DecodificarRetornoWS(const std::string& RetWS);
// A date-time as "DD/MM/YYYY hh:nn:ss"; empty when zero.
std::string DataHoraLog(TDateTime valor);

class TDFeWebService {
 public:
  explicit TDFeWebService(TComponenteNFe& AOwner);
  virtual ~TDFeWebService() = default;
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  virtual std::string ClassName() const = 0;

  std::string SoapVersion = "soap12";
  std::string SoapEnvelopeAtributtes;
  std::string HeaderElement = "nfeCabecMsg";
  std::string BodyElement = "nfeDadosMsg";
  std::string CabMsg;
  std::string DadosMsg;
  std::string EnvelopeSoap;
  std::string RetornoWS;
  std::string RetWS;
  std::string Msg;
  std::string URL;
  std::string VersaoServico;
  std::string ArqEnv;
  std::string ArqResp;
  std::string Servico;
  std::string SoapAction;
  std::string MimeType;

  TComponenteNFe& DFeOwner() const { return FOwner; }
  TConfiguracoesNFe& Configuracoes() const;

  // One call. The result is the service's own (the expected answer code);
  // failures raise unless the owner's log hook handles them (then false).
  virtual bool Executar();
  virtual void Clear();

 protected:
  // ---- steps, in calling order ----
  void FazerLog(const std::string& AMsg, bool Exibir);
  void GerarException(const std::string& AMsg, const std::exception* E = nullptr);
  virtual void InicializarServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void DefinirEnvelopeSoap();
  virtual void SalvarEnvio();
  virtual void EnviarDados();
  virtual bool TratarResposta();
  virtual void SalvarResposta();
  virtual void FinalizarServico();
  virtual void VerificarSemResposta();
  virtual std::string GetUrlWsd();
  virtual std::string GerarMsgLog() { return {}; }
  virtual std::string GerarMsgErro(const std::exception&) { return {}; }
  virtual std::string GerarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string GerarUFSoap();
  virtual std::string GerarPrefixoArquivo();

  // Signs AXML through the facade into DadosMsg; a failure is reported as
  // MsgErro + line break + the signer's message.
  void AssinarXML(const std::string& AXML, const std::string& docElement,
                  const std::string& infElement, const std::string& MsgErro);
  // The general and web-service settings the request writers follow.
  void AjustarOpcoes(TGeradorOpcoes& Opcoes) const;

  // Saves one exchange file through the owner (atomic write, UTF-8).
  void SalvarArquivo(const std::string& Nome, const std::string& Conteudo,
                     const std::string& Pasta = "");
  // The same for the plain request/answer logs of a call, which hold no
  // document of their own (the stored documents are written durably): they
  // do not wait for the disk.
  void SalvarRegistro(const std::string& Nome, const std::string& Conteudo);

 private:
  TComponenteNFe& FOwner;
};

class TNFeWebService : public TDFeWebService {
 public:
  explicit TNFeWebService(TComponenteNFe& AOwner);

  TStatusNFe Status = TStatusNFe::stIdle;
  TLayOut Layout = TLayOut::LayNfeStatusServico;

  void Clear() override;

 protected:
  void InicializarServico() override;
  void DefinirURL() override;
  void FinalizarServico() override;
  std::string GerarVersaoDadosSoap() override;

  // Servico and SoapAction for a 4.00 service, only where the endpoint
  // table gave none.
  void DefinirNomes(const std::string& NomeServico, const std::string& Operacao);
  // Looks the endpoint up for the model prefix, state name and environment.
  void LerEndpoint(const std::string& Modelo, const std::string& UF, TTipoAmbiente Ambiente,
                   double VersaoBase);

  TSSLType FOldSSLType = TSSLType::LT_all;
  std::string FOldHeaderElement;
};

}  // namespace balcao
