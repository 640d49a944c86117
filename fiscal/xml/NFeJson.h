#pragma once
// JSON form of a TNFe for the command line and for integrations: a mirror of
// the model. Groups are objects, collections arrays, properties keep their
// model names, enumerations are written by their XML code, date-times in
// ISO 8601 (local time, no offset). Values equal to those of a fresh
// document are left out when writing, so a small sale stays small.
// docs/json-nfe.md describes the form with a complete example.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "fiscal/model/NFe.h"

namespace balcao {

// A JSON text that does not describe a document: malformed JSON, an unknown
// property, a value of the wrong kind or an unknown code. The message names
// the property's path (e.g. "Det[0].Prod.qCom").
class ENFeJson : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest JSON text accepted (bytes).
constexpr std::size_t kTamanhoMaximoJson = 16u * 1024u * 1024u;

nlohmann::ordered_json NFeParaJson(const TNFe& nfe);
std::string NFeParaJsonTexto(const TNFe& nfe, int indentacao = 2);

// Fills `nfe` from the JSON. Money is read from its decimal text: more than
// four decimals, or a value past the money range, is refused. Properties left out keep the values
// `nfe` has (a fresh document gives the defaults); a collection present in the JSON replaces the
// one in `nfe`. Throws ENFeJson.
void JsonParaNFe(const nlohmann::ordered_json& json, TNFe& nfe);
// The text form also refuses a key repeated in one object and a text larger
// than kTamanhoMaximoJson.
void JsonTextoParaNFe(const std::string& texto, TNFe& nfe);

}  // namespace balcao
