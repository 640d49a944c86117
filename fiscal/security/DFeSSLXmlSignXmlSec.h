#pragma once
// TDFeSSLXmlSignXmlSec: XML signing and verification with xmlsec1 and its
// OpenSSL engine. The signing key comes from the facade's PKCS#12 data and
// is handed to the library in memory.

#include <memory>
#include <string>

#include "fiscal/security/DFeSSLClasses.h"

namespace balcao {

class TDFeSSLXmlSignXmlSec : public TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignXmlSec(TDFeSSL& ADFeSSL);
  ~TDFeSSLXmlSignXmlSec() override;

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

 private:
  // The signing key decoded from the PKCS#12 data, kept while the facade
  // holds the same certificate: decoding it costs several signatures.
  struct TChaveDecodificada;
  // The key for the facade's loaded certificate, decoded again only when the
  // certificate data or the password changed or the certificate was unloaded.
  TChaveDecodificada& ChaveDeAssinatura();
  std::unique_ptr<TChaveDecodificada> FChave;
};

}  // namespace balcao
