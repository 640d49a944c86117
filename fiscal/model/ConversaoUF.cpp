/*
 * Turns a numeric state code into its abbreviation by scanning a constant table and returning a
 * copy of the first match, or empty text when nothing matches.
 */
#include "fiscal/model/ConversaoUF.h"

#include <string_view>

namespace balcao {

namespace {

struct UF {
  std::string_view sigla;
  int codigo;
};

// The entries are not sorted by codigo, so the lookup has to scan them in turn.
constexpr UF kUFs[] = {
    {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
    {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
    {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
    {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17},
};

}  // namespace

std::string CUFtoUF(int codigo) {
  for (const auto& uf : kUFs)
    if (uf.codigo == codigo) return std::string(uf.sigla);
  return {};
}

}  // namespace balcao
