#pragma once
// Builds the processed document nfeProc (the signed NFe followed by its
// protNFe) from a TProcNFe, and the protNFe text the NF-e writer appends.

#include <string>

#include "fiscal/model/ProcNFe.h"
#include "fiscal/model/TimeZone.h"
#include "fiscal/xml/Gerador.h"

namespace balcao {

inline constexpr const char* kNamespaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The NFe element of a signed document, without declaration or wrapper;
// empty when there is none. An NFe cut from inside nfeProc may have no
// namespace declaration of its own: with comNamespace it gets the portal's,
// so it stands as a document by itself.
std::string ElementoNFe(const std::string& xml, bool comNamespace = false);

// The protNFe text the NF-e writer appends after its closing NFe tag:
// versaoStr is the attribute text of the protNFe start tag (such as
// versao="4.00"); the offset of UF (by `fuso`) is appended to dhRecbto
// when asked.
std::string ProtocoloDoDocumento(const TProcNFe& proc, const std::string& versaoStr,
                                 const std::string& UF, bool comOffset, const TTimeZoneConf& fuso);

class TProcNFeW {
 public:
  TGerador Gerador;
  // How dhRecbto gets its UTC offset.
  TTimeZoneConf TimeZone;

  // Builds nfeProc into Gerador.ArquivoFormatoXML; false (and no output)
  // when an alert was raised. In file mode (XML_NFe and XML_prot empty) it
  // reads the files named in `proc` and stores what it read there (chNFe,
  // nProt, XML_NFe, XML_prot).
  bool GerarXML(TProcNFe& proc);

 private:
  bool LerArquivos(TProcNFe& proc);
};

}  // namespace balcao
