// Small typed reads of one field of the reader's current group, shared by
// the answer records of the web services.
#pragma once

#include <cstdint>
#include <string>

#include "fiscal/model/ConversaoIdentificacao.h"
#include "fiscal/model/DateTime.h"
#include "fiscal/xml/Leitor.h"

namespace balcao::leitura {

inline std::string Texto(TLeitor& leitor, const std::string& tag, const std::string& parada = "") {
  return leitor.rCampo(TTipoCampo::tcStr, tag, parada).AsString();
}

inline std::int32_t Inteiro(TLeitor& leitor, const std::string& tag,
                            const std::string& parada = "") {
  return static_cast<std::int32_t>(leitor.rCampo(TTipoCampo::tcInt, tag, parada).AsInteger());
}

inline TDateTime DataHora(TLeitor& leitor, const std::string& tag) {
  return leitor.rCampo(TTipoCampo::tcDatHor, tag).AsDateTime();
}

inline TTipoAmbiente Ambiente(TLeitor& leitor) {
  bool ok = false;
  return StrToTpAmb(Texto(leitor, "tpAmb"), ok);
}

}  // namespace balcao::leitura
