// Messages that keep a C library's cause: the fixed text the user reads and
// the "Causa: ..." line that ComCausa puts after it.
#pragma once

#include <string>

namespace balcao::teste {

inline constexpr const char* kMarcaCausa = "\r\nCausa: ";

// The message without its cause line.
inline std::string SemCausa(const std::string& mensagem) {
  const std::size_t p = mensagem.find(kMarcaCausa);
  return p == std::string::npos ? mensagem : mensagem.substr(0, p);
}

// What the library said; empty when the message carries no cause.
inline std::string Causa(const std::string& mensagem) {
  const std::size_t p = mensagem.find(kMarcaCausa);
  return p == std::string::npos ? std::string()
                                : mensagem.substr(p + std::string(kMarcaCausa).size());
}

}  // namespace balcao::teste
