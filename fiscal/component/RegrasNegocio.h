// The authority's rejection rules that can be judged on the document alone,
// checked before sending so that the till learns of a fault at once. Each
// failed rule gives the authority's code and message.
#pragma once

#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/model/NFe.h"

namespace balcao {

// What the check takes from the configuration.
struct TParametrosRegrasNegocio {
  int UFCodigo = 0;                                    // WebServices.UFCodigo
  TTipoAmbiente Ambiente = TTipoAmbiente::taProducao;  // WebServices.Ambiente
  TTipoEmissao FormaEmissao = TTipoEmissao::teNormal;  // Geral.FormaEmissao
};

// Seconds added to the current local time to make the reference time of a
// check (the clocks of the shop and of the authority may differ).
inline constexpr int kFolgaRegrasNegocioSegundos = 300;

// Runs every rule on the document, with `agora` as the reference time. The
// result is the error list: each failed rule's message followed by CR LF, in
// rule order (a per-item rule once per failing item); empty when every rule
// passed. Reads the document only.
std::string ListaErrosRegrasdeNegocios(const TNFe& nfe, const TParametrosRegrasNegocio& parametros,
                                       TDateTime agora);

// The access key in infNFe.ID agrees with the document: state, year and
// month of emission, emitter CNPJ/CPF, model, series, number, emission type
// and numeric code.
bool ValidarConcatChave(const TNFe& nfe);

}  // namespace balcao
