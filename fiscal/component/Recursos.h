// Texts built into the program (the endpoint table), looked up by name.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace balcao {

// Raised when no built-in text has the asked name.
class ERecursoNaoEncontrado : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of the built-in text `nome` (compared without letter case), e.g.
// "NFeServicos". Raises ERecursoNaoEncontrado for an unknown name.
std::string LerRecurso(std::string_view nome);

}  // namespace balcao
