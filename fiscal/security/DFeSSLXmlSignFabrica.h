#pragma once
// The XML backend object for a choice of SSLXmlSignLib. The Windows MSXML
// choices have no backend here: the xmlsec1 one takes their place.

#include <memory>

#include "fiscal/security/DFeSSLClasses.h"
#include "fiscal/security/DFeSSLTipos.h"

namespace balcao {

std::unique_ptr<TDFeSSLXmlSignClass> CriarDFeSSLXmlSignClass(TSSLXmlSignLib lib, TDFeSSL& dfe);

}  // namespace balcao
