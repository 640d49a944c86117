/*
 * Asks for the situation of one document by its access key and applies the answer to the loaded
 * documents. SetNFeChave has to run first, because the address, the state code in the SOAP text
 * and the request are all derived from FNFeChave. DefinirURL settles TpAmb, which DefinirDadosMsg
 * then writes into the request, so the address step comes before the message step. TratarResposta
 * has TRetConsSitNFe parse the reply, copies its values into the service, picks the protocol that
 * now counts and updates the loaded document with the same key.
 */
#include "fiscal/webservices/NFeConsulta.h"

#include <cstdio>

#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotasFiscais.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/ConversaoEventos.h"
#include "fiscal/model/ConversaoUF.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/webservices/LeituraCampos.h"
#include "fiscal/xml/ProcNFeW.h"

namespace balcao {

// Text and alerts are cleared first, so the same object can be generated again without traces of
// the earlier run. Versao, tpAmb and chNFe must be set beforehand. The result is true only when
// the alert list stayed empty; the text remains in Gerador either way.
bool TConsSitNFe::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo(std::string("consSitNFe xmlns=\"") + kNamespaceNFe + "\" versao=\"" + Versao +
                 "\"");
  Gerador.wCampo(TTipoCampo::tcStr, "EP03", "tpAmb", 1, 1, 1, TpAmbToStr(tpAmb),
                 "Identificação do Ambiente");
  Gerador.wCampo(TTipoCampo::tcStr, "EP04", "xServ", 9, 9, 1, "CONSULTAR", "Descrição do serviço");
  Gerador.wCampo(TTipoCampo::tcEsp, "EP05", "chNFe", 44, 44, 1, chNFe, "Chave da NFe");
  Gerador.wGrupo("/consSitNFe");
  return Gerador.ListaDeAlertas.empty();
}

std::string TConsSitNFe::ObterNomeArquivo() const {
  return CaracteresDaChave(chNFe) + "-ped-sit.xml";
}

namespace {

// Decides whether LerXml looks for a protocol at all: with a code outside this list, protNFe and
// XMLprotNFe stay empty even if the answer holds the element.
bool CodigoComProtocolo(int cStat) {
  switch (cStat) {
    case 100:
    case 101:
    case 104:
    case 110:
    case 150:
    case 151:
    case 155:
    case 301:
    case 302:
    case 303:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returns false when the root is missing or a read throws. In the second case the fields read
// before the exception keep their new values, so the object can be half filled.
bool TRetConsSitNFe::LerXml() {
  using namespace leitura;
  try {
    if (Leitor.rExtrai(1, "retConsSitNFe").empty()) return false;
    // A copy of the whole root element, because the later cuts of protNFe and procEventoNFe search
    // this text after Leitor has moved on to inner groups.
    const std::string raiz = Leitor.Grupo;
    versao = Leitor.rAtributo("versao", "retConsSitNFe").AsString();
    tpAmb = Ambiente(Leitor);
    verAplic = Texto(Leitor, "verAplic");
    nRec = Texto(Leitor, "nRec");
    // Root fields come before any protNFe or event group.
    cStat = Inteiro(Leitor, "cStat", "protNFe");
    xMotivo = Texto(Leitor, "xMotivo", "protNFe");
    cUF = Inteiro(Leitor, "cUF");
    dhRecbto = DataHora(Leitor, "dhRecbto");
    chNFe = Texto(Leitor, "chNFe", "protNFe");

    XMLprotNFe.clear();
    protNFe = TProtNFeCollectionItem();
    if (CodigoComProtocolo(cStat) && !Leitor.rExtrai(2, "protNFe").empty()) {
      // Cuts the element as received, tags included; 10 is the length of the closing tag. With the
      // start at 200 and the closing tag at 900, 910 - 200 = 710 characters are taken.
      const size_t inicio = raiz.find("<protNFe");
      const size_t fim = raiz.find("</protNFe>", inicio);
      if (inicio != std::string::npos && fim != std::string::npos) {
        XMLprotNFe = raiz.substr(inicio, fim + 10 - inicio);
      }
      protNFeVersao = Leitor.rAtributo("versao", "protNFe").AsString();
      protNFe.LerInfProt(Leitor, 3);
      protNFe.XMLprotNFe = XMLprotNFe;
    }

    retCancNFe = TRetCancNFe();
    // Selects the root again, since reading the protocol may have left Leitor inside protNFe,
    // where infCanc would not be found.
    Leitor.rExtrai(1, "retConsSitNFe");
    if ((cStat == 101 || cStat == 151 || cStat == 155) && !Leitor.rExtrai(2, "infCanc").empty()) {
      retCancNFe.tpAmb = Ambiente(Leitor);
      retCancNFe.verAplic = Texto(Leitor, "verAplic");
      retCancNFe.cStat = Inteiro(Leitor, "cStat");
      retCancNFe.xMotivo = Texto(Leitor, "xMotivo");
      retCancNFe.cUF = Inteiro(Leitor, "cUF");
      retCancNFe.chNFE = Texto(Leitor, "chNFe");
      retCancNFe.dhRecbto = DataHora(Leitor, "dhRecbto");
      retCancNFe.nProt = Texto(Leitor, "nProt");
    }

    procEventoNFe.Clear();
    // Walks the events by text position, one pass per opening tag. A group without its closing tag
    // ends the walk, and the events added before it are kept.
    for (size_t pos = raiz.find("<procEventoNFe"); pos != std::string::npos;
         pos = raiz.find("<procEventoNFe", pos + 1)) {
      const size_t fim = raiz.find("</procEventoNFe>", pos);
      if (fim == std::string::npos) break;
      TRetEventoNFe& evento = procEventoNFe.Add();
      evento.XML = raiz.substr(pos, fim + 16 - pos);
      // Every event gets its own reader, loaded with just its own XML, so one event's fields can't
      // be taken from another.
      evento.Leitor.Arquivo = evento.XML;
      evento.LerXml();
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------

TNFeConsulta::TNFeConsulta(TComponenteNFe& AOwner, TNotasFiscais& ANotasFiscais)
    : TNFeWebService(AOwner), FNotasFiscais(ANotasFiscais) {
  Clear();
}

// An invalid key throws before the assignment, so the previous key stays in place.
void TNFeConsulta::SetNFeChave(const std::string& valor) {
  if (valor == FNFeChave) return;
  const std::string chave = CaracteresDaChave(valor);
  if (!ValidarChave(chave)) throw EDFeException("Chave \"" + valor + "\" inválida.");
  FNFeChave = chave;
}

// Also run by the constructor. FNFeChave is not reset, so a key that was set survives a Clear.
void TNFeConsulta::Clear() {
  TNFeWebService::Clear();
  Status = TStatusNFe::stNFeConsulta;
  Layout = TLayOut::LayNfeConsulta;
  ArqEnv = "ped-sit";
  ArqResp = "sit";
  verAplic.clear();
  XMotivo.clear();
  Protocolo.clear();
  versao.clear();
  RetNFeDFe.clear();
  cStat = 0;
  DhRecbto = 0;
  TpAmb = Configuracoes().WebServices().Ambiente;
  cUF = Configuracoes().WebServices().UFCodigo();
  protNFe = TProtNFeCollectionItem();
  retCancNFe = TRetCancNFe();
  procEventoNFe.Clear();
}

void TNFeConsulta::DefinirURL() {
  // Model 55 in the key selects the NFe addresses, and every other model the NFCe ones.
  const std::string modelo = ExtrairModeloChaveAcesso(FNFeChave) == "55" ? "NFe" : "NFCe";
  cUF = ExtrairUFChaveAcesso(FNFeChave);
  // The first loaded document decides the environment; the configuration counts only when none is
  // loaded.
  TpAmb = FNotasFiscais.Count() > 0 ? FNotasFiscais.Items(0).NFe().Ide.tpAmb
                                    : Configuracoes().WebServices().Ambiente;
  std::string UF = CUFtoUF(cUF);
  // SVC contingency changes only the name used for the address lookup. The member cUF keeps the
  // state of the key.
  const TTipoEmissao forma = Configuracoes().Geral().FormaEmissao;
  if (forma == TTipoEmissao::teSVCAN) UF = "SVC-AN";
  if (forma == TTipoEmissao::teSVCRS) UF = "SVC-RS";
  LerEndpoint(modelo, UF, TpAmb, VersaoDFToDbl(Configuracoes().Geral().VersaoDF));
}

void TNFeConsulta::DefinirServicoEAction() {
  DefinirNomes("NFeConsultaProtocolo4", "nfeConsultaNF");
}

std::string TNFeConsulta::GerarUFSoap() {
  return "<cUF>" + std::to_string(ExtrairUFChaveAcesso(FNFeChave)) + "</cUF>";
}

void TNFeConsulta::DefinirDadosMsg() {
  TConsSitNFe pedido;
  pedido.tpAmb = TpAmb;
  pedido.chNFe = FNFeChave;
  pedido.Versao = VersaoServico;
  // The generator options have to be in place before GerarXML writes the text.
  AjustarOpcoes(pedido.Gerador.Opcoes);
  pedido.GerarXML();
  DadosMsg = pedido.Gerador.ArquivoFormatoXML;
}

bool TNFeConsulta::TratarResposta() {
  RetWS =
      ExtrairRetornoWS(RetornoWS, {"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
  VerificarSemResposta();
  TRetConsSitNFe resposta;
  resposta.Leitor.Arquivo = DecodificarRetornoWS(RetWS);
  resposta.LerXml();

  versao = resposta.versao;
  TpAmb = resposta.tpAmb;
  verAplic = resposta.verAplic;
  cStat = resposta.cStat;
  XMotivo = resposta.xMotivo;
  cUF = resposta.cUF;
  Msg = XMotivo;

  TComponenteNFe& dono = DFeOwner();
  bool cancelado = false;
  // cStat starts at 0 in a fresh TRetCancNFe, so 1 or more shows that LerXml found and read an
  // infCanc group.
  if (resposta.retCancNFe.cStat >= 1) {
    retCancNFe = resposta.retCancNFe;
    Protocolo = retCancNFe.nProt;
    DhRecbto = retCancNFe.dhRecbto;
    Msg = resposta.xMotivo;
    cancelado = true;
  }
  protNFe = resposta.protNFe;
  procEventoNFe = resposta.procEventoNFe;
  for (int i = 0; i < procEventoNFe.Count(); ++i) {
    TRetEventoNFe& evento = procEventoNFe.Items(i);
    for (int j = 0; j < evento.retEvento.Count(); ++j) {
      const TRetInfEvento& item = evento.retEvento.Items(j).RetInfEvento;
      // A cancellation event overrides the values taken from retCancNFe, and with several such
      // events the last one wins. If infCanc gave protocol A and the event gives B, Protocolo ends
      // as B.
      if (item.tpEvento == TTpEvento::teCancelamento) {
        Protocolo = item.nProt;
        DhRecbto = item.dhRegEvento;
        Msg = item.xMotivo;
        cancelado = true;
      }
    }
  }
  // The authorization protocol counts only when neither source above reported a cancellation;
  // otherwise it would hide the cancellation's number and date.
  if (!cancelado && !protNFe.nProt.empty()) {
    Protocolo = protNFe.nProt;
    DhRecbto = protNFe.dhRecbto;
    Msg = protNFe.xMotivo;
  }

  const bool resultado = dono.CstatProcessado(cStat) || dono.CstatCancelada(cStat);

  for (int i = 0; i < FNotasFiscais.Count(); ++i) {
    NotaFiscal& nota = FNotasFiscais.Items(i);
    if (nota.NumID() != FNFeChave) continue;
    const bool codigoCancelado = dono.CstatCancelada(cStat);
    const bool atualizarCancelado = Configuracoes().Geral().AtualizarXMLCancelado;
    // Attaching needs a protocol element and, for a cancelled code, the AtualizarXMLCancelado
    // setting. With code 101 classed as cancelled and the setting off, the XML stays as it was,
    // though procNFe.cStat is still updated below.
    const bool anexar = !resposta.XMLprotNFe.empty() && !(codigoCancelado && !atualizarCancelado);
    if (anexar && codigoCancelado) {
      // For a cancelled document, procNFe takes the number and date chosen above, normally the
      // cancellation's, while digVal still comes from the authorization protocol. GerarXML must
      // follow, so that the text shows these values.
      TProcNFe& proc = nota.NFe().procNFe;
      proc.tpAmb = resposta.tpAmb;
      proc.verAplic = resposta.verAplic;
      proc.chNFe = resposta.chNFe;
      proc.dhRecbto = DhRecbto;
      proc.nProt = Protocolo;
      proc.digVal = protNFe.digVal;
      proc.cStat = cStat;
      proc.xMotivo = resposta.xMotivo;
      proc.Versao = resposta.protNFeVersao;
      nota.GerarXML();
    } else if (anexar) {
      AnexarProtocolo(dono, nota, protNFe,
                      resposta.protNFeVersao.empty() ? VersaoServico : resposta.protNFeVersao);
    }
    nota.NFe().procNFe.cStat = cStat;

    RetNFeDFe.clear();
    const std::string& texto = resposta.Leitor.Arquivo;
    const size_t eventos = texto.find("<procEventoNFe");
    const size_t fimRaiz = texto.find("</retConsSitNFe");
    // The events are copied as one slice, from the first procEventoNFe up to the root's closing
    // tag. Requiring fimRaiz > eventos keeps the unsigned subtraction below from wrapping.
    if (eventos != std::string::npos && fimRaiz != std::string::npos && fimRaiz > eventos) {
      const std::string& xml = nota.XMLOriginal();
      const size_t abre = xml.find("<nfeProc");
      // An npos in abre is carried into corpo, so a text without nfeProc gives an empty proc.
      // Otherwise proc is what stands between the end of the opening tag and the closing tag.
      const size_t corpo = abre == std::string::npos ? abre : xml.find('>', abre);
      const size_t fecha = xml.find("</nfeProc>");
      const std::string proc = corpo == std::string::npos || fecha == std::string::npos
                                   ? std::string()
                                   : xml.substr(corpo + 1, fecha - corpo - 1);
      RetNFeDFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"" + versao +
                  "\">" + proc + "</procNFe><procEventoNFe versao=\"" + versao + "\">" +
                  texto.substr(eventos, fimRaiz - eventos) + "</procEventoNFe></NFeDFe>";
    }
    if (resultado && anexar && Configuracoes().Arquivos().Salvar && !RetNFeDFe.empty()) {
      const TNFe& nfe = nota.NFe();
      // With EmissaoPathNFe off, 0 is passed in place of the issue date.
      const std::string pasta = Configuracoes().Arquivos().GetPathNFe(
          Configuracoes().Arquivos().EmissaoPathNFe ? nfe.Ide.dEmi : 0, nfe.Emit.CNPJCPF,
          nfe.Ide.modelo);
      dono.Gravar(FNFeChave + "-NFeDFe.xml", RetNFeDFe, pasta);
    }
    // Only the first loaded document with this key is updated.
    break;
  }
  return resultado;
}

std::string TNFeConsulta::GerarMsgLog() {
  char texto[2048];
  // snprintf cuts a text longer than the buffer and still terminates it, so a long xMotivo can
  // cost the last lines of the log but not overrun the array.
  std::snprintf(texto, sizeof texto,
                "Versão Layout: %s \r\nIdentificador: %s \r\nAmbiente: %s \r\nVersão Aplicativo: "
                "%s \r\nStatus Código: %s \r\nStatus Descrição: %s \r\nUF: %s \r\nChave Acesso: "
                "%s \r\nRecebimento: %s \r\nProtocolo: %s \r\nDigest Value: %s \r\n",
                versao.c_str(), FNFeChave.c_str(), TpAmbToStr(TpAmb).c_str(), verAplic.c_str(),
                std::to_string(cStat).c_str(), XMotivo.c_str(), CUFtoUF(cUF).c_str(),
                FNFeChave.c_str(), DataHoraLog(DhRecbto).c_str(), Protocolo.c_str(),
                protNFe.digVal.c_str());
  return texto;
}

}  // namespace balcao
