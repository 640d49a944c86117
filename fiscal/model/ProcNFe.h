#pragma once
// The authorization protocol of a document: the data from which the
// processed document nfeProc (the signed NFe followed by its protNFe) is
// built by TProcNFeW (fiscal/xml/ProcNFeW.h).

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFeColecao.h"

namespace balcao {

// An answer that authorizes the document's use: 100, or 150 (authorized
// after the deadline), which the receipt, the storage and the export treat
// alike.
inline bool UsoAutorizado(int cStat) {
  return cStat == 100 || cStat == 150;
}

class TProcNFe : public Copiavel<TProcNFe> {
 public:
  // File mode: the signed NF-e and one answer holding its protocol.
  std::string PathNFe;
  std::string PathRetConsReciNFe;
  std::string PathRetConsSitNFe;

  TTipoAmbiente tpAmb = TTipoAmbiente::taProducao;
  std::string verAplic;
  std::string chNFe;
  TDateTime dhRecbto = 0;
  // Not empty once the document is authorized.
  std::string nProt;
  std::string digVal;
  int cStat = 0;
  std::string xMotivo;
  std::string Versao;

  // Direct mode: the signed NF-e XML and the protNFe XML.
  std::string XML_NFe;
  std::string XML_prot;
};

}  // namespace balcao
