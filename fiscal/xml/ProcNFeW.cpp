/*
 * Joins a signed NFe and its authorization protocol into one nfeProc text by cutting and
 * concatenating strings, without building an XML tree. GerarXML takes both halves from the
 * TProcNFe or, when both are empty, has LerArquivos fill them from disk. The protocol is then
 * built from the fields, copied from a receipt answer or reassembled from a status answer.
 * Failures are collected as alerts in Gerador, and output is written only while that list is
 * empty.
 */
#include "fiscal/xml/ProcNFeW.h"

#include <algorithm>
#include <filesystem>

#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/xml/Leitor.h"

namespace balcao {
namespace {

constexpr const char* kArquivoNaoEncontrado = "Arquivo não encontrado";

// The content goes in unescaped, so callers must pass text that is already valid inside XML.
std::string Elemento(const std::string& tag, const std::string& conteudo) {
  return '<' + tag + '>' + conteudo + "</" + tag + '>';
}

// The element tag of texto copied with its content as it stands (an empty
// element when absent).
std::string CopiarElemento(const std::string& texto, const std::string& tag) {
  // The tag is matched with its closing bracket, so an opening tag that has attributes is not
  // found.
  const std::string abertura = '<' + tag + '>';
  std::string conteudo;
  const std::size_t ini = texto.find(abertura);
  if (ini != std::string::npos) {
    const std::size_t fim = texto.find("</" + tag + '>', ini);
    if (fim != std::string::npos)
      conteudo = texto.substr(ini + abertura.size(), fim - ini - abertura.size());
  }
  return Elemento(tag, conteudo);
}

// From the first occurrence of inicio up to and including fim.
std::string TrechoEntre(const std::string& texto, const std::string& inicio,
                        const std::string& fim) {
  // Callers pass inicio without its closing bracket, as in "<infProt", so a start tag with an Id
  // attribute matches too.
  const std::size_t ini = texto.find(inicio);
  if (ini == std::string::npos) return {};
  const std::size_t f = texto.find(fim, ini);
  if (f == std::string::npos) return {};
  return texto.substr(ini, f + fim.size() - ini);
}

bool ArquivoExiste(const std::string& caminho) {
  std::error_code erro;
  // The error_code overload reports a file system failure as false instead of throwing.
  return !caminho.empty() && std::filesystem::is_regular_file(caminho, erro);
}

}  // namespace

std::string ElementoNFe(const std::string& xml, bool comNamespace) {
  std::size_t ini = xml.find("<NFe xmlns");
  if (ini == std::string::npos) {
    // An NFe taken from inside nfeProc carries no declaration of its own.
    ini = std::min(xml.find("<NFe>"), xml.find("<NFe "));
  }
  if (ini == std::string::npos) return {};
  const std::size_t fim = xml.find("</NFe>", ini);
  if (fim == std::string::npos) return {};
  // The 6 is the length of "</NFe>", which keeps the closing tag in the result.
  std::string nfe = xml.substr(ini, fim + 6 - ini);
  // Only the start tag is searched, since a namespace declared on an inner element does not cover
  // NFe itself. Position 4 is just after "<NFe", so "<NFe>" becomes "<NFe xmlns=...>".
  if (comNamespace && nfe.substr(0, nfe.find('>')).find("xmlns") == std::string::npos) {
    nfe.insert(4, std::string(" xmlns=\"") + kNamespaceNFe + '"');
  }
  return nfe;
}

namespace {

std::string MontarProtocolo(const TProcNFe& p, const std::string& atributosProtNFe,
                            const std::string& idInfProt, const std::string& UF, bool comOffset,
                            const TTimeZoneConf& fuso) {
  std::string dh = DateTimeTodh(p.dhRecbto);
  if (comOffset) dh += GetUTC(UF, p.dhRecbto, fuso);
  std::string t;
  t.reserve(512);
  t += "<protNFe " + atributosProtNFe + '>';
  // An empty id leaves the Id attribute out altogether; ProtocoloDoDocumento relies on this.
  t += idInfProt.empty() ? std::string("<infProt>") : "<infProt Id=\"" + idInfProt + "\">";
  t += Elemento("tpAmb", TpAmbToStr(p.tpAmb));
  t += Elemento("verAplic", p.verAplic);
  t += Elemento("chNFe", p.chNFe);
  t += Elemento("dhRecbto", dh);
  t += Elemento("nProt", p.nProt);
  t += Elemento("digVal", p.digVal);
  t += Elemento("cStat", std::to_string(p.cStat));
  t += Elemento("xMotivo", p.xMotivo);
  t += "</infProt></protNFe>";
  return t;
}

}  // namespace

std::string ProtocoloDoDocumento(const TProcNFe& proc, const std::string& versaoStr,
                                 const std::string& UF, bool comOffset, const TTimeZoneConf& fuso) {
  return MontarProtocolo(proc, versaoStr, "", UF, comOffset, fuso);
}

// XML_NFe and XML_prot are assigned only at the end, so after a failure both are still empty and
// the next GerarXML reads the files again. After a success they are filled, and a later call with
// the same object reuses them without touching the files. Returning true does not mean a protocol
// was found: GerarXML still checks the alerts and both texts.
bool TProcNFeW::LerArquivos(TProcNFe& p) {
  TLeitor leitor;
  if (!ArquivoExiste(p.PathNFe) || !leitor.CarregarArquivo(p.PathNFe)) {
    Gerador.wAlerta("XR04", "NFE", "NFE", kArquivoNaoEncontrado);
    return false;
  }
  const std::string xmlNFe = leitor.Arquivo;

  // The key is taken without its prefix: Id="NFe3524..." gives "3524...".
  p.chNFe = Trim(RetornarConteudoEntre(xmlNFe, "Id=\"NFe", "\""));
  if (p.chNFe.empty()) {
    Gerador.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", "Nenhum valor informado");
    return false;
  }

  // At most one of the two answer paths should be filled. With both, no branch below runs and
  // protocolo stays empty, which GerarXML reports as XR01.
  const bool temRecibo = !Trim(p.PathRetConsReciNFe).empty();
  const bool temSituacao = !Trim(p.PathRetConsSitNFe).empty();
  std::string protocolo;

  if (!temRecibo && !temSituacao) {
    if (Trim(p.chNFe).empty() && Trim(p.nProt).empty()) {
      Gerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", kArquivoNaoEncontrado);
      return false;
    }
    // The first two characters of verAplic serve as the UF for the time offset. "SV" is not a
    // state, so in that case the UF comes from the access key.
    std::string uf = p.verAplic.substr(0, std::min<std::size_t>(2, p.verAplic.size()));
    if (uf == "SV") uf = CodigoParaUF(ExtrairUFChaveAcesso(p.chNFe));
    const std::string id = p.nProt.find("ID") != std::string::npos ? p.nProt : "ID" + p.nProt;
    // Versao is compared as text: "4.00" gets the offset on dhRecbto, "2.00" does not.
    protocolo =
        MontarProtocolo(p, "versao=\"" + p.Versao + "\"", id, uf, p.Versao >= "3.10", TimeZone);
  } else if (temRecibo && !temSituacao) {
    TLeitor recibo;
    if (!ArquivoExiste(p.PathRetConsReciNFe) || !recibo.CarregarArquivo(p.PathRetConsReciNFe)) {
      Gerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kArquivoNaoEncontrado);
      return false;
    }
    // Each protNFe that does not match adds an alert, and a match clears them. If the third one
    // matches, the two alerts before it vanish; if none does, they remain and make GerarXML fail.
    for (int i = 1; !recibo.rExtrai(1, "protNFe", "", i).empty(); ++i) {
      // Only a protocol of this document's key is taken (a number left in
      // nProt from before must not attach another document's protocol).
      if (Trim(recibo.rCampo(TTipoCampo::tcStr, "chNFe").AsString()) == p.chNFe) {
        const std::string n = recibo.rCampo(TTipoCampo::tcStr, "nProt").AsString();
        if (!Trim(n).empty()) {
          p.nProt = n;
          protocolo = recibo.Grupo;
          Gerador.ListaDeAlertas.clear();
          break;
        }
      }
      Gerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", "Nenhum valor informado");
    }
  } else if (temSituacao && !temRecibo) {
    TLeitor situacao;
    if (!ArquivoExiste(p.PathRetConsSitNFe) || !situacao.CarregarArquivo(p.PathRetConsSitNFe)) {
      Gerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", kArquivoNaoEncontrado);
      return false;
    }
    const std::string& resposta = situacao.Arquivo;
    // rCampo reads from Grupo, so it holds the whole answer while cStat is read and is narrowed to
    // the chosen part before nProt is read.
    situacao.Grupo = resposta;
    const auto cStatResposta = situacao.rCampo(TTipoCampo::tcInt, "cStat").AsInteger();
    const bool cancelado = cStatResposta == 101 || cStatResposta == 151 || cStatResposta == 155;
    const std::string parte = cancelado ? TrechoEntre(resposta, "<infCanc", "</infCanc>")
                                        : TrechoEntre(resposta, "<infProt", "</infProt>");
    situacao.Grupo = parte;
    const std::string nProtParte = situacao.rCampo(TTipoCampo::tcStr, "nProt").AsString();
    // dhRecbto and nProt come from the chosen part, so for a cancelled document they are those of
    // the cancellation. The other fields are the first occurrence in the whole answer.
    protocolo = "<protNFe versao=\"" + p.Versao + "\"><infProt Id=\"ID" + nProtParte + "\">" +
                CopiarElemento(resposta, "tpAmb") + CopiarElemento(resposta, "verAplic") +
                CopiarElemento(resposta, "chNFe") + CopiarElemento(parte, "dhRecbto") +
                CopiarElemento(parte, "nProt") + CopiarElemento(resposta, "digVal") +
                CopiarElemento(resposta, "cStat") + CopiarElemento(resposta, "xMotivo") +
                "</infProt></protNFe>";
  }

  p.XML_NFe = xmlNFe;
  p.XML_prot = protocolo;
  return true;
}

bool TProcNFeW::GerarXML(TProcNFe& p) {
  Gerador.ListaDeAlertas.clear();
  Gerador.ArquivoFormatoXML.clear();

  // Files are read only when both texts are empty; if just one is given, the missing half raises
  // an alert below.
  if (p.XML_NFe.empty() && p.XML_prot.empty() && !LerArquivos(p)) return false;

  // A processed document needs both halves; without one of them there is
  // nothing to store.
  if (Gerador.ListaDeAlertas.empty()) {
    if (p.XML_NFe.empty())
      Gerador.wAlerta("XR04", "NFE", "NFE", "Nenhum valor informado");
    else if (p.XML_prot.empty())
      Gerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", "Nenhum valor informado");
  }
  if (!Gerador.ListaDeAlertas.empty()) return false;

  // No namespace is added here, because an NFe without its own inherits the default one declared
  // on nfeProc.
  const std::string nfe = ElementoNFe(p.XML_NFe);
  if (nfe.empty()) {
    Gerador.wAlerta("XR04", "NFE", "NFE", "Nenhum valor informado");
    return false;
  }

  std::string& saida = Gerador.ArquivoFormatoXML;
  saida.reserve(p.XML_NFe.size() + p.XML_prot.size() + 200);
  // ElementoNFe has cut off any declaration the signed file had, so this is the only one before
  // the root, as XML requires.
  saida += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  saida += "<nfeProc versao=\"" + p.Versao + "\" xmlns=\"" + kNamespaceNFe + "\">";
  saida += nfe;
  saida += p.XML_prot;
  saida += "</nfeProc>";
  return true;
}

}  // namespace balcao
