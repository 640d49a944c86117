#pragma once
// Small file helpers shared by the XML suites.

#include <filesystem>
#include <string>

namespace balcao::teste {

// The text of a fixture under BALCAO_SHARED_DIR/fixtures/xml.
std::string LerFixture(const std::string& nome);
std::string CaminhoFixture(const std::string& nome);
std::string LerArquivo(const std::filesystem::path& caminho);
void GravarArquivo(const std::filesystem::path& caminho, const std::string& conteudo);

// A fresh folder under the system's temporary folder, removed at the end.
class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  const std::filesystem::path& Caminho() const { return caminho_; }
  std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

 private:
  std::filesystem::path caminho_;
};

}  // namespace balcao::teste
