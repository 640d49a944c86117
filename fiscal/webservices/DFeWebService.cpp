/*
 * Runs one SOAP call as a fixed sequence: Executar prepares the service, builds the message and
 * its envelope, saves the request, sends it, has the answer read and saves that too. The steps
 * share the public string fields: DadosMsg is wrapped into EnvelopeSoap, EnviarDados leaves the
 * raw answer in RetornoWS, and RetWS is left for the service's TratarResposta to fill.
 * TNFeWebService adds the endpoint lookup and restores the settings of the owner's SSL object,
 * which outlasts the call. The free functions cut an element out of an answer and decode it.
 */
#include "fiscal/webservices/DFeWebService.h"

#include <cstdio>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/CodePage.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilDatas.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"

namespace balcao {

namespace {

const char* const kNsXsi = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kNsXsd = "http://www.w3.org/2001/XMLSchema";
const char* const kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// The end of the element N, searched from `inicio`: the "<" of "</N".
bool CortarElemento(const std::string& original, const std::string& maiusculo,
                    const std::string& nome, std::string& resultado) {
  // Positions found in the upper-cased copy are used to cut the original, so UpperCase must keep
  // the length in bytes.
  const std::string N = UpperCase(nome);
  const size_t abre = maiusculo.find("<" + N);
  if (abre == std::string::npos) return false;
  const size_t fimTag = maiusculo.find('>', abre);
  if (fimTag == std::string::npos) return false;
  const size_t fecha = maiusculo.find("/" + N);
  if (fecha == std::string::npos || fecha == 0 || fecha <= fimTag) return false;
  // The "<" right before the "/" of the end tag is not part of the content.
  const size_t fim = maiusculo[fecha - 1] == '<' ? fecha - 1 : fecha;
  if (fim < fimTag + 1) return false;
  // With a start tag ending at offset 4 and the slash of the end tag at 8, fim is 7 and the two
  // characters at 5 and 6 are taken.
  resultado = original.substr(fimTag + 1, fim - fimTag - 1);
  return true;
}

}  // namespace

std::string ExtrairRetornoWS(const std::string& RetornoWS, const std::vector<std::string>& Nomes) {
  const std::string maiusculo = UpperCase(RetornoWS);
  for (const std::string& nome : Nomes) {
    std::string texto;
    // A name that is found but blank falls through to the next name; the NS2 prefix is tried only
    // when the plain name is not found.
    if (!CortarElemento(RetornoWS, maiusculo, nome, texto)) {
      CortarElemento(RetornoWS, maiusculo, "NS2:" + nome, texto);
    }
    texto = Trim(texto);
    if (!texto.empty()) return texto;
  }
  return {};
}

std::string DecodificarRetornoWS(const std::string& RetWS) {
  // Checked before the whole text is copied and scanned; exactly 20971520 bytes still passes.
  if (RetWS.size() > kTamanhoMaximoRespostaWS) {
    throw EDFeException("Resposta do webservice maior que o limite de " +
                        std::to_string(kTamanhoMaximoRespostaWS) +
                        " bytes: " + std::to_string(RetWS.size()) + " bytes");
  }
  // Upper-casing lets the search below match the markers in any mix of letter case.
  const std::string maiusculo = UpperCase(RetWS);
  // The answers are read as plain elements; a document type or entity
  // declaration (also an escaped one) is never expanded, it is refused.
  for (const char* marca : {"<!DOCTYPE", "<!ENTITY", "&LT;!DOCTYPE", "&LT;!ENTITY"}) {
    if (maiusculo.find(marca) != std::string::npos) {
      throw EDFeException(
          "Resposta do webservice recusada: declarações DOCTYPE ou ENTITY não são aceitas");
    }
  }
  // UTF-8 checked and the entities of escaped answers replaced, as every
  // text of the fiscal layers is decoded.
  return ParseText(RetWS, true, true);
}

std::string DataHoraLog(TDateTime valor) {
  return valor == 0 ? std::string() : FormatDateTimeBr(valor, "DD/MM/YYYY hh:nn:ss");
}

// ---------------------------------------------------------------------------

TDFeWebService::TDFeWebService(TComponenteNFe& AOwner) : FOwner(AOwner) {
  // The soap12 prefix bound here must equal SoapVersion, which DefinirEnvelopeSoap writes in front
  // of the envelope tags; changing one alone leaves the prefix undeclared.
  SoapEnvelopeAtributtes = std::string("xmlns:xsi=\"") + kNsXsi + "\" xmlns:xsd=\"" + kNsXsd +
                           "\" xmlns:soap12=\"" + kNsSoap12 + "\"";
}

TConfiguracoesNFe& TDFeWebService::Configuracoes() const {
  return FOwner.Configuracoes();
}

// The results of a call stay readable until the next Executar, which clears them through
// InicializarServico. URL, Servico and SoapAction are not touched here.
void TDFeWebService::Clear() {
  DadosMsg.clear();
  RetornoWS.clear();
  RetWS.clear();
  Msg.clear();
}

void TDFeWebService::FazerLog(const std::string& AMsg, bool Exibir) {
  if (AMsg.empty()) return;
  bool tratado = false;
  FOwner.FazerLog(AMsg, tratado);
  // Showing a message box is the program's business; this layer has no
  // screen, so Exibir only matters to a log hook.
  (void)Exibir;
}

void TDFeWebService::GerarException(const std::string& AMsg, const std::exception* E) {
  FOwner.GerarException(AMsg, E);
}

bool TDFeWebService::Executar() {
  FazerLog("Inicio " + ClassName(), false);
  InicializarServico();
  bool resultado = false;
  // Declared after InicializarServico, so FinalizarServico runs on every later exit, exceptions
  // included, but not when the preparation itself throws. An exception leaving FinalizarServico
  // would end the program, since destructors are noexcept.
  struct Finalizar {
    TDFeWebService& s;
    ~Finalizar() { s.FinalizarServico(); }
  } finalizar{*this};

  // Exceptions from these three steps go straight to the caller, without the text of GerarMsgErro.
  DefinirDadosMsg();
  DefinirEnvelopeSoap();
  SalvarEnvio();
  try {
    EnviarDados();
    resultado = TratarResposta();
    FazerLog(GerarMsgLog(), true);
    SalvarResposta();
  } catch (const std::exception& E) {
    resultado = false;
    GerarException(GerarMsgErro(E), &E);
  }
  return resultado;
}

void TDFeWebService::InicializarServico() {
  Clear();
  // Comes before DefinirServicoEAction because the endpoint lookup can also fill Servico and
  // SoapAction, and DefinirNomes completes only the empty ones.
  DefinirURL();
  if (URL.empty()) GerarException("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (Servico.empty()) GerarException("Servico não definido para: " + ClassName());
  if (SoapAction.empty()) GerarException("SoapAction não definido para: " + ClassName());
  // An asterisk lets a service ask for an empty SoapAction and still pass the check above.
  if (SoapAction == "*") SoapAction.clear();
}

// This step and the others like it are not pure virtual: a service that lacks one is reported at
// run time by its class name.
void TDFeWebService::DefinirServicoEAction() {
  GerarException("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() {
  GerarException("DefinirURL não implementado para: " + ClassName());
}

void TDFeWebService::DefinirDadosMsg() {
  GerarException("DefinirDadosMsg não implementado para: " + ClassName());
}

// DadosMsg goes in unescaped, so it must be well-formed XML without a declaration of its own.
// Header and body elements take Servico as their default namespace.
void TDFeWebService::DefinirEnvelopeSoap() {
  std::string texto = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">";
  if (!HeaderElement.empty()) {
    texto += "<" + SoapVersion + ":Header>";
    texto += "<" + HeaderElement + " xmlns=\"" + Servico + "\">";
    texto += GerarCabecalhoSoap();
    texto += "</" + HeaderElement + ">";
    texto += "</" + SoapVersion + ":Header>";
  }
  texto += "<" + SoapVersion + ":Body>";
  texto += "<" + BodyElement + " xmlns=\"" + Servico + "\">";
  texto += DadosMsg;
  texto += "</" + BodyElement + ">";
  texto += "</" + SoapVersion + ":Body>";
  texto += "</" + SoapVersion + ":Envelope>";
  EnvelopeSoap = texto;
}

void TDFeWebService::SalvarArquivo(const std::string& Nome, const std::string& Conteudo,
                                   const std::string& Pasta) {
  FOwner.Gravar(Nome, Conteudo, Pasta, true);
}

void TDFeWebService::SalvarRegistro(const std::string& Nome, const std::string& Conteudo) {
  FOwner.Gravar(Nome, Conteudo, "", true, TModoGravacao::mgSemSincronizar);
}

// Runs before the send, so the request is on file even when transmission fails. With prefix P and
// ArqEnv X, the message goes to P-X.xml and the envelope to P-X-soap.xml; an empty ArqEnv means
// neither.
void TDFeWebService::SalvarEnvio() {
  if (ArqEnv.empty()) return;
  const std::string prefixo = GerarPrefixoArquivo();
  if (Configuracoes().Geral().Salvar) SalvarRegistro(prefixo + "-" + ArqEnv + ".xml", DadosMsg);
  if (Configuracoes().WebServices().Salvar) {
    SalvarRegistro(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap);
  }
}

// Must follow TratarResposta, as RetWS is still empty after EnviarDados.
void TDFeWebService::SalvarResposta() {
  if (ArqResp.empty()) return;
  const std::string prefixo = GerarPrefixoArquivo();
  if (Configuracoes().Geral().Salvar) SalvarRegistro(prefixo + "-" + ArqResp + ".xml", RetWS);
  if (Configuracoes().WebServices().Salvar) {
    SalvarRegistro(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS);
  }
}

void TDFeWebService::EnviarDados() {
  RetWS.clear();
  RetornoWS.clear();

  const TCertificadosConf& cert = Configuracoes().Certificados();
  // Any one of the three sources counts as a configured certificate; without one, or with the
  // check switched off, the expiry date is not read.
  const bool temCertificado =
      !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (temCertificado && cert.VerificarValidade) {
    const TDateTime vencimento = FOwner.SSL().CertDataVenc();
    if (Now() > vencimento) {
      GerarException("Data de Validade do Certificado já expirou: " +
                     FormatDateBr(vencimento, "DD/MM/YYYY"));
    }
  }

  // An unsigned envelope goes as UTF-8 with its declaration; a signed one
  // as it stands (its signed parts are already UTF-8).
  std::string envio = EnvelopeSoap;
  const bool ehXml = MimeType.empty() || LowerCase(MimeType).find("xml") != std::string::npos;
  if (ehXml && LowerCase(envio).find("<signature") == std::string::npos) {
    if (LowerCase(envio.substr(0, 50)).find("encoding=\"utf-8\"") == std::string::npos) {
      envio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + envio;
    }
  }

  // One pass is normal; a further one happens only when OnTransmitError asks for it, and no count
  // limits the retries here.
  bool retentar = true;
  while (retentar) {
    retentar = false;
    bool tratado = false;
    RetWS.clear();
    RetornoWS.clear();
    int codigoHTTP = 0;
    int codigoInterno = 0;
    try {
      // A transmit hook replaces the built-in send and signals failure with a non-zero internal
      // code, which then takes the same error path.
      if (FOwner.OnTransmit) {
        std::string resposta;
        FOwner.OnTransmit(envio, URL, SoapAction, MimeType, resposta, codigoHTTP, codigoInterno);
        if (codigoInterno != 0) throw EDFeException("Erro ao Transmitir");
        RetornoWS = resposta;
      } else {
        try {
          RetornoWS = FOwner.SSL().Enviar(envio, URL, SoapAction, MimeType);
        } catch (...) {
          // Read before rethrowing so that the outer handler can pass the codes to
          // OnTransmitError.
          codigoHTTP = FOwner.SSL().HTTPResultCode();
          codigoInterno = FOwner.SSL().InternalErrorCode();
          throw;
        }
        codigoHTTP = FOwner.SSL().HTTPResultCode();
        codigoInterno = FOwner.SSL().InternalErrorCode();
      }
    } catch (const std::exception&) {
      if (!FOwner.OnTransmitError) throw;
      FOwner.OnTransmitError(codigoHTTP, codigoInterno, URL, envio, SoapAction, retentar, tratado);
      // With neither retry nor handling, the original exception goes on to Executar. Handling
      // without retry leaves an empty answer for TratarResposta.
      if (!retentar && !tratado) throw;
      if (!retentar) RetornoWS.clear();
    }
  }
}

bool TDFeWebService::TratarResposta() {
  GerarException("TratarResposta não implementado para: " + ClassName());
  return false;
}

void TDFeWebService::FinalizarServico() {}

void TDFeWebService::VerificarSemResposta() {
  if (!RetWS.empty()) return;
  std::string texto = "Erro ao obter resposta do webservice.";
  // The raw answer is appended so that the error shows what came back in place of the expected
  // content.
  if (!RetornoWS.empty()) texto += kCRLF + RetornoWS;
  throw EDFeException(texto);
}

std::string TDFeWebService::GetUrlWsd() {
  return FOwner.GetNameSpaceURI() + "/wsdl/";
}

std::string TDFeWebService::GerarCabecalhoSoap() {
  return GerarUFSoap() + GerarVersaoDadosSoap();
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
  GerarException("GerarVersaoDadosSoap não implementado para: " + ClassName());
  return {};
}

std::string TDFeWebService::GerarUFSoap() {
  return "<cUF>" + std::to_string(Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

// The clock is read anew at each call, so the request and answer files of one exchange can carry
// different prefixes unless the service overrides this.
std::string TDFeWebService::GerarPrefixoArquivo() {
  return FormatDateTimeBr(Now(), "YYYYMMDDhhnnss");
}

void TDFeWebService::AssinarXML(const std::string& AXML, const std::string& docElement,
                                const std::string& infElement, const std::string& MsgErro) {
  try {
    DadosMsg = FOwner.SSL().Assinar(AXML, docElement, infElement);
  } catch (const std::exception& E) {
    GerarException(MsgErro.empty() ? std::string(E.what()) : MsgErro + kCRLF + E.what());
  }
}

void TDFeWebService::AjustarOpcoes(TGeradorOpcoes& Opcoes) const {
  const TGeralConfNFe& geral = Configuracoes().Geral();
  Opcoes.FormatoAlerta = geral.FormatoAlerta();
  Opcoes.RetirarAcentos = geral.RetirarAcentos;
  Opcoes.RetirarEspacos = geral.RetirarEspacos;
  Opcoes.IdentarXML = geral.IdentarXML;
  Opcoes.QuebraLinha = Configuracoes().WebServices().QuebradeLinha;
}

// ---------------------------------------------------------------------------

TNFeWebService::TNFeWebService(TComponenteNFe& AOwner) : TDFeWebService(AOwner) {
  Layout = TLayOut::LayNfeStatusServico;
}

// The owner's SSL object is shared, so each call starts with the certificate switched back on. A
// service that wants it off, or wants its Status shown by InicializarServico, must set that after
// this runs.
void TNFeWebService::Clear() {
  TDFeWebService::Clear();
  Status = TStatusNFe::stIdle;
  DFeOwner().SSL().UseCertificateHTTP = true;
}

void TNFeWebService::InicializarServico() {
  TDFeWebService::InicializarServico();
  // Saved for FinalizarServico to put back. Above layout 3.10 the header name is emptied, which
  // makes DefinirEnvelopeSoap write no header.
  FOldSSLType = DFeOwner().SSL().SSLType;
  FOldHeaderElement = HeaderElement;
  if (Configuracoes().Geral().VersaoDF > TVersaoDF::ve310) HeaderElement.clear();
  DFeOwner().SetStatus(Status);
}

void TNFeWebService::FinalizarServico() {
  DFeOwner().SSL().SSLType = FOldSSLType;
  HeaderElement = FOldHeaderElement;
  DFeOwner().SetStatus(TStatusNFe::stIdle);
}

void TNFeWebService::LerEndpoint(const std::string& Modelo, const std::string& UF,
                                 TTipoAmbiente Ambiente, double VersaoBase) {
  // Emptied first so that an endpoint the lookup does not fill shows up as an empty field, not as
  // the previous call's value.
  VersaoServico.clear();
  URL.clear();
  Servico.clear();
  SoapAction.clear();
  double versao = VersaoBase;
  DFeOwner().LerServicoDeParams(Modelo, UF, Ambiente, LayOutToServico(Layout), versao, URL, Servico,
                                SoapAction);
  VersaoServico = VersaoParaTexto(versao);
}

void TNFeWebService::DefinirURL() {
  const TConfiguracoesNFe& conf = Configuracoes();
  std::string UF = conf.WebServices().UF();
  // In these contingency modes the service's name replaces the state as lookup key, while
  // GerarUFSoap still sends the configured state's code.
  if (conf.Geral().FormaEmissao == TTipoEmissao::teSVCAN) UF = "SVC-AN";
  if (conf.Geral().FormaEmissao == TTipoEmissao::teSVCRS) UF = "SVC-RS";
  LerEndpoint(DFeOwner().GetNomeModeloDFe(), UF, conf.WebServices().Ambiente,
              VersaoDFToDbl(conf.Geral().VersaoDF));
}

// With GetUrlWsd giving N/wsdl/, service S and operation Op, Servico becomes N/wsdl/S and
// SoapAction N/wsdl/S/Op.
void TNFeWebService::DefinirNomes(const std::string& NomeServico, const std::string& Operacao) {
  if (Servico.empty()) Servico = GetUrlWsd() + NomeServico;
  if (SoapAction.empty()) SoapAction = Servico + "/" + Operacao;
}

std::string TNFeWebService::GerarVersaoDadosSoap() {
  // The lookup by layout is a fallback for when LerEndpoint left no version.
  if (VersaoServico.empty()) VersaoServico = DFeOwner().LerVersaoDeParams(Layout);
  return "<versaoDados>" + VersaoServico + "</versaoDados>";
}

}  // namespace balcao
