/*
 * Sends the events held in FEvento as one signed envEvento and writes the results back into the
 * same list. DefinirURL takes environment, layout, address and CNPJ from the first event, so a
 * batch travels under that event's rules. DefinirDadosMsg then generates a separate copy, signs
 * its events one by one and leaves the joined text in DadosMsg. TratarResposta matches answers to
 * events by access key and cuts the signed parts out of DadosMsg by index, so neither that text
 * nor the order of FEvento may change between sending and reading.
 */
#include "fiscal/webservices/NFeEnvEvento.h"

#include <cstdio>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/xml/ProcNFeW.h"
#include "validators/CaracteresCNPJ.h"

namespace balcao {

namespace {

const char* const kNsDSig = "http://www.w3.org/2000/09/xmldsig#";

// The n-th (from 0) element `nome` of the text, complete; empty when none.
std::string Elemento(const std::string& texto, const std::string& nome, int n) {
  // pos jumps behind each complete element, so i counts elements that follow one another. For n =
  // 1 in "<a>1</a><a>2</a>" the first pass moves pos to the second "<a>", and the next pass
  // returns "<a>2</a>".
  size_t pos = 0;
  for (int i = 0;; ++i) {
    size_t inicio = texto.find("<" + nome, pos);
    // A longer name that starts the same is another element.
    while (inicio != std::string::npos) {
      // Looks at the character right after the name. Searching for Signature, a hit on
      // "<SignatureValue" shows 'V' there and is passed over; at the end of the text c is 0, which
      // is no match either.
      const char c = inicio + nome.size() + 1 < texto.size() ? texto[inicio + nome.size() + 1] : 0;
      if (c == '>' || c == ' ' || c == '/') break;
      inicio = texto.find("<" + nome, inicio + 1);
    }
    if (inicio == std::string::npos) return {};
    const std::string fecha = "</" + nome + ">";
    const size_t fim = texto.find(fecha, inicio);
    if (fim == std::string::npos) return {};
    if (i == n) return texto.substr(inicio, fim + fecha.size() - inicio);
    pos = fim + fecha.size();
  }
}

// Appends the UTC offset for the state behind cOrgao, as fuso prescribes, to the date and time
// text.
std::string DataHoraEvento(TDateTime dh, int cOrgao, const TTimeZoneConf& fuso) {
  return DateTimeTodh(dh) + GetUTC(CUFtoUF(cOrgao), dh, fuso);
}

}  // namespace

bool TEventoNFe::GerarXML() {
  TGerador& g = Gerador;
  g.ArquivoFormatoXML.clear();
  g.ListaDeAlertas.clear();
  g.wGrupo(std::string("envEvento xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao + "\"");
  g.wCampo(TTipoCampo::tcInt, "HP03", "idLote", 1, 15, 1, idLote, "Numero do Lote");
  for (int i = 0; i < Evento.Count(); ++i) {
    // Taken by reference, because the Id built below is stored in the item and DefinirDadosMsg
    // reads it from there afterwards.
    TEventoCollectionItem& item = Evento.Items(i);
    TInfEvento& ev = item.InfEvento;
    char seq[16];
    // Pads the sequence to at least two digits: 1 becomes "01", 12 stays "12".
    std::snprintf(seq, sizeof seq, "%.2d", ev.nSeqEvento);
    ev.Id = "ID" + ev.TipoEvento() + CaracteresDaChave(ev.chNFe) + seq;
    // Each evento repeats the namespace, so it remains a complete element of its own when
    // DefinirDadosMsg cuts it out for signing.
    g.wGrupo(std::string("evento xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao + "\"");
    g.wGrupo("infEvento Id=\"" + ev.Id + "\"");
    // 2 characters of "ID", 6 of the event type, 44 of the key and 2 of the sequence make 54; a
    // shorter Id means that one of these parts is incomplete.
    if (ev.Id.size() < 54)
      g.wAlerta("HP07", "Id", "Identificador do Evento", "ID de Evento inválido");
    g.wCampo(TTipoCampo::tcInt, "HP08", "cOrgao", 1, 2, 1, ev.cOrgao());
    g.wCampo(TTipoCampo::tcStr, "HP09", "tpAmb", 1, 1, 1, TpAmbToStr(ev.tpAmb));
    // The number of characters alone picks the element, 11 for CPF and 14 for CNPJ. A failed check
    // adds an alert, and the value is written all the same.
    const std::string autor = SoCaracteresCNPJ(ev.CNPJ);
    if (autor.size() == 11) {
      g.wCampo(TTipoCampo::tcStr, "HP11", "CPF", 11, 11, 1, autor);
      if (!DFeUtil::ValidarCPF(autor)) g.wAlerta("HP11", "CPF", "CPF", kAlertaConteudoInvalido);
    } else if (autor.size() == 14) {
      g.wCampo(TTipoCampo::tcStr, "HP10", "CNPJ", 14, 14, 1, autor, "CNPJ(MF)");
      if (!DFeUtil::ValidarCNPJ(autor))
        g.wAlerta("HP10", "CNPJ", "CNPJ(MF)", kAlertaConteudoInvalido);
    }
    g.wCampo(TTipoCampo::tcStr, "HP12", "chNFe", 44, 44, 1, ev.chNFe, "Chave do DFe");
    if (!ValidarChave(CaracteresDaChave(ev.chNFe))) {
      g.wAlerta("HP12", "chNFe", "Chave do DFe", "Chave de NFe inválida");
    }
    g.wCampo(TTipoCampo::tcStr, "HP13", "dhEvento", 1, 50, 1,
             DataHoraEvento(ev.dhEvento, ev.cOrgao(), TimeZone));
    g.wCampo(TTipoCampo::tcInt, "HP14", "tpEvento", 6, 6, 1, ev.TipoEvento());
    g.wCampo(TTipoCampo::tcInt, "HP15", "nSeqEvento", 1, 2, 1, ev.nSeqEvento);
    g.wCampo(TTipoCampo::tcStr, "HP16", "verEvento", 1, 4, 1, Versao);
    g.wGrupo("detEvento versao=\"" + Versao + "\"");
    g.wCampo(TTipoCampo::tcStr, "HP19", "descEvento", 4, 60, 1, ev.DescEvento());
    const TDetEvento& det = ev.detEvento;
    switch (ev.tpEvento) {
      case TTpEvento::teCancelamento:
        // Protocols have 15 digits, or 17 where the state has moved to them.
        g.wCampo(TTipoCampo::tcStr, "HP20", "nProt", 15, 17, 1, det.nProt);
        g.wCampo(TTipoCampo::tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
        break;
      case TTpEvento::teManifDestOperNaoRealizada:
        g.wCampo(TTipoCampo::tcStr, "HP21", "xJust", 15, 255, 1, det.xJust);
        break;
      case TTpEvento::teCCe:
        g.wCampo(TTipoCampo::tcStr, "HP20", "xCorrecao", 15, 1000, 1, det.xCorrecao);
        g.wCampo(TTipoCampo::tcStr, "HP20a", "xCondUso", 1, 5000, 1, det.xCondUso());
        break;
      default:
        break;
    }
    g.wGrupo("/detEvento");
    g.wGrupo("/infEvento");
    // Applies to items that already carry a signature. DefinirDadosMsg copies only InfEvento into
    // its request, and its signatures are added later to the text.
    if (!item.signature.URI.empty()) {
      TSignatureW().GerarXMLEm(item.signature, g);
    }
    g.wGrupo("/evento");
  }
  g.wGrupo("/envEvento");
  return g.ListaDeAlertas.empty();
}

// ---------------------------------------------------------------------------

TNFeEnvEvento::TNFeEnvEvento(TComponenteNFe& AOwner, TEventoNFe& AEvento)
    : TNFeWebService(AOwner), FEvento(AEvento) {
  Clear();
}

// Also run by the constructor. FEvento and idLote are left alone; the batch number is taken over
// in DefinirDadosMsg.
void TNFeEnvEvento::Clear() {
  TNFeWebService::Clear();
  Status = TStatusNFe::stNFeEvento;
  Layout = TLayOut::LayNFeEvento;
  ArqEnv = "ped-eve";
  ArqResp = "eve";
  cStat = 0;
  xMotivo.clear();
  CNPJ.clear();
  TpAmb = Configuracoes().WebServices().Ambiente;
  EventoRetorno = TRetEventoNFe();
}

// Must run before DefinirDadosMsg and the saving methods, which use the TpAmb, Layout and CNPJ set
// here. An empty list throws before the first item is touched.
void TNFeEnvEvento::DefinirURL() {
  if (FEvento.Evento.Count() == 0) throw EDFeException("Nenhum evento informado");
  const TInfEvento& primeiro = FEvento.Evento.Items(0).InfEvento;
  // Set again on every call, since an earlier batch may have left one of the other layouts chosen
  // below.
  Layout = TLayOut::LayNFeEvento;
  CNPJ = primeiro.CNPJ;
  TpAmb = primeiro.tpAmb;
  const std::string chave = CaracteresDaChave(primeiro.chNFe);
  const std::string modelo = ExtrairModeloChaveAcesso(chave) == "55" ? "NFe" : "NFCe";
  std::string UF = CUFtoUF(ExtrairUFChaveAcesso(chave));
  const TTipoEmissao forma = Configuracoes().Geral().FormaEmissao;
  if (forma == TTipoEmissao::teSVCAN) UF = "SVC-AN";
  if (forma == TTipoEmissao::teSVCRS) UF = "SVC-RS";
  // The listed types stay with the state, or with the SVC chosen above. Other types go to "AN",
  // which replaces even an SVC name. The exception is an EPEC for an NFCe key with configured
  // state code 35: it changes the layout and keeps the address name.
  switch (primeiro.tpEvento) {
    case TTpEvento::teCCe:
    case TTpEvento::teCancelamento:
    case TTpEvento::tePedProrrog1:
    case TTpEvento::tePedProrrog2:
    case TTpEvento::teCanPedProrrog1:
    case TTpEvento::teCanPedProrrog2:
      break;
    default:
      if (primeiro.tpEvento == TTpEvento::teEPECNFe && modelo == "NFCe" &&
          Configuracoes().WebServices().UFCodigo() == 35) {
        Layout = TLayOut::LayNFCeEPEC;
      } else {
        Layout = TLayOut::LayNFeEventoAN;
        UF = "AN";
      }
      break;
  }
  LerEndpoint(modelo, UF, TpAmb, VersaoDFToDbl(Configuracoes().Geral().VersaoDF));
}

void TNFeEnvEvento::DefinirServicoEAction() {
  DefinirNomes("NFeRecepcaoEvento4", "nfeRecepcaoEvento");
}

void TNFeEnvEvento::DefinirDadosMsg() {
  TEventoNFe pedido;
  pedido.idLote = FEvento.idLote;
  idLote = FEvento.idLote;
  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    const TInfEvento& origem = FEvento.Evento.Items(i).InfEvento;
    TInfEvento& ev = pedido.Evento.Add().InfEvento;
    // Every event takes the environment of the first one, as settled in DefinirURL, whatever its
    // own tpAmb says.
    ev.tpAmb = TpAmb;
    ev.CNPJ = origem.CNPJ;
    ev.SetcOrgao(origem.cOrgao());
    ev.chNFe = origem.chNFe;
    ev.dhEvento = origem.dhEvento;
    ev.tpEvento = origem.tpEvento;
    ev.nSeqEvento = origem.nSeqEvento;
    ev.versaoEvento = origem.versaoEvento;
    ev.detEvento.Assign(origem.detEvento);
  }
  pedido.Versao = VersaoServico;
  AjustarOpcoes(pedido.Gerador.Opcoes);
  pedido.TimeZone = Configuracoes().WebServices().TimeZoneConf;
  pedido.GerarXML();
  // The conversion to UTF-8 comes before signing, because a signature covers the exact content and
  // a later change to it would make the signature fail.
  const std::string texto = ConverteXMLtoUTF8(pedido.Gerador.ArquivoFormatoXML);
  const std::string semDeclaracao = RemoverDeclaracaoXML(texto);

  // Splits the text in two: cabeca holds the envEvento opening tag and idLote, resto the events.
  const size_t primeiro = semDeclaracao.find("<evento ");
  const std::string cabeca = semDeclaracao.substr(0, primeiro);
  std::string resto =
      primeiro == std::string::npos ? std::string() : semDeclaracao.substr(primeiro);
  std::string assinados;
  std::string declaracao;
  // Each pass takes one event off the front of resto; 9 is the length of its closing tag. After
  // the last event only the envEvento closing tag is left, which ends the loop and is written anew
  // when DadosMsg is joined.
  for (size_t fim = resto.find("</evento>"); fim != std::string::npos;
       fim = resto.find("</evento>")) {
    const std::string evento = resto.substr(0, fim + 9);
    resto = resto.substr(fim + 9);
    std::string assinado;
    try {
      assinado = DFeOwner().SSL().Assinar(evento, "evento", "infEvento");
    } catch (const std::exception& E) {
      GerarException(std::string("Falha ao assinar o Envio de Evento \r\n") + E.what());
    }
    // XML allows a declaration only at the very start of a document. The first one the signer
    // returns is therefore kept for the joined text, and each is cut from its event.
    if (assinado.starts_with("<?")) {
      const size_t fimDeclaracao = assinado.find("?>");
      if (declaracao.empty()) declaracao = assinado.substr(0, fimDeclaracao + 2);
      assinado = assinado.substr(fimDeclaracao + 2);
    }
    assinados += assinado;
  }
  DadosMsg = declaracao + cabeca + assinados + "</envEvento>";

  Msg.clear();
  const std::string esquema =
      DFeOwner().GerarNomeArqSchema(Layout, StringToFloatDef(VersaoServico, 0));
  std::string erro;
  // A schema failure is only noted in Msg; nothing is thrown here.
  if (!DFeOwner().SSL().Validar(DadosMsg, esquema, erro)) Msg = erro;

  // GerarXML built the Ids in the copy. They are carried back because TratarResposta names the
  // stored file after the Id in FEvento.
  for (int i = 0; i < FEvento.Evento.Count() && i < pedido.Evento.Count(); ++i) {
    FEvento.Evento.Items(i).InfEvento.Id = pedido.Evento.Items(i).InfEvento.Id;
  }
}

// Relies on CNPJ from DefinirURL. The folder follows the type of the first event, or cancellation
// when the list is empty.
std::string TNFeEnvEvento::PastaEvento() {
  const TTpEvento tipo = FEvento.Evento.Count() > 0 ? FEvento.Evento.Items(0).InfEvento.tpEvento
                                                    : TTpEvento::teCancelamento;
  return Configuracoes().Arquivos().GetPathEvento(tipo, CNPJ);
}

// Two separate settings apply: Geral().Salvar stores the bare message, WebServices().Salvar the
// SOAP envelope. The prefix is idLote, so DefinirDadosMsg must have set it.
void TNFeEnvEvento::SalvarEnvio() {
  const std::string prefixo = GerarPrefixoArquivo();
  if (Configuracoes().Geral().Salvar) {
    SalvarArquivo(prefixo + "-ped-eve.xml", DadosMsg, PastaEvento());
  }
  if (Configuracoes().WebServices().Salvar) {
    SalvarArquivo(prefixo + "-ped-eve-soap.xml", EnvelopeSoap, PastaEvento());
  }
}

void TNFeEnvEvento::SalvarResposta() {
  const std::string prefixo = GerarPrefixoArquivo();
  if (Configuracoes().Geral().Salvar) SalvarArquivo(prefixo + "-eve.xml", RetWS, PastaEvento());
  if (Configuracoes().WebServices().Salvar) {
    SalvarArquivo(prefixo + "-eve-soap.xml", RetornoWS, PastaEvento());
  }
}

// infEvento and the signature's parts are copied from the text that was sent, not generated again,
// so the stored file keeps the content that was signed. Only the surrounding tags are written new.
std::string TNFeEnvEvento::MontarProcEvento(int i, int j, const std::string& resposta) const {
  const std::string V = VersaoServico;
  // Each event is signed once, so the i-th Signature belongs to the i-th event. The three parts
  // are then looked up inside it with index 0.
  const std::string assinatura = Elemento(DadosMsg, "Signature", i);
  std::string texto = "<procEventoNFe versao=\"" + V + "\" xmlns=\"" + kNamespaceNFe + "\">";
  texto += "<evento versao=\"" + V + "\">";
  texto += Elemento(DadosMsg, "infEvento", i);
  texto += std::string("<Signature xmlns=\"") + kNsDSig + "\">";
  texto += Elemento(assinatura, "SignedInfo", 0);
  texto += Elemento(assinatura, "SignatureValue", 0);
  texto += Elemento(assinatura, "KeyInfo", 0);
  texto += "</Signature></evento>";
  texto += "<retEvento versao=\"" + V + "\">" + Elemento(resposta, "infEvento", j) + "</retEvento>";
  texto += "</procEventoNFe>";
  return texto;
}

bool TNFeEnvEvento::TratarResposta() {
  FEvento.idLote = idLote;
  RetWS = ExtrairRetornoWS(
      RetornoWS, {"nfeRecepcaoEventoResult", "nfeRecepcaoEventoNFResult", "nfeResultMsg"});
  VerificarSemResposta();
  const std::string resposta = DecodificarRetornoWS(RetWS);
  EventoRetorno = TRetEventoNFe();
  EventoRetorno.Leitor.Arquivo = resposta;
  EventoRetorno.LerXml();
  cStat = EventoRetorno.cStat;
  xMotivo = EventoRetorno.xMotivo;
  Msg = xMotivo;
  TpAmb = EventoRetorno.tpAmb;
  // With any other batch code the method stops here, and the RetInfEvento of the events keeps what
  // it held before.
  if (cStat != 128) return false;

  for (int i = 0; i < FEvento.Evento.Count(); ++i) {
    TEventoCollectionItem& evento = FEvento.Evento.Items(i);
    for (int j = 0; j < EventoRetorno.retEvento.Count(); ++j) {
      TRetInfEvento& item = EventoRetorno.retEvento.Items(j).RetInfEvento;
      // Pairs by access key, so the answers may come in another order than the request: event 0
      // can be served by answer 1, and MontarProcEvento is then called with i = 0 and j = 1.
      if (item.chNFe != evento.InfEvento.chNFe) continue;
      TRetInfEvento& ret = evento.RetInfEvento;
      ret.tpAmb = item.tpAmb;
      ret.nProt = item.nProt;
      ret.dhRegEvento = item.dhRegEvento;
      ret.cStat = item.cStat;
      ret.xMotivo = item.xMotivo;
      std::string processado;
      // Only these codes yield a processed event. For others the code and reason are still copied,
      // while XML is set to empty below.
      if (item.cStat == 135 || item.cStat == 136 || item.cStat == 155) {
        processado = MontarProcEvento(i, j, resposta);
        const std::string nome =
            PathWithDelim(Configuracoes().Arquivos().GetPathEvento(
                FEvento.Evento.Items(0).InfEvento.tpEvento, evento.InfEvento.CNPJ)) +
            CaracteresDaChave(evento.InfEvento.Id) + "-procEventoNFe.xml";
        if (Configuracoes().Arquivos().Salvar) DFeOwner().Gravar(nome, processado);
        // The name is recorded even when saving is switched off, so a filled NomeArquivo doesn't
        // prove that the file exists.
        item.NomeArquivo = nome;
        ret.NomeArquivo = nome;
      }
      // item refers into EventoRetorno and ret into FEvento, so callers find the processed XML in
      // both places.
      item.XML = processado;
      ret.XML = processado;
      break;
    }
  }
  // True says only that the batch was processed. Single events may have been refused, which shows
  // in the cStat of their RetInfEvento.
  return true;
}

std::string TNFeEnvEvento::GerarMsgLog() {
  char texto[2048];
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nAmbiente: %s \r\nVersão Aplicativo: %s \r\nStatus Código: "
                "%s \r\nStatus Descrição: %s \r\n",
                EventoRetorno.versao.c_str(), TpAmbToStr(EventoRetorno.tpAmb).c_str(),
                EventoRetorno.verAplic.c_str(), std::to_string(EventoRetorno.cStat).c_str(),
                EventoRetorno.xMotivo.c_str());
  std::string saida = texto;
  // An answer may carry no events, so the date line is added only when there is a first one to
  // read.
  if (EventoRetorno.retEvento.Count() > 0) {
    saida +=
        "Recebimento: " + DataHoraLog(EventoRetorno.retEvento.Items(0).RetInfEvento.dhRegEvento) +
        " \r\n";
  }
  return saida;
}

}  // namespace balcao
