/*
 * Picks the signing backend for a library choice and hands the caller sole ownership of a new
 * object.
 */
#include "fiscal/security/DFeSSLXmlSignFabrica.h"

#include "fiscal/security/DFeSSLXmlSignLibXml2.h"
#include "fiscal/security/DFeSSLXmlSignXmlSec.h"

namespace balcao {

std::unique_ptr<TDFeSSLXmlSignClass> CriarDFeSSLXmlSignClass(TSSLXmlSignLib lib, TDFeSSL& dfe) {
  switch (lib) {
    case TSSLXmlSignLib::xsNone:
      return std::make_unique<TDFeSSLXmlSignClass>(dfe);
    case TSSLXmlSignLib::xsXmlSec:
    case TSSLXmlSignLib::xsMsXml:
    case TSSLXmlSignLib::xsMsXmlCapicom:
      return std::make_unique<TDFeSSLXmlSignXmlSec>(dfe);
    case TSSLXmlSignLib::xsLibXml2:
      return std::make_unique<TDFeSSLXmlSignLibXml2>(dfe);
  }
  // Reached only for a value that no case names; falling off the end would be undefined behaviour.
  return std::make_unique<TDFeSSLXmlSignClass>(dfe);
}

}  // namespace balcao
