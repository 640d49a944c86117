#pragma once
// The substring-based XML reader: cuts groups out of the text by their start
// and end tags, level by level, and converts the content of one element at a
// time. No DOM is built.

#include <istream>
#include <string>
#include <vector>

#include "fiscal/model/ConversaoConfiguracao.h"
#include "fiscal/xml/ValorCampo.h"

namespace balcao {

class TLeitor {
 public:
  TLeitor();

  std::string Arquivo;
  std::string Grupo;
  // Index 0 is Arquivo (set on every extraction); index n holds the last
  // group extracted at level n, up to 10.
  std::vector<std::string> Nivel;

  // Loads a file into Arquivo as UTF-8 text: a byte-order mark decides the
  // encoding; without one, valid UTF-8 is taken as it is and anything else
  // as Windows-1252. False (and Arquivo emptied) when it cannot be read.
  bool CarregarArquivo(const std::string& CaminhoArquivo);
  bool CarregarArquivo(std::istream& Stream);

  // The item-th group TagInicio ... TagFim (TagFim defaults to TagInicio)
  // inside the group of level nivel - 1; stored in Nivel[nivel] and Grupo.
  // Empty (and Grupo emptied) when there is none. nivel runs from 1 to 10.
  std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "",
                      int item = 1);
  // The content of element TAG of Grupo, converted by type. An element
  // whose start comes after the start tag of TAGparada counts as absent.
  // Throws EDFeException for the types that cannot be read and
  // EConvertError for a malformed date or time.
  ValorCampo rCampo(TTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "");
  // CNPJ, or CPF when CNPJ is absent or empty.
  std::string rCampoCNPJCPF(const std::string& TAGparada = "");
  // The value of Atributo (such as "Id=" or "versao") in the start tag of
  // Tag inside Grupo; empty text when the tag does not carry it.
  ValorCampo rAtributo(const std::string& Atributo, const std::string& Tag = "");
  // 1-based position of the last occurrence of sub, 0 when none.
  int PosLast(const std::string& sub, const std::string& texto) const;
};

}  // namespace balcao
