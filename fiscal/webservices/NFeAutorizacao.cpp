/*
 * Sends a batch of fiscal documents for authorization, reads the answer and writes each outcome
 * back into the documents. The send and the receipt queries override hooks of TNFeWebService, and
 * both choose their endpoint from the first document through SelecionarLote. DefinirURL has to
 * come before the message is built, because it sets the version and layout that the later hooks
 * read. An asynchronous send ends with a receipt number, which the polling class queries until the
 * batch leaves processing and then matches protocols to documents; a synchronous send does that
 * matching at once. The document set is held by reference, so outcomes land in the caller's own
 * documents.
 */
#include "fiscal/webservices/NFeAutorizacao.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/security/OpenSSLUtil.h"
#include "fiscal/webservices/LeituraCampos.h"
#include "fiscal/xml/ProcNFeW.h"

namespace balcao {

namespace {

// gzip of the bytes.
std::string CompactarGZip(const std::string& dados) {
  // The 16 added to the 15 window bits makes zlib write a gzip header and trailer instead of its
  // own format. deflateBound gives the largest size the result can take, so one deflate call with
  // Z_FINISH has room to complete. The result code is tested only after deflateEnd, so the stream
  // is released on failure too.
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EDFeException("Falha ao compactar o lote");
  }
  std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  const int r = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw EDFeException("Falha ao compactar o lote");
  return saida;
}

// Model, state and version of a batch: from its first document, or the
// configuration for an empty set.
struct SelecaoLote {
  std::string modelo;
  std::string UF;
  TVersaoDF versaoDF = TVersaoDF::ve400;
  // Chooses between the authorization layouts and the older reception layouts in both DefinirURL
  // methods.
  bool autorizacao = true;
};

SelecaoLote SelecionarLote(TComponenteNFe& dono, TNotasFiscais& notas) {
  const TConfiguracoesNFe& conf = dono.Configuracoes();
  SelecaoLote s;
  TModeloDF modelo = conf.Geral().ModeloDF();
  int cUF = conf.WebServices().UFCodigo();
  s.versaoDF = conf.Geral().VersaoDF;
  if (notas.Count() > 0) {
    const TNFe& nfe = notas.Items(0).NFe();
    bool ok = false;
    // The document's own version wins over the configured one, but only if DblToVersaoDF
    // recognises it; otherwise the configured version stays.
    const TVersaoDF v = DblToVersaoDF(nfe.infNFe.Versao(), ok);
    if (ok) s.versaoDF = v;
    // Model 55 is taken as NF-e and every other number as NFC-e.
    modelo = nfe.Ide.modelo == 55 ? TModeloDF::moNFe : TModeloDF::moNFCe;
    cUF = nfe.Ide.cUF;
    // Only the first document is compared with the configured environment, so a batch is expected
    // to hold documents of one environment, model, state and version.
    if (nfe.Ide.tpAmb != conf.WebServices().Ambiente) {
      throw EDFeException(
          "Ambiente do XML (tpAmb) é diferente do configurado no Componente "
          "(Configuracoes.WebServices.Ambiente)");
    }
  }
  s.modelo = ModeloDFToPrefixo(modelo);
  s.autorizacao = dono.EhAutorizacao(s.versaoDF, modelo, cUF);
  s.UF = CUFtoUF(cUF);
  // The contingency services replace the state only now, after EhAutorizacao has been asked with
  // the document's own state code. The endpoint is then looked up under the contingency name.
  if (conf.Geral().FormaEmissao == TTipoEmissao::teSVCAN) s.UF = "SVC-AN";
  if (conf.Geral().FormaEmissao == TTipoEmissao::teSVCRS) s.UF = "SVC-RS";
  return s;
}

void LerRetornoRecibo(TRetConsReciNFe& r) {
  using namespace leitura;
  r.ProtNFe.Clear();
  if (r.Leitor.rExtrai(1, "retConsReciNFe").empty()) throw EDFeException("sem retConsReciNFe");
  // A copy of the whole answer's group is kept because the level 2 extractions below move the
  // reader on to single protocols.
  const std::string raiz = r.Leitor.Grupo;
  r.versao = r.Leitor.rAtributo("versao", "retConsReciNFe").AsString();
  r.tpAmb = Ambiente(r.Leitor);
  // protNFe is passed as the stop tag because a protocol block has fields of the same names, such
  // as cStat and xMotivo, and the values wanted here are those of the batch.
  r.verAplic = Texto(r.Leitor, "verAplic", "protNFe");
  r.nRec = Texto(r.Leitor, "nRec");
  r.cStat = Inteiro(r.Leitor, "cStat", "protNFe");
  r.xMotivo = Texto(r.Leitor, "xMotivo", "protNFe");
  r.cUF = Inteiro(r.Leitor, "cUF", "protNFe");
  r.cMsg = Inteiro(r.Leitor, "cMsg", "protNFe");
  r.xMsg = Texto(r.Leitor, "xMsg", "protNFe");
  // Protocols are read only for a processed batch, code 104. With any other code the list stays
  // empty, as cleared at the top.
  if (r.cStat != 104) return;
  size_t pos = 0;
  for (int n = 1;; ++n) {
    if (r.Leitor.rExtrai(2, "protNFe", "", n).empty()) break;
    TProtNFeCollectionItem& item = r.ProtNFe.Add();
    // The reader gives the fields, while this search cuts out the matching raw text, so both must
    // advance in step: the nth extraction pairs with the nth block. The 10 is the length of the
    // closing tag, which keeps that tag in the stored text. The next search starts at the closing
    // tag, which cannot match the opening pattern because of its slash.
    const size_t inicio = raiz.find("<protNFe", pos);
    const size_t fim = inicio == std::string::npos ? inicio : raiz.find("</protNFe>", inicio);
    if (fim != std::string::npos) {
      item.XMLprotNFe = raiz.substr(inicio, fim + 10 - inicio);
      pos = fim;
    }
    item.LerInfProt(r.Leitor, 3);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

bool TretEnvNFe::LerXml() {
  using namespace leitura;
  try {
    if (Leitor.rExtrai(1, "retEnviNFe").empty()) return false;
    versao = Leitor.rAtributo("versao", "retEnviNFe").AsString();
    tpAmb = Ambiente(Leitor);
    verAplic = Texto(Leitor, "verAplic");
    cStat = Inteiro(Leitor, "cStat");
    xMotivo = Texto(Leitor, "xMotivo");
    cUF = Inteiro(Leitor, "cUF");
    if (!Leitor.rExtrai(2, "infRec").empty()) {
      infRec.nRec = Texto(Leitor, "nRec");
      infRec.dhRecbto = DataHora(Leitor, "dhRecbto");
      infRec.tMed = Inteiro(Leitor, "tMed");
    } else {
      // Without an infRec group the date is read from the root, so the root is selected again
      // after the level 2 attempt.
      Leitor.rExtrai(1, "retEnviNFe");
      infRec.dhRecbto = DataHora(Leitor, "dhRecbto");
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TConsReciNFe::GerarXML() {
  // Text and alerts of an earlier run are dropped first, so a reused object reports only on this
  // request. The result is true when the generator recorded no alert.
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo(std::string("consReciNFe xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao +
                 "\"");
  Gerador.wCampo(TTipoCampo::tcStr, "BP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb),
                 "Identificação do Ambiente");
  Gerador.wCampo(TTipoCampo::tcEsp, "BP04", "nRec", 15, 15, 1, nRec, "Numero do recibo");
  Gerador.wGrupo("/consReciNFe");
  return Gerador.ListaDeAlertas.empty();
}

std::string TConsReciNFe::ObterNomeArquivo() const {
  return OnlyNumber(nRec) + "-ped-rec.xml";
}

bool TRetConsReciNFe::LerXML() {
  // A missing root element arrives here as an exception and becomes false. Fields read before a
  // failure keep their new values, since nothing is rolled back.
  try {
    LerRetornoRecibo(*this);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------

TNFeRecepcao::TNFeRecepcao(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais) {
  // Inside a constructor this call resolves to this class's own Clear, so the object starts with
  // its status, layout and configured environment in place.
  Clear();
}

std::string TNFeRecepcao::Lote() const {
  return Trim(FLote);
}

std::string TNFeRecepcao::Recibo() const {
  return Trim(FRecibo);
}

// The batch number and the Sincrono, Zipado and VersaoDF settings are left alone, so what the
// caller chose for the send survives a Clear.
void TNFeRecepcao::Clear() {
  TNFeWebService::Clear();
  Status = TStatusNFe::stNFeRecepcao;
  Layout = TLayOut::LayNfeAutorizacao;
  ArqEnv = "env-lot";
  ArqResp = "rec";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  FRecibo.clear();
  cStat = 0;
  TMed = 0;
  dhRecbto = 0;
  FEnvioIniciado = false;
  TpAmb = Configuracoes().WebServices().Ambiente;
  cUF = Configuracoes().WebServices().UFCodigo();
  RetornoSincrono = TRetConsSitNFe();
  NFeRetorno = TretEnvNFe();
}

void TNFeRecepcao::DefinirURL() {
  const SelecaoLote s = SelecionarLote(DFeOwner(), FNotasFiscais);
  VersaoDF = s.versaoDF;
  Layout = s.autorizacao ? TLayOut::LayNfeAutorizacao : TLayOut::LayNfeRecepcao;
  TpAmb = Configuracoes().WebServices().Ambiente;
  LerEndpoint(s.modelo, s.UF, TpAmb, VersaoDFToDbl(VersaoDF));
}

void TNFeRecepcao::InicializarServico() {
  TNFeWebService::InicializarServico();
  // Versions up to 3.10 carry the saved header element and later ones none. VersaoDF must
  // therefore already hold the version of the batch.
  HeaderElement = VersaoDF <= TVersaoDF::ve310 ? FOldHeaderElement : std::string();
}

void TNFeRecepcao::DefinirServicoEAction() {
  DefinirNomes("NFeAutorizacao4", "nfeAutorizacaoLote");
  if (Zipado) {
    // The suffix for a compressed batch also depends on the version: "LoteZip" up to 3.10, "ZIP"
    // after it.
    SoapAction += VersaoDF <= TVersaoDF::ve310 ? "LoteZip" : "ZIP";
    BodyElement = "nfeDadosMsgZip";
  } else {
    BodyElement = "nfeDadosMsg";
  }
}

void TNFeRecepcao::DefinirDadosMsg() {
  // indSinc is left out only when all three tests fail: a reception layout, a configured model
  // other than NFC-e, and version 3.00 or lower.
  const bool incluirSinc = Layout == TLayOut::LayNfeAutorizacao ||
                           Configuracoes().Geral().ModeloDF() == TModeloDF::moNFCe ||
                           VersaoDF > TVersaoDF::ve300;
  std::string notas;
  for (int i = 0; i < FNotasFiscais.Count(); ++i) {
    notas += ElementoNFe(FNotasFiscais.Items(i).AssinarSeNecessario(), true);
  }
  std::string dados = std::string("<enviNFe xmlns=\"") + kNamespaceNFe + "\" versao=\"" +
                      VersaoServico + "\"><idLote>" + FLote + "</idLote>";
  if (incluirSinc) dados += std::string("<indSinc>") + (Sincrono ? "1" : "0") + "</indSinc>";
  dados += notas + "</enviNFe>";
  if (Zipado) dados = EncodeBase64(CompactarGZip(dados));
  // The size is measured on the text that will really be sent, after compression and Base64, so a
  // batch too large as plain text can still pass when zipped. The limit of 512000 bytes is 500
  // times 1024, and the division in the message rounds down.
  if (dados.size() > kTamanhoMaximoLote) {
    GerarException("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: " +
                   std::to_string(dados.size() / 1024) + " Kbytes");
  }
  DadosMsg = dados;
  // A receipt left from an earlier send would otherwise name the files of this one, since
  // GerarPrefixoArquivo prefers it in synchronous mode.
  FRecibo.clear();
}

void TNFeRecepcao::EnviarDados() {
  // Set before the transport call, so the flag is already true if that call throws.
  FEnvioIniciado = true;
  TNFeWebService::EnviarDados();
}

bool TNFeRecepcao::TratarResposta() {
  RetWS = ExtrairRetornoWS(
      RetornoWS, {"nfeAutorizacaoLoteResult", "nfeAutorizacaoResult", "nfeAutorizacaoLoteZipResult",
                  "nfeResultMsg", "nfeRecepcaoLote2Result"});
  VerificarSemResposta();
  const std::string texto = DecodificarRetornoWS(RetWS);

  // Sincrono alone does not decide: a configured NF-e model below version 3.10 is answered with a
  // receipt even when it is set. With version 3.00 and Sincrono on, NF-e takes this branch and
  // NFC-e the synchronous one.
  const bool assincrono = !Sincrono || (Configuracoes().Geral().ModeloDF() == TModeloDF::moNFe &&
                                        VersaoDF < TVersaoDF::ve310);
  if (assincrono) {
    NFeRetorno.Leitor.Arquivo = texto;
    NFeRetorno.LerXml();
    versao = NFeRetorno.versao;
    TpAmb = NFeRetorno.tpAmb;
    verAplic = NFeRetorno.verAplic;
    cStat = NFeRetorno.cStat;
    xMotivo = NFeRetorno.xMotivo;
    dhRecbto = NFeRetorno.infRec.dhRecbto;
    TMed = NFeRetorno.infRec.tMed;
    cUF = NFeRetorno.cUF;
    Msg = xMotivo;
    FRecibo = NFeRetorno.infRec.nRec;
    // 103 is the only code that counts as an accepted batch here. Any other is written to the
    // documents as their outcome.
    if (cStat != 103) RecusarLote(cStat, xMotivo);
    return cStat == 103;
  }

  // The synchronous answer carries the protocol like a consultation does.
  std::string comoConsulta = texto;
  const std::string maiusculo = UpperCase(texto);
  const std::string raiz =
      maiusculo.find("RETENVINFE") != std::string::npos ? "RETENVINFE" : "RETCONSRECINFE";
  // The root tags are renamed so that the consultation record can read the answer. Matching is
  // done on an upper-case copy, rebuilt each round because replacing the 10 letters of retEnviNFe
  // by 13 shifts all later positions. The 13 added to pos skips the name just written.
  for (size_t pos = UpperCase(comoConsulta).find(raiz); pos != std::string::npos;
       pos = UpperCase(comoConsulta).find(raiz, pos + 13)) {
    comoConsulta.replace(pos, raiz.size(), "retConsSitNFe");
  }
  RetornoSincrono = TRetConsSitNFe();
  RetornoSincrono.Leitor.Arquivo = comoConsulta;
  RetornoSincrono.LerXml();
  const TRetConsSitNFe& r = RetornoSincrono;
  versao = r.versao;
  TpAmb = r.tpAmb;
  verAplic = r.verAplic;
  cUF = r.cUF;
  dhRecbto = r.dhRecbto;
  FRecibo = r.nRec;
  // The protocol's code and reason take precedence over those of the batch. A batch code of 104
  // with a protocol code of 100 leaves 100 here; without a protocol code it stays 104.
  cStat = r.protNFe.cStat > 0 ? r.protNFe.cStat : r.cStat;
  xMotivo = !r.protNFe.xMotivo.empty() ? r.protNFe.xMotivo : r.xMotivo;
  Msg = xMotivo;
  ArqResp = FRecibo.empty() ? "pro-lot" : "pro-rec";

  // Success needs both levels: the batch processed, and a protocol code that CstatProcessado
  // accepts.
  const bool resultado = r.cStat == 104 && DFeOwner().CstatProcessado(r.protNFe.cStat);
  // Every protocol of ours is attached: a confirmed one with its nfeProc,
  // any other with its code and reason in procNFe, so the document tells
  // its outcome whichever path was taken.
  if (r.protNFe.chNFe.empty()) {
    // Codes 103, 104 and 105 do not refuse the batch, so without a protocol they leave the
    // documents untouched.
    if (r.cStat != 103 && r.cStat != 104 && r.cStat != 105) RecusarLote(r.cStat, r.xMotivo);
  } else {
    // The protocol is copied because the record is read through a const reference, and because its
    // environment, application version and raw text are filled from the answer as a whole.
    TProtNFeCollectionItem prot = r.protNFe;
    prot.tpAmb = r.tpAmb;
    prot.verAplic = r.verAplic;
    prot.XMLprotNFe = r.XMLprotNFe;
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
      NotaFiscal& nota = FNotasFiscais.Items(i);
      if (!ProtocoloEhDoDocumento(prot, nota)) continue;
      AnexarProtocolo(DFeOwner(), nota, prot, VersaoServico);
      break;
    }
  }
  return resultado;
}

void TNFeRecepcao::RecusarLote(int codigo, const std::string& motivo) {
  for (int i = 0; i < FNotasFiscais.Count(); ++i) {
    NotaFiscal& nota = FNotasFiscais.Items(i);
    // A document already confirmed keeps its outcome, so a refused resend does not overwrite it.
    if (nota.Confirmada()) continue;
    nota.NFe().procNFe.cStat = codigo;
    nota.NFe().procNFe.xMotivo = motivo;
  }
}

std::string TNFeRecepcao::GerarPrefixoArquivo() {
  // The receipt is empty until a synchronous answer brings one, so the request is named by the
  // batch number and the answer by the receipt when there is one.
  if (Sincrono && !Recibo().empty()) return Recibo();
  return Lote();
}

std::string TNFeRecepcao::GerarMsgLog() {
  // snprintf cuts the text at 2047 characters plus the terminator, so a long reason shortens the
  // log entry instead of overrunning the buffer. The temporary strings behind the c_str calls live
  // until the call ends. Arguments must keep the order of the format text.
  char texto[2048];
  if (!Sincrono) {
    std::snprintf(texto, sizeof texto,
                  "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus "
                  "Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\nRecibo: %s \r\nRecebimento: "
                  "%s \r\nTempo Médio: %s \r\n",
                  NFeRetorno.versao.c_str(), TpAmbToStr(NFeRetorno.tpAmb).c_str(),
                  NFeRetorno.verAplic.c_str(), std::to_string(NFeRetorno.cStat).c_str(),
                  NFeRetorno.xMotivo.c_str(), CUFtoUF(NFeRetorno.cUF).c_str(),
                  NFeRetorno.infRec.nRec.c_str(), DataHoraLog(NFeRetorno.infRec.dhRecbto).c_str(),
                  std::to_string(NFeRetorno.infRec.tMed).c_str());
  } else {
    const TRetConsSitNFe& r = RetornoSincrono;
    std::snprintf(texto, sizeof texto,
                  "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus "
                  "Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\ndhRecbto: %s \r\nchNFe: %s "
                  "\r\n",
                  r.versao.c_str(), TpAmbToStr(r.tpAmb).c_str(), r.verAplic.c_str(),
                  std::to_string(r.protNFe.cStat).c_str(), r.protNFe.xMotivo.c_str(),
                  CUFtoUF(r.cUF).c_str(), DataHoraLog(r.dhRecbto).c_str(), r.chNFe.c_str());
  }
  return texto;
}

// ---------------------------------------------------------------------------

TNFeReciboBase::TNFeReciboBase(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais) {}

// The base constructor does not call this; each derived constructor runs its own Clear, which
// starts here. Recibo is kept, since it is the input of the query.
void TNFeReciboBase::Clear() {
  TNFeWebService::Clear();
  Layout = TLayOut::LayNfeRetRecepcao;
  ArqEnv = "ped-rec";
  ArqResp = "pro-rec";
  versao.clear();
  verAplic.clear();
  xMotivo.clear();
  xMsg.clear();
  cStat = 0;
  cMsg = 0;
  TpAmb = Configuracoes().WebServices().Ambiente;
  cUF = Configuracoes().WebServices().UFCodigo();
}

void TNFeReciboBase::DefinirURL() {
  // The same selection as in the send leads the query to the state and version the batch was sent
  // with, as long as documents and configuration are unchanged. An empty set falls back to the
  // configuration.
  const SelecaoLote s = SelecionarLote(DFeOwner(), FNotasFiscais);
  VersaoDF = s.versaoDF;
  Layout = s.autorizacao ? TLayOut::LayNfeRetAutorizacao : TLayOut::LayNfeRetRecepcao;
  TpAmb = Configuracoes().WebServices().Ambiente;
  LerEndpoint(s.modelo, s.UF, TpAmb, VersaoDFToDbl(VersaoDF));
}

void TNFeReciboBase::DefinirServicoEAction() {
  DefinirNomes("NFeRetAutorizacao4", "nfeRetAutorizacaoLote");
}

void TNFeReciboBase::DefinirDadosMsg() {
  TConsReciNFe pedido;
  pedido.tpAmb = TpAmb;
  pedido.nRec = Recibo;
  pedido.Versao = VersaoServico;
  // The generator options have to be adjusted before GerarXML, which writes the text with them.
  AjustarOpcoes(pedido.Gerador.Opcoes);
  pedido.GerarXML();
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

std::string TNFeReciboBase::GerarPrefixoArquivo() {
  return Trim(Recibo);
}

void TNFeReciboBase::LerResposta() {
  RetWS = ExtrairRetornoWS(RetornoWS, {"nfeRetAutorizacaoResult", "nfeRetAutorizacaoLoteResult",
                                       "nfeResultMsg", "nfeRetRecepcao2Result"});
  VerificarSemResposta();
  NFeRetorno.Leitor.Arquivo = DecodificarRetornoWS(RetWS);
  NFeRetorno.LerXML();
  // TpAmb and cUF held configured values until now and are replaced by those of the answer.
  versao = NFeRetorno.versao;
  TpAmb = NFeRetorno.tpAmb;
  verAplic = NFeRetorno.verAplic;
  cStat = NFeRetorno.cStat;
  cUF = NFeRetorno.cUF;
  xMotivo = NFeRetorno.xMotivo;
  Msg = xMotivo;
  cMsg = NFeRetorno.cMsg;
  xMsg = NFeRetorno.xMsg;
}

// ---------------------------------------------------------------------------

TNFeRetRecepcao::TNFeRetRecepcao(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeReciboBase(AOwner, ANotasFiscais) {
  Clear();
}

void TNFeRetRecepcao::Clear() {
  TNFeReciboBase::Clear();
  Status = TStatusNFe::stNFeRetRecepcao;
  // The protocol values the previous answer attached are taken back.
  for (int p = 0; p < NFeRetorno.ProtNFe.Count(); ++p) {
    const TProtNFeCollectionItem& prot = NFeRetorno.ProtNFe.Items(p);
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
      NotaFiscal& nota = FNotasFiscais.Items(i);
      // There is no break after a match, so every document that fits the protocol is reset, not
      // just the first.
      if (!ProtocoloEhDoDocumento(prot, nota)) continue;
      TProcNFe& proc = nota.NFe().procNFe;
      proc.verAplic.clear();
      proc.chNFe.clear();
      proc.dhRecbto = 0;
      proc.nProt.clear();
      proc.digVal.clear();
      proc.xMotivo.clear();
      proc.cStat = 0;
    }
  }
  // Reset last, because the loops above need the old protocols to find their documents. On
  // construction the list is empty and the loops do nothing.
  NFeRetorno = TRetConsReciNFe();
}

bool TNFeRetRecepcao::TratarResposta() {
  LerResposta();
  // True means "still in processing", not success. Executar uses it as the condition for another
  // poll.
  return cStat == 105;
}

void TNFeRetRecepcao::FinalizarServico() {
  // The status is not touched here, because Executar holds it over the whole polling and returns
  // it to idle itself.
  DFeOwner().SSL().SSLType = FOldSSLType;
  HeaderElement = FOldHeaderElement;
}

bool TNFeRetRecepcao::Executar() {
  DFeOwner().SetStatus(TStatusNFe::stNFeRetRecepcao);
  // The destructor returns the component to idle on every way out, including an exception thrown
  // by a query.
  struct Ocioso {
    TComponenteNFe& dono;
    ~Ocioso() { dono.SetStatus(TStatusNFe::stIdle); }
  } ocioso{DFeOwner()};

  const TWebServicesConf& ws = Configuracoes().WebServices();
  if (ws.AguardarConsultaRet > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ws.AguardarConsultaRet));
  }
  // The pause is at least one second: a configured 200 ms becomes 1000, while 3000 stays.
  const unsigned intervalo = std::max(1000u, ws.IntervaloTentativas());
  int pausas = 0;
  bool emProcessamento = Consultar();
  // The first query is not counted as an attempt, so with Tentativas at 5 there are up to six
  // queries and five pauses, and with 0 just one query.
  while (emProcessamento && pausas < ws.Tentativas()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalo));
    ++pausas;
    emProcessamento = Consultar();
  }
  // A batch still in processing after the last attempt ends here with false and no protocol
  // attached. The test must precede TratarProcessamento, which replaces cStat.
  if (cStat != 104) return false;
  return TratarProcessamento();
}

bool TNFeRetRecepcao::TratarProcessamento() {
  TComponenteNFe& dono = DFeOwner();
  if (NFeRetorno.ProtNFe.Count() > 0) {
    Msg = NFeRetorno.ProtNFe.Items(0).xMotivo;
    xMotivo = Msg;
  }
  for (int p = 0; p < NFeRetorno.ProtNFe.Count(); ++p) {
    const TProtNFeCollectionItem& prot = NFeRetorno.ProtNFe.Items(p);
    for (int i = 0; i < FNotasFiscais.Count(); ++i) {
      NotaFiscal& nota = FNotasFiscais.Items(i);
      if (!ProtocoloEhDoDocumento(prot, nota)) continue;
      AnexarProtocolo(dono, nota, prot, VersaoServico);
      break;
    }
  }
  // One confirmed document is enough for true; the others are listed in Msg. If 10 is confirmed
  // and 11 is not, the result is true and Msg holds the line "11->" with its reason. Documents for
  // which the answer had no protocol are listed as well.
  bool algumaConfirmada = false;
  std::string naoConfirmadas;
  for (int i = 0; i < FNotasFiscais.Count(); ++i) {
    NotaFiscal& nota = FNotasFiscais.Items(i);
    if (nota.Confirmada()) {
      algumaConfirmada = true;
    } else {
      naoConfirmadas +=
          std::to_string(nota.NFe().Ide.nNF) + "->" + nota.NFe().procNFe.xMotivo + kCRLF;
    }
  }
  if (!naoConfirmadas.empty()) Msg = "Nota(s) não confirmadas:\r\n" + naoConfirmadas;
  if (NFeRetorno.ProtNFe.Count() > 0) {
    const TProtNFeCollectionItem& primeiro = NFeRetorno.ProtNFe.Items(0);
    ChaveNFe = primeiro.chNFe;
    Protocolo = primeiro.nProt;
    // From here on cStat is the code of the first protocol instead of the batch's 104. NFeRetorno
    // keeps the batch code, and GerarMsgLog reads it from there.
    cStat = primeiro.cStat;
  }
  return algumaConfirmada;
}

std::string TNFeRetRecepcao::GerarMsgLog() {
  char texto[2048];
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nRecibo: %s "
                "\r\nStatus Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\ncMsg: %s \r\nxMsg: "
                "%s \r\n",
                NFeRetorno.versao.c_str(), TpAmbToStr(NFeRetorno.tpAmb).c_str(),
                NFeRetorno.verAplic.c_str(), NFeRetorno.nRec.c_str(),
                std::to_string(NFeRetorno.cStat).c_str(), NFeRetorno.xMotivo.c_str(),
                CUFtoUF(NFeRetorno.cUF).c_str(), std::to_string(NFeRetorno.cMsg).c_str(),
                NFeRetorno.xMsg.c_str());
  return texto;
}

// ---------------------------------------------------------------------------

TNFeRecibo::TNFeRecibo(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeReciboBase(AOwner, ANotasFiscais) {
  Clear();
}

void TNFeRecibo::Clear() {
  TNFeReciboBase::Clear();
  Status = TStatusNFe::stNFeRecibo;
  // The previous answer is simply dropped; no document has to be reset, since this query attaches
  // nothing.
  NFeRetorno = TRetConsReciNFe();
}

bool TNFeRecibo::TratarResposta() {
  LerResposta();
  // True means the batch is processed, unlike the polling class, where true asks for another
  // round.
  return cStat == 104;
}

std::string TNFeRecibo::GerarMsgLog() {
  char texto[2048];
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nRecibo: %s "
                "\r\nStatus Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\n",
                NFeRetorno.versao.c_str(), TpAmbToStr(NFeRetorno.tpAmb).c_str(),
                NFeRetorno.verAplic.c_str(), NFeRetorno.nRec.c_str(),
                std::to_string(NFeRetorno.cStat).c_str(), NFeRetorno.xMotivo.c_str(),
                CUFtoUF(NFeRetorno.cUF).c_str());
  return texto;
}

}  // namespace balcao
