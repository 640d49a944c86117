/*
 * Looks a built-in text up by a linear search of a table that pairs each name with a function
 * returning its content, and hands the caller a copy in a string of its own.
 */
#include "fiscal/component/Recursos.h"

#include "fiscal/model/ConversaoTabela.h"

namespace balcao {

namespace recursos {
std::string_view NFeServicos();  // generated from data/NFeServicos.ini
}  // namespace recursos

namespace {

struct Recurso {
  std::string_view nome;
  std::string_view (*conteudo)();
};

constexpr Recurso kRecursos[] = {
    {"NFeServicos", &recursos::NFeServicos},
};

}  // namespace

std::string LerRecurso(std::string_view nome) {
  for (const Recurso& r : kRecursos) {
    if (detail::IgualSemCaixa(r.nome, nome)) return std::string(r.conteudo());
  }
  throw ERecursoNaoEncontrado("Recurso " + std::string(nome) + " não encontrado");
}

}  // namespace balcao
