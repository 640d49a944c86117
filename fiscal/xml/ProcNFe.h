#pragma once
// The authorization protocol of a document and the processed document
// nfeProc (the signed NFe followed by its protNFe).

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/xml/Gerador.h"

namespace balcao {

inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The NFe element of a signed document, without declaration or wrapper;
// empty when there is none. An NFe cut from inside nfeProc may have no
// namespace declaration of its own: with comNamespace it gets the portal's,
// so it stands as a document by itself.
std::string ElementoNFe(const std::string& xml, bool comNamespace = false);

class TProcNFe {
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

  TGerador Gerador;

  // Builds nfeProc into Gerador.ArquivoFormatoXML; false (and no output)
  // when an alert was raised.
  bool GerarXML();
  void Assign(const TProcNFe& origem);

  // The protNFe text the NF-e writer appends after its closing NFe tag:
  // versaoStr is the attribute text of the protNFe start tag (such as
  // versao="4.00"); the offset of UF is appended to dhRecbto when asked.
  std::string ProtocoloDoDocumento(const std::string& versaoStr, const std::string& UF,
                                   bool comOffset) const;

 private:
  std::string MontarProtocolo(const std::string& atributosProtNFe, const std::string& idInfProt,
                              const std::string& UF, bool comOffset) const;
  bool LerArquivos();
};

}  // namespace balcao
