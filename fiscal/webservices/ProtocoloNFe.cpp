/*
 * Ties an authority's protocol to the document it belongs to. AnexarProtocolo first compares key
 * and digest, then copies the protocol's values, and for a confirmed code builds the combined XML,
 * makes it the document's text and passes it on to be stored. The checks come before the first
 * write, so a refused protocol leaves the document as it was. GravarDocumentoProcessado writes
 * whatever XMLOriginal holds, which is why that text must be replaced before it is called.
 */
#include "fiscal/webservices/ProtocoloNFe.h"

#include <filesystem>

#include "fiscal/component/ComponenteNFe.h"
#include "fiscal/component/Configuracoes.h"
#include "fiscal/component/NotaFiscal.h"
#include "fiscal/model/ChaveAcesso.h"
#include "fiscal/model/DFeException.h"
#include "fiscal/model/UtilArquivos.h"
#include "fiscal/model/UtilNumeros.h"
#include "fiscal/model/UtilTexto.h"
#include "fiscal/model/XmlTexto.h"
#include "fiscal/webservices/LeituraCampos.h"
#include "fiscal/xml/Leitor.h"
#include "fiscal/xml/ProcNFeW.h"

namespace balcao {

// Without an infProt the fields keep their values. XMLprotNFe is not filled here; the caller has
// to set it, because AnexarProtocolo puts it into the combined XML.
void TProtNFeCollectionItem::LerInfProt(TLeitor& leitor, int nivel) {
  using namespace leitura;
  if (leitor.rExtrai(nivel, "infProt").empty()) return;
  tpAmb = Ambiente(leitor);
  verAplic = Texto(leitor, "verAplic");
  chNFe = Texto(leitor, "chNFe");
  dhRecbto = DataHora(leitor, "dhRecbto");
  nProt = Texto(leitor, "nProt");
  digVal = Texto(leitor, "digVal");
  cStat = Inteiro(leitor, "cStat");
  xMotivo = Texto(leitor, "xMotivo");
}

bool ProtocoloEhDoDocumento(const TProtNFeCollectionItem& prot, const NotaFiscal& nota) {
  const std::string chave = CaracteresDaChave(prot.chNFe);
  // An empty protocol key is refused even when the document has no key either; two empty strings
  // would otherwise count as a match.
  return !chave.empty() && chave == nota.NumID();
}

void GravarDocumentoProcessado(TComponenteNFe& componente, NotaFiscal& nota) {
  const TArquivosConfNFe& arquivos = componente.Configuracoes().Arquivos();
  // Salvar turns storing off altogether; the second switch holds back just the documents that are
  // not yet processed.
  if (!arquivos.Salvar || (arquivos.SalvarApenasNFeProcessadas && !nota.Processada())) return;
  std::string escrito;
  // With an error code, exists answers false on a failed lookup instead of throwing.
  std::error_code ec;
  if (!nota.NomeArq.empty() && std::filesystem::exists(nota.NomeArq, ec)) {
    componente.Gravar(nota.NomeArq, nota.XMLOriginal());
    escrito = nota.NomeArq;
  }
  // A second copy is written only if the default name differs from the file just overwritten. When
  // no own file was found, escrito is empty and the name that GravarXML leaves in the document is
  // kept.
  if (escrito != nota.CalcularNomeArquivoCompleto()) {
    const std::string proprio = nota.NomeArq;
    nota.GravarXML();
    // The document keeps the name of the file it came from.
    if (!escrito.empty()) nota.NomeArq = proprio;
  }
}

void AnexarProtocolo(TComponenteNFe& componente, NotaFiscal& nota,
                     const TProtNFeCollectionItem& prot, const std::string& VersaoServico) {
  if (!ProtocoloEhDoDocumento(prot, nota)) {
    throw EDFeException("Protocolo da chave " + prot.chNFe + " não pertence ao documento " +
                        nota.NumID() + ".");
  }
  const bool confirmado = componente.CstatConfirmada(prot.cStat);
  // For an unconfirmed code the digests are compared only when both are present, so a rejection
  // that carries none can still be attached.
  const std::string& digest = nota.NFe().signature.DigestValue;
  // An authorization is only ours when it carries the digest of our
  // signature; with any other digest the authority holds other content.
  if (confirmado ? prot.digVal != digest
                 : (!prot.digVal.empty() && !digest.empty() && prot.digVal != digest)) {
    throw EDFeException("DigestValue do documento " + nota.NumID() + " não confere.");
  }

  // Filled for rejections too, so that the document shows its code and reason.
  TProcNFe& proc = nota.NFe().procNFe;
  proc.tpAmb = prot.tpAmb;
  proc.verAplic = prot.verAplic;
  proc.chNFe = prot.chNFe;
  proc.dhRecbto = prot.dhRecbto;
  proc.nProt = prot.nProt;
  proc.digVal = prot.digVal;
  proc.cStat = prot.cStat;
  proc.xMotivo = prot.xMotivo;
  // A rejection ends here: its values are kept, but no combined XML is built and no file is
  // written.
  if (!confirmado) return;

  TProcNFe wrapper;
  // The document is about to be nested inside another element, and XML allows a declaration only
  // at the very start of a text.
  wrapper.XML_NFe = RemoverDeclaracaoXML(nota.XMLAssinado());
  wrapper.XML_prot = prot.XMLprotNFe;
  wrapper.Versao = VersaoServico;
  TProcNFeW escritor;
  escritor.TimeZone = componente.Configuracoes().WebServices().TimeZoneConf;
  if (!escritor.GerarXML(wrapper)) {
    throw EDFeException("Falha ao montar o nfeProc do documento " + nota.NumID());
  }
  // Has to come before storing, which writes XMLOriginal to the document's own file.
  nota.SetXMLOriginal(escritor.Gerador.ArquivoFormatoXML);
  GravarDocumentoProcessado(componente, nota);
}

}  // namespace balcao
