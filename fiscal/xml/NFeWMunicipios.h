#pragma once
// Municipality files of the writer's NormatizarMunicipios option: one text
// file per state in `pasta`, named "MunIBGE-UF" + the state's IBGE code +
// ".txt", each line the seven-digit IBGE code in columns 1-7 and the name
// from column 9 (data/MunIBGE, made by tools/gerar_munibge.sh).

#include <string>

namespace balcao {

// The code of the municipality `nome` of `UF`; 0 when the file is missing or
// the name is not found. Names are compared without accents and letter
// case; a line whose name is exactly the one sought wins, otherwise the
// first line whose name begins with it. Throws EConvertError when
// the matching line does not begin with a number.
int ObterCodigoMunicipio(const std::string& nome, const std::string& UF, const std::string& pasta);

// The name of the municipality with IBGE code `codigo` of `UF`; empty when
// the file is missing, the code is not positive or not found.
std::string ObterNomeMunicipio(const std::string& UF, int codigo, const std::string& pasta);

}  // namespace balcao
