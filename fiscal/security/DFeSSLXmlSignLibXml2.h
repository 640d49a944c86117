#pragma once
// TDFeSSLXmlSignLibXml2: XML signing with libxml2 for parsing and the
// canonical forms, and the facade's certificate backend for the digest and
// the RSA signature.

#include <string>

#include "fiscal/security/DFeSSLClasses.h"

namespace balcao {

class TDFeSSLXmlSignLibXml2 : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignLibXml2(TDFeSSL& ADFeSSL);

  std::string ClassName() const override { return "TDFeSSLXmlSignLibXml2"; }

  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
               std::string& MsgErro) override;
  // Leaves the facade without a loaded certificate: the signature's own
  // certificate is loaded to check it, and unloaded at the end.
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode,
                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                           const std::string& IdAttr) override;
};

}  // namespace balcao
