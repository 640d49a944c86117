/*
 * Gives the XML tests their file access: finding and reading shared fixtures, writing files, and a
 * temporary folder that lasts as long as its object.
 */
#include "fiscal/xml/support/Arquivos.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace balcao::teste {

std::string CaminhoFixture(const std::string& nome) {
  // The environment variable takes precedence over the folder compiled in.
  const char* pasta = std::getenv("BALCAO_SHARED_DIR");
  return std::string(pasta ? pasta : BALCAO_SHARED_DIR) + "/fixtures/xml/" + nome;
}

std::string LerArquivo(const std::filesystem::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + caminho.string());
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string LerFixture(const std::string& nome) {
  return LerArquivo(CaminhoFixture(nome));
}

void GravarArquivo(const std::filesystem::path& caminho, const std::string& conteudo) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << conteudo;
  if (!f) throw std::runtime_error("cannot write " + caminho.string());
}

PastaTemporaria::PastaTemporaria() {
  std::random_device rd;
  // Two random numbers keep test processes running at the same time out of each other's folder.
  caminho_ = std::filesystem::temp_directory_path() /
             ("balcao_xml_" + std::to_string(rd()) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(caminho_);
}

PastaTemporaria::~PastaTemporaria() {
  // With an error_code, remove_all reports a failed removal there instead of throwing from the
  // destructor.
  std::error_code erro;
  std::filesystem::remove_all(caminho_, erro);
}

}  // namespace balcao::teste
