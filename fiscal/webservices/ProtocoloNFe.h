// One authorization protocol (protNFe) as the authority answers it, and the
// one routine that attaches a protocol to a document of the set, builds its
// nfeProc and stores it. Authorization, polling, consultation and the
// recovery after an uncertain send all go through it.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"

namespace balcao {

class NotaFiscal;
class TComponenteNFe;
class TLeitor;

class TProtNFeCollectionItem {
 public:
  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chNFe;
  TDateTime dhRecbto = 0;
  std::string nProt;
  std::string digVal;
  std::int32_t cStat = 0;
  std::string xMotivo;
  // The complete protNFe element of the answer.
  std::string XMLprotNFe;
  // Reads the infProt of the group the reader holds at level `nivel`.
  void LerInfProt(TLeitor& leitor, int nivel);
};

// The key digits of the document (its NumID) and of the protocol agree.
bool ProtocoloEhDoDocumento(const TProtNFeCollectionItem& prot, const NotaFiscal& nota);

// Attaches the protocol to the document: its values go to procNFe and, for
// a confirmed code, the nfeProc built with VersaoServico becomes the
// document's XML and is stored (when Arquivos.Salvar allows) before this
// returns. A protocol of another key is refused, and a confirmed protocol
// whose digVal is not the document's own digest is refused with "DigestValue
// do documento <key> não confere." (the authority authorized other
// content under this key): neither is attached.
void AnexarProtocolo(TComponenteNFe& componente, NotaFiscal& nota,
                     const TProtNFeCollectionItem& prot, const std::string& VersaoServico);

// Stores a processed document: over its own file when it has one, and
// under its default name in its month folder.
void GravarDocumentoProcessado(TComponenteNFe& componente, NotaFiscal& nota);

}  // namespace balcao
