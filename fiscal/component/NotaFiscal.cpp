#include "fiscal/component/NotaFiscal.h"

#include <filesystem>
#include <system_error>

#include "fiscal/component/AssinaturaGerada.h"
#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/component/PacotesSchemas.h"
#include "fiscal/component/RegrasNegocio.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/security/DFeSSLXmlSignDoc.h"
#include "fiscal/xml/NFeR.h"
#include "fiscal/xml/NFeW.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

const char* const kQuebra = "\n";

std::string Juntar(const std::vector<std::string>& linhas) {
  std::string texto;
  for (const std::string& linha : linhas) {
    if (!texto.empty()) texto += kQuebra;
    texto += linha;
  }
  return texto;
}

// The value of the attribute of the first element `elemento` of the text.
std::string Atributo(const std::string& xml, const std::string& elemento,
                     const std::string& atributo) {
  const size_t inicio = xml.find("<" + elemento);
  if (inicio == std::string::npos) return {};
  const size_t fim = xml.find('>', inicio);
  const std::string marca = atributo + "=\"";
  const size_t p = xml.find(marca, inicio);
  if (p == std::string::npos || p > fim) return {};
  const size_t q = xml.find('"', p + marca.size());
  if (q == std::string::npos) return {};
  return xml.substr(p + marca.size(), q - p - marca.size());
}

std::string PastaDe(const std::string& caminho) {
  const size_t barra = caminho.rfind(PathDelim);
  return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

TModeloDF ModeloDoCodigo(int modelo) {
  return modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe;
}

// The values of every CNPJ element of the XML text.
std::vector<std::string> CNPJsDoXml(const std::string& xml) {
  std::vector<std::string> cnpjs;
  const std::string abre = "<CNPJ>";
  for (size_t p = xml.find(abre); p != std::string::npos; p = xml.find(abre, p)) {
    p += abre.size();
    const size_t fim = xml.find('<', p);
    if (fim == std::string::npos) break;
    cnpjs.push_back(xml.substr(p, fim - p));
  }
  return cnpjs;
}

// What decides the signed text besides the text itself: the backend, the
// digest and the certificate. Empty when a signing cannot be reused: a hook
// signs in place of the backend, or no certificate is loaded.
std::string ChaveDeAssinatura(TDFeSSL& ssl) {
  if (ssl.AntesDeAssinar || !ssl.CertificadoLido()) return {};
  const std::string& certificado = ssl.DadosCertificado().DER64base;
  if (certificado.empty()) return {};
  return ssl.SSLXmlSignClass().ClassName() + "|" +
         std::to_string(static_cast<int>(ssl.SSLXmlSignLib())) + "|" +
         std::to_string(static_cast<int>(ssl.SSLDgst)) + "|" + certificado;
}

// Clears a text when the scope ends, however it ends.
struct Esvaziar {
  std::string& texto;
  ~Esvaziar() { texto.clear(); }
};

}  // namespace

struct NotaFiscal::TUltimaAssinatura {
  std::string chave;          // ChaveDeAssinatura then
  std::string semAssinatura;  // the generated text handed to the signer
  std::string assinado;       // what the signer returned
  // For an NFC-e: the QR code and address the text was generated again
  // with, that text and its alerts (empty until then).
  std::string qrCode;
  std::string urlChave;
  std::string comQrCode;
  std::string alertas;
};

NotaFiscal::NotaFiscal(TNotasFiscais& colecao)
    : FColecao(colecao), FNFe(std::make_unique<TNFe>()), FNFeW(std::make_unique<TNFeW>(*FNFe)) {
  TConfiguracoesNFe& conf = FColecao.Configuracoes();
  TNFe& nfe = *FNFe;
  nfe.Ide.modelo = conf.Geral().ModeloDFCodigo();
  nfe.infNFe.SetVersao(VersaoDFToDbl(conf.Geral().VersaoDF));
  nfe.Ide.tpNF = TTipoNFe::tnSaida;
  nfe.Ide.indPag = TIndicadorPagamento::ipVista;
  nfe.Ide.verProc = "Balcao";
  nfe.Ide.tpAmb = conf.WebServices().Ambiente;
  nfe.Ide.tpEmis = conf.Geral().FormaEmissao;
  if (ImpressoraDANFE* impressora = Componente().DANFE()) nfe.Ide.tpImp = impressora->TipoDANFE();
  nfe.Emit.EnderEmit.xPais = "BRASIL";
  nfe.Emit.EnderEmit.cPais = kCodigoPaisBrasil;
  nfe.Emit.EnderEmit.nro = "SEM NUMERO";
  nfe.Dest.EnderDest.xPais = "BRASIL";
  nfe.Dest.EnderDest.cPais = kCodigoPaisBrasil;
}

NotaFiscal::~NotaFiscal() = default;

TComponenteNFe& NotaFiscal::Componente() const {
  return FColecao.Componente();
}

void NotaFiscal::SetXMLOriginal(const std::string& AValue) {
  FXMLOriginal = ConverteXMLtoUTF8(AValue);
  if (XmlEstaAssinado(FXMLOriginal)) {
    FXMLAssinado = FXMLOriginal;
  } else {
    FXMLAssinado.clear();
  }
}

const std::string& NotaFiscal::AssinarSeNecessario() {
  if (FXMLAssinado.empty()) Assinar();
  return FXMLAssinado;
}

bool NotaFiscal::Confirmada() const {
  return Componente().CstatConfirmada(FNFe->procNFe.cStat);
}

bool NotaFiscal::Processada() const {
  return Componente().CstatProcessado(FNFe->procNFe.cStat);
}

bool NotaFiscal::Cancelada() const {
  return Componente().CstatCancelada(FNFe->procNFe.cStat);
}

std::string NotaFiscal::Msg() const {
  return FNFe->procNFe.xMotivo;
}

std::string NotaFiscal::NumID() const {
  return CaracteresDaChave(FNFe->infNFe.ID);
}

std::string NotaFiscal::GerarXML() {
  return Gerar(false);
}

std::string NotaFiscal::Gerar(bool aposInfNFe) {
  const std::string idAnterior = FNFe->infNFe.ID;

  TConfiguracoesNFe& conf = FColecao.Configuracoes();
  const TGeralConfNFe& geral = conf.Geral();
  TGeradorOpcoes& opcoesGerador = FNFeW->Gerador.Opcoes;
  opcoesGerador.FormatoAlerta = geral.FormatoAlerta();
  opcoesGerador.RetirarAcentos = geral.RetirarAcentos;
  opcoesGerador.RetirarEspacos = geral.RetirarEspacos;
  // A signature covers infNFe as written, blanks and line breaks included,
  // and the signers take line breaks out of what they sign: a document that
  // is being signed, or carries a signature, is written without indentation.
  opcoesGerador.IdentarXML =
      geral.IdentarXML && !FAssinando && Trim(FNFe->signature.DigestValue).empty();
  FNFeW->Opcoes.NormatizarMunicipios = conf.Arquivos().NormatizarMunicipios;
  FNFeW->Opcoes.PathArquivoMunicipios = conf.Arquivos().PathArquivoMunicipios;
  FNFeW->Opcoes.CamposFatObrigatorios = geral.CamposFatObrigatorios;
  FNFeW->Opcoes.GerarTXTSimultaneamente = false;
  FNFeW->Opcoes.TimeZone = conf.WebServices().TimeZoneConf;
  if (!aposInfNFe || !FNFeW->GerarXmlAposInfNFe()) {
    PreencherRespTec();
    FNFeW->GerarXml();
  }
  DescartarAssinaturaAlheia(*FNFeW, FRecemAssinado);
  SetXMLOriginal(FNFeW->Gerador.ArquivoFormatoXML);

  if (!NomeArq.empty() && FNFe->infNFe.ID != idAnterior) {
    NomeArq = CalcularNomeArquivoCompleto(CalcularNomeArquivo(), PastaDe(NomeArq));
  }
  Alertas = Juntar(FNFeW->Gerador.ListaDeAlertas);
  return FXMLOriginal;
}

void NotaFiscal::PreencherRespTec() {
  const TRespTecConf& resp = FColecao.Configuracoes().Geral().RespTec;
  FNFeW->Opcoes.CalcularHashCSRT = nullptr;
  if (!resp.Configurado() || !resp.ExigidoEm(CodigoParaUF(FNFe->Ide.cUF))) return;
  TinfRespTec& r = FNFe->infRespTec;
  r.CNPJ = SoCaracteresCNPJ(resp.CNPJ);
  r.xContato = resp.xContato;
  r.email = resp.email;
  r.fone = OnlyNumber(resp.fone);
  r.idCSRT.clear();
  r.hashCSRT.clear();
  if (resp.CSRT().empty() || resp.idCSRT.empty()) return;
  r.idCSRT = resp.idCSRT;
  // The hash needs the access key, which the writer computes: it asks for
  // it once the key is known. Only the hash leaves; the CSRT stays here.
  TComponenteNFe& componente = Componente();
  const std::string csrt = resp.CSRT();
  FNFeW->Opcoes.CalcularHashCSRT = [&componente, csrt](const std::string& chave) {
    return componente.SSL().CalcHash(csrt + chave, TSSLDgst::dgstSHA1, TSSLHashOutput::outBase64);
  };
}

void NotaFiscal::Assinar() {
  // Signing again would change the digest the protocol's digVal vouches for.
  if (!Trim(FNFe->procNFe.nProt).empty())
    throw EDFeException("O documento já está autorizado (protocolo " + Trim(FNFe->procNFe.nProt) +
                        "): uma NF-e autorizada não é assinada de novo");
  TComponenteNFe& componente = Componente();
  TDFeSSL& ssl = componente.SSL();
  if (!ssl.AntesDeAssinar) ssl.ValidarCNPJCertificado(FNFe->Emit.CNPJCPF);
  FAssinando = true;
  struct FimDaAssinatura {
    bool& assinando;
    ~FimDaAssinatura() { assinando = false; }
  } fimDaAssinatura{FAssinando};

  // The signature and the QR code of an earlier signing are rebuilt from
  // the unsigned text, so signing again gives the same document.
  FNFe->signature.Clear();
  FNFe->infNFeSupl.qrCode.clear();
  FNFe->infNFeSupl.urlChave.clear();
  GerarXML();

  // The signer's output depends only on its input and the settings in the
  // key: the same text under the same key gets the text signed last time.
  const std::string chave = ChaveDeAssinatura(ssl);
  const bool reusar = FUltimaAssinatura && !chave.empty() && FUltimaAssinatura->chave == chave &&
                      FUltimaAssinatura->semAssinatura == FXMLOriginal;
  if (reusar) {
    SetXMLOriginal(FUltimaAssinatura->assinado);
  } else {
    FUltimaAssinatura.reset();
    auto ultima = std::make_unique<TUltimaAssinatura>();
    ultima->chave = chave;
    ultima->semAssinatura = FXMLOriginal;
    SetXMLOriginal(ssl.Assinar(FXMLOriginal, "NFe", "infNFe"));
    ultima->assinado = FXMLOriginal;
    if (!chave.empty()) FUltimaAssinatura = std::move(ultima);
  }
  FXMLAssinado = FXMLOriginal;

  TSignature& assinatura = FNFe->signature;
  assinatura.URI = Atributo(FXMLAssinado, "Reference", "URI");
  assinatura.DigestValue = LerTagXML(FXMLAssinado, "DigestValue");
  assinatura.SignatureValue = LerTagXML(FXMLAssinado, "SignatureValue");
  assinatura.X509Certificate = LerTagXML(FXMLAssinado, "X509Certificate");
  assinatura.SignatureMethod = Atributo(FXMLAssinado, "SignatureMethod", "Algorithm");
  assinatura.DigestMethod = Atributo(FXMLAssinado, "DigestMethod", "Algorithm");

  if (FNFe->Ide.modelo == 65) {
    const TDest& dest = FNFe->Dest;
    const bool estrangeiro = !Trim(dest.idEstrangeiro).empty();
    const std::string destinatario = Trim(estrangeiro ? dest.idEstrangeiro : dest.CNPJCPF);
    const double versao = FNFe->infNFe.Versao();
    FNFe->infNFeSupl.qrCode =
        componente.GetURLQRCode(FNFe->Ide.cUF, FNFe->Ide.tpAmb, NumID(), destinatario,
                                FNFe->Ide.dEmi, FNFe->Total.ICMSTot.vNF, FNFe->Total.ICMSTot.vICMS,
                                assinatura.DigestValue, versao, estrangeiro);
    if (versao >= 4.0) {
      FNFe->infNFeSupl.urlChave =
          componente.GetURLConsultaNFCe(FNFe->Ide.cUF, FNFe->Ide.tpAmb, versao);
    }
    TUltimaAssinatura* ultima = FUltimaAssinatura.get();
    if (reusar && !ultima->comQrCode.empty() && ultima->qrCode == FNFe->infNFeSupl.qrCode &&
        ultima->urlChave == FNFe->infNFeSupl.urlChave) {
      // The same model with the same QR code generates the same text.
      SetXMLOriginal(ultima->comQrCode);
      Alertas = ultima->alertas;
    } else {
      // Generating again keeps the signature valid: it covers infNFe only,
      // which comes out the same (the writer's PrepararDocumento keeps the
      // key it made the first time, cNF included), and the writer puts the
      // stored signature values back; infNFeSupl lies outside what was
      // signed. Since the document changed only after infNFe, the writer
      // writes just that part again onto the text it generated for the
      // signer, unless a hook that signs in place of the backend may have
      // changed the document meanwhile.
      FRecemAssinado = FXMLAssinado;
      const Esvaziar fim{FRecemAssinado};
      Gerar(!ssl.AntesDeAssinar);
      if (ultima) {
        ultima->qrCode = FNFe->infNFeSupl.qrCode;
        ultima->urlChave = FNFe->infNFeSupl.urlChave;
        ultima->comQrCode = FXMLOriginal;
        ultima->alertas = Alertas;
      }
    }
  }

  const TArquivosConfNFe& arquivos = FColecao.Configuracoes().Arquivos();
  if (arquivos.Salvar && !arquivos.SalvarApenasNFeProcessadas) {
    const std::string arquivo = NomeArq.empty() ? CalcularNomeArquivoCompleto() : NomeArq;
    // Signing an unchanged document again (the send after the sale's own
    // signing) finds its file already written with these bytes.
    if (reusar)
      componente.GravarSeMudou(arquivo, FXMLAssinado);
    else
      componente.Gravar(arquivo, FXMLAssinado);
  }
}

std::string NotaFiscal::XMLDoNFe() const {
  const std::string& xml = FXMLAssinado.empty() ? FXMLOriginal : FXMLAssinado;
  const std::string nfe = ElementoNFe(xml, true);
  return nfe.empty() ? xml : ObtemDeclaracaoXML(xml) + nfe;
}

void NotaFiscal::Validar() {
  TComponenteNFe& componente = Componente();
  bool ok = false;
  const TVersaoDF versaoDF = DblToVersaoDF(FNFe->infNFe.Versao(), ok);
  const TLayOut layout =
      componente.EhAutorizacao(versaoDF, ModeloDoCodigo(FNFe->Ide.modelo), FNFe->Ide.cUF)
          ? TLayOut::LayNfeAutorizacao
          : TLayOut::LayNfeRecepcao;
  const std::string xml = XMLDoNFe();
  const std::string schema = componente.GerarNomeArqSchema(layout, FNFe->infNFe.Versao());

  AvisoValidacao.clear();
  if (!PacoteAceitaCNPJAlfanumerico(schema, NumID(), CNPJsDoXml(xml))) {
    // The package predates letters in a CNPJ: it would refuse a valid
    // document, so the local check steps aside and says so; the authority
    // still judges the document.
    const std::string pacote = PacoteDoArquivoSchema(schema);
    AvisoValidacao =
        "Validação pelo esquema não realizada para a nota " + std::to_string(FNFe->Ide.nNF) +
        ": o pacote de esquemas " +
        (pacote.empty() ? "da pasta " + componente.Configuracoes().Arquivos().PathSchemas()
                        : pacote) +
        " não aceita CNPJ alfanumérico (requer o PL_010d ou posterior).";
    bool tratado = false;
    componente.FazerLog("AVISO: " + AvisoValidacao, tratado);
    return;
  }

  // A text checked before against the same, unchanged schema file passes
  // again. The file's time is read only for such a text.
  if (!FTextoValidado.empty() && FSchemaValidado == schema && FTextoValidado == xml) {
    std::error_code ec;
    const auto modificado = std::filesystem::last_write_time(schema, ec);
    if (!ec && FSchemaModificado == modificado) return;
  }
  FTextoValidado.clear();
  std::string erro;
  if (componente.SSL().Validar(xml, schema, erro)) {
    // The time of the file the schema check has just used, as the schema
    // cache read it; a text checked without that cache is not remembered.
    const auto modificado = ModificacaoDoSchemaEmCache(schema);
    if (modificado) {
      FTextoValidado = xml;
      FSchemaValidado = schema;
      FSchemaModificado = *modificado;
    }
    return;
  }

  ErroValidacao =
      "Falha na validação dos dados da nota: " + std::to_string(FNFe->Ide.nNF) + kQuebra + Alertas;
  ErroValidacaoCompleto = ErroValidacao + kQuebra + erro;
  throw ENFeException(FColecao.Configuracoes().Geral().ExibirErroSchema ? ErroValidacaoCompleto
                                                                        : ErroValidacao);
}

bool NotaFiscal::VerificarAssinatura() {
  std::string erro;
  if (Componente().SSL().VerificarAssinatura(XMLDoNFe(), erro, "infNFe")) return true;
  ErroValidacao =
      "Falha na validação da assinatura da nota: " + std::to_string(FNFe->Ide.nNF) + kQuebra + erro;
  return false;
}

bool NotaFiscal::ValidarConcatChave() const {
  return balcao::ValidarConcatChave(*FNFe);
}

bool NotaFiscal::ValidarRegrasdeNegocios() {
  const TConfiguracoesNFe& conf = FColecao.Configuracoes();
  TParametrosRegrasNegocio parametros;
  parametros.UFCodigo = conf.WebServices().UFCodigo();
  parametros.Ambiente = conf.WebServices().Ambiente;
  parametros.FormaEmissao = conf.Geral().FormaEmissao;
  const TDateTime agora = Now() + kFolgaRegrasNegocioSegundos / 86400.0;
  const std::string erros = ListaErrosRegrasdeNegocios(*FNFe, parametros, agora);
  ErroRegrasdeNegocios.clear();
  if (erros.empty()) return true;
  ErroRegrasdeNegocios =
      "Erro(s) nas Regras de negócios da nota: " + std::to_string(FNFe->Ide.nNF) + kCRLF + erros;
  return false;
}

bool NotaFiscal::LerXML(const std::string& AXML) {
  SetXMLOriginal(AXML);
  // A reader keeps state of the text it read: one per reading.
  TNFeR leitor(*FNFe);
  leitor.Leitor.Arquivo = FXMLOriginal;
  leitor.LerXml();
  return true;
}

std::string NotaFiscal::CalcularNomeArquivo() const {
  const std::string id = NumID();
  if (id.empty()) throw ENFeException("ID Inválido. Impossível Salvar XML");
  return id + "-nfe.xml";
}

std::string NotaFiscal::CalcularPathArquivo() {
  TArquivosConfNFe& arquivos = FColecao.Configuracoes().Arquivos();
  const TDateTime data = arquivos.EmissaoPathNFe ? FNFe->Ide.dEmi : Now();
  return PathWithDelim(arquivos.GetPathNFe(data, FNFe->Emit.CNPJCPF, FNFe->Ide.modelo));
}

std::string NotaFiscal::CalcularNomeArquivoCompleto(const std::string& NomeArquivo,
                                                    const std::string& PathArquivo) {
  const std::string nome = NomeArquivo.empty() ? CalcularNomeArquivo() : NomeArquivo;
  if (!PastaDe(nome).empty()) return nome;
  const std::string pasta =
      PathArquivo.empty() ? CalcularPathArquivo() : PathWithDelim(PathArquivo);
  return pasta + nome;
}

bool NotaFiscal::GravarXML(const std::string& NomeArquivo, const std::string& PathArquivo) {
  if (FXMLOriginal.empty()) GerarXML();
  NomeArq = CalcularNomeArquivoCompleto(NomeArquivo, PathArquivo);
  return Componente().Gravar(NomeArq, FXMLOriginal);
}

bool NotaFiscal::GravarStream(std::stringstream& AStream) {
  if (FXMLOriginal.empty()) GerarXML();
  AStream.str(std::string());
  AStream.clear();
  AStream << FXMLOriginal;
  return true;
}

void NotaFiscal::Imprimir() {
  ImpressoraDANFE* impressora = Componente().DANFE();
  if (impressora == nullptr) throw ENFeException("Componente DANFE não associado.");
  impressora->ImprimirDANFE(FNFe.get());
}

void NotaFiscal::ImprimirPDF() {
  ImpressoraDANFE* impressora = Componente().DANFE();
  if (impressora == nullptr) throw ENFeException("Componente DANFE não associado.");
  impressora->ImprimirDANFEPDF(FNFe.get());
}

}  // namespace balcao
