#pragma once
// TDFeSSLXmlSignXmlSec: XML signing and verification with xmlsec1 and its
// OpenSSL engine. The signing key comes from the facade's PKCS#12 data and
// is handed to the library in memory.

#include <string>

#include "fiscal/security/DFeSSLClasses.h"

namespace balcao {

class TDFeSSLXmlSignXmlSec : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignXmlSec(TDFeSSL& ADFeSSL);

  std::string ClassName() const override { return "TDFeSSLXmlSignXmlSec"; }

  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode,
                      const std::string& SelectionNamespaces, const std::string& IdSignature,
                      const std::string& IdAttr) override;
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
               std::string& MsgErro) override;
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement, const std::string& SignatureNode,
                           const std::string& SelectionNamespaces, const std::string& IdSignature,
                           const std::string& IdAttr) override;
};

}  // namespace balcao
