#pragma once
// Files and paths.

#include <string>
#include <vector>

namespace balcao {

// The path delimiter of this system ("/").
constexpr char PathDelim = '/';

std::string PathWithDelim(const std::string& caminho);
// The folder of the running program, with its delimiter.
std::string ApplicationPath();
void FindFiles(const std::string& mascara, std::vector<std::string>& lista,
               bool incluirPath = false);
// Throws std::system_error when the file cannot be created or written.
void WriteToTXT(const std::string& arquivo, const std::string& dados, bool adicionar = true,
                bool adicionarQuebraLinha = true, bool forcarDiretorio = false);

}  // namespace balcao
