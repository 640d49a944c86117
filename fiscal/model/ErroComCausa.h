#pragma once
// The message of an exception raised after a C library failed: the fixed
// text the user reads and, on a line of its own, what the library said.

#include <string>

#include "fiscal/model/DFeUtil.h"

namespace balcao {

// "<mensagem>" CR LF "Causa: <causa>"; without a cause the message is left
// as it is. Used after OpenSSL, libxml2, xmlsec and curl failures, so that a
// failure keeps its reason.
inline std::string ComCausa(const std::string& mensagem, const std::string& causa) {
  return causa.empty() ? mensagem : mensagem + kCRLF + "Causa: " + causa;
}

}  // namespace balcao
