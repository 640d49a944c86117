/*
 * Reaches the security facade through the root's owner, or gives null without one.
 */
#include "fiscal/component/RamoConfiguracao.h"

#include "fiscal/component/Configuracoes.h"

namespace balcao {

TDFeSSL* RamoConfiguracao::SSL() const {
  DonoConfiguracoes* dono = FConfiguracoes.Owner();
  return dono == nullptr ? nullptr : dono->SSLParaConfiguracao();
}

}  // namespace balcao
